#pragma once
// Pages that start loading before their window is built: a window that must
// wait for something it shows at once (a show's stored geometry) has its
// page loading meanwhile, and the page's commands wait for the window. The
// desktop shell installs the preloader before it runs; without one (tests
// without a shell) these do nothing.
#include <functional>
#include <string>

namespace app {

struct PagePreloader {
  // Starts loading `page` for the window `label` that is about to be opened.
  std::function<void(const std::string& label, const std::string& page)> prepare;
  // Ends that page when no window took it (a no-op once one did).
  std::function<void(const std::string& label)> drop;
};

void install_page_preloader(PagePreloader preloader);
void prepare_window_page(const std::string& label, const std::string& page);
void drop_prepared_page(const std::string& label);

}  // namespace app
