#pragma once
// What the global state actor and the start-up and run-event tasks need of
// the desktop: events to pages, windows and menus, dialogs, the update check
// and the end of the process. The platform layer implements it; tests use
// fakes. Calls may come from any runtime thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/task.hpp"
#include "state/global_state/recent_files.hpp"
#include "util/expected.hpp"
#include "window_labels/window_labels.hpp"

namespace global_state {

using runtime::Task;
using runtime::Unit;

class AppServices {
 public:
  virtual ~AppServices() = default;

  // Sends an event to every window.
  virtual void emit_to_all(std::string_view event, nlohmann::ordered_json payload) = 0;

  // The label of the focused window, when there is one.
  virtual Task<std::optional<std::string>> focused_window_label() = 0;
  // The labels of every open window.
  virtual Task<std::vector<std::string>> window_labels() { co_return std::vector<std::string>{}; }
  // Builds (or refreshes in place) and installs the menu bar of a global
  // window; the error is the desktop's text.
  virtual Task<util::Expected<Unit, std::string>> install_global_menu(window_labels::GlobalWindowLabels window,
                                                                       std::string label,
                                                                       RecentFiles recent_files) = 0;
  // Opens the welcome window, or brings it forward; the error is the desktop's text.
  virtual Task<util::Expected<Unit, std::string>> open_welcome_window(RecentFiles recent_files) = 0;
  // Un-minimises and focuses a window when it exists.
  virtual Task<void> show_window(std::string label) = 0;
  // Removes a window at once, without a close request; no window is success.
  virtual Task<util::Expected<Unit, std::string>> destroy_window(std::string label) = 0;
  // Makes the PDF the pending import, shows the welcome window (opening it
  // when absent) and sends it "OpenPdfImport".
  virtual Task<void> open_pdf_import(std::string path, RecentFiles recent_files) = 0;

  // An informational dialog with one OK button; nobody waits for it. It
  // belongs to the window `parent_label`, or to the one the user works in.
  virtual void show_message(std::string title, std::string text, std::string parent_label = {}) = 0;
  // "Unexpected error" with the text; nobody waits for it.
  virtual void error_message(std::string text) = 0;
  // "Unexpected error" asking the user to report the text; ends when dismissed.
  virtual Task<void> error_message_report(std::string text) = 0;

  // The update check at start-up (it reads "auto_update" itself).
  virtual void start_update_check() = 0;

  // Ends the process with the code; the error says why it could not.
  virtual util::Expected<Unit, std::string> exit_app(int code) = 0;
  // Starts the program again, then ends this process.
  virtual util::Expected<Unit, std::string> restart_app() = 0;
};

}  // namespace global_state
