#include "app/page_preloader.hpp"

namespace app {
namespace {

// Installed once, before the runtime's tasks can call it.
PagePreloader& installed() {
  static PagePreloader preloader;
  return preloader;
}

}  // namespace

void install_page_preloader(PagePreloader preloader) { installed() = std::move(preloader); }

void prepare_window_page(const std::string& label, const std::string& page) {
  if (installed().prepare) installed().prepare(label, page);
}

void drop_prepared_page(const std::string& label) {
  if (installed().drop) installed().drop(label);
}

}  // namespace app
