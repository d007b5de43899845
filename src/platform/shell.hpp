#pragma once
// State of the desktop shell shared by the files of this folder. Touched on
// the main thread only.
#include <map>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "logging/log.hpp"
#include "platform/desktop_app.hpp"

namespace platform {

struct ShellWindow {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  bool intercept_close = false;
  std::function<void(const app::WindowEvent&)> on_event;
  app::Position last_position;
  app::Size last_size;
  GdkWindowState state = GdkWindowState(0);
  GtkWidget* frame = nullptr;     // the box holding the menu bar above the view
  GtkWidget* menu_bar = nullptr;  // none until the core gives the window its bar
  gint64 focused_at = 0;          // monotonic µs of the last time it took the focus
  // The page and its process (page_restarts.cpp).
  std::string page_uri;
  bool page_started = false;   // the page's current load has committed
  gint64 page_reloaded_at = 0;  // monotonic µs of the last reload after its page process ended
  int quick_ends = 0;           // ends in a row, each within a minute of the reload before
  guint reload_timer = 0;
  GtkWidget* notice = nullptr;  // says why the page was loaded again
  guint notice_timer = 0;
};

// A native dialog that is open, so that automated tests can read and answer it.
struct OpenDialog {
  GtkDialog* dialog = nullptr;
  std::string kind;  // "message", "open" or "save"
  std::string title;
  std::string message;
  std::string withdraw_key;  // a message dialog its owner may withdraw
};

// A dialog that belongs to a window which is still being built: shown once
// that window is on screen, or on the window the user works in after a while.
struct AwaitingDialog {
  std::string label;
  std::function<void(GtkWindow* parent)> show;
  guint timeout = 0;
  std::string withdraw_key;  // a message dialog its owner may withdraw
};

// A page loading ahead of its window (see `prepare_page`): the commands it
// sends meanwhile wait for the window.
struct PreparedPage {
  WebKitWebView* view = nullptr;  // a reference held
  bool committed = false;
  bool ended = false;  // its process ended before the window took it
  std::vector<std::function<void(bool window_built)>> held_commands;
};

struct Shell {
  DesktopAppOptions options;
  GtkApplication* application = nullptr;
  WebKitWebContext* context = nullptr;
  bool automation = false;  // driven by a WebDriver session
  bool started = false;
  bool quitting = false;
  bool restart_requested = false;
  std::vector<std::string> launch_arguments;  // for a restart
  gboolean system_prefers_dark = FALSE;
  std::map<std::string, ShellWindow> windows;  // by label
  std::vector<OpenDialog> dialogs;
  std::vector<AwaitingDialog> awaiting_dialogs;
  // A view whose page process started with the web context, until the first
  // window that shows one of our pages takes it (owned: a reference held).
  WebKitWebView* spare_view = nullptr;
  std::map<std::string, PreparedPage> prepared_pages;  // by the label of their window-to-be
};

Shell& shell();

// The label of the window that shows `view`, or empty.
std::string label_of(WebKitWebView* view);
ShellWindow* find_window(const std::string& label);

inline constexpr const char* kScheme = "orvelle";
inline constexpr const char* kOrigin = "orvelle://app";

void register_app_scheme(WebKitWebContext* context);
bool is_ipc_path(std::string_view path);
void handle_ipc_request(WebKitURISchemeRequest* request);
// One page command from the page shown in `view`, whichever way it came
// (the scheme or the command socket): the label is the view's own.
void run_page_command(WebKitWebView* view, const std::string& name, std::string_view content_type,
                      util::Expected<commands::Bytes, std::string> body, commands::Resolver resolve);
void finish_request(WebKitURISchemeRequest* request, int status, const char* mime, GBytes* body);
void finish_request(WebKitURISchemeRequest* request, int status, const char* mime, GInputStream* body,
                    gint64 length);

// Platform operations ("platform:window.minimize", ...) the page may call;
// false when no operation has that name.
bool run_platform_operation(const std::string& name, const commands::Json& args, const std::string& label,
                            commands::Resolver& resolve);

// Windows.
app::OpenResult build_window(app::WindowOptions options);
void close_window_now(const std::string& label);
void apply_window_action(GtkWindow* window, app::WindowAction action);
// The window's geometry now, in physical pixels.
app::WindowGeometryRead read_window_geometry(GtkWindow* window);
// Brings the window forward and answers once it has the focus (it or one of
// its dialogs), or with the reason it did not take it.
void focus_and_confirm(const std::string& label, std::function<void(util::Expected<std::monostate, std::string>)> done);
// A page that starts loading before its window is built (the window then
// takes it), and its end when no window took it.
void prepare_page(const std::string& label, const std::string& page);
void drop_page(const std::string& label);
PreparedPage* find_prepared_page(WebKitWebView* view);

// Starts a page process for the first page window, beside the rest of the
// start; `drop_spare_page_process` ends it if no window took it.
void start_spare_page_process();
void drop_spare_page_process();
// Once realized: what other windows uncover is repainted with the whole window.
void repaint_whole_when_uncovered(GtkWindow* window);

// Pages whose process ended (page_restarts.cpp): loaded again, at once or
// after a wait that grows while they keep ending, with a notice in the window.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer);
void note_page_committed(ShellWindow& window, const std::string& label);
// The pages that have not started are started again (their process ended
// before it could start).
void restart_pages_not_started();
void forget_page_restarts(ShellWindow& window);
// Keeps a page process that ends before it started from ending the program
// (page_process_launch.cpp); `on_page_process_ended_early` runs on the main
// thread after such an end.
void guard_page_process_launches(std::function<void()> on_page_process_ended_early);

// Events: delivers to one webview on the main thread.
void deliver_event(events::Delivery delivery);

// Dialogs, shown on the main thread and answered through callbacks.
void show_message_dialog(app::MessageDialog dialog, std::function<void(bool)> answered);
// The same, telling the cancel-role button (false) from closing (nothing).
void show_choice_dialog(app::MessageDialog dialog, std::function<void(std::optional<bool>)> answered,
                        std::string withdraw_key = {});
// Dismisses the message dialog shown with `key`, open or still waiting for
// its window; nothing when there is none.
void withdraw_message_dialog(const std::string& key);
void show_file_dialog(app::FileDialog dialog, bool save, std::function<void(std::optional<std::string>)> answered);
// Shows the dialogs that wait for the window `label`, now that it is built.
void show_dialogs_awaiting(const std::string& label);
// Brings a window to the front with the dialogs that belong to it above it.
void present_with_dialogs(GtkWindow* window);
// The label of the window a dialog belongs to, or empty.
std::string parent_label_of(GtkDialog* dialog);

// Menus (gtk_menus.cpp): the shortcut of an enabled item of the window's
// bar activates the item, as a click would; true when one did.
bool activate_menu_shortcut(ShellWindow& window, const GdkEventKey& event);
// The item with this id at any depth of `menu`, or none.
GtkWidget* find_menu_item(GtkWidget* menu, const std::string& id);
// A menu's entries as JSON: text, id, enabled, shortcut, items.
nlohmann::ordered_json describe_menu(GtkWidget* menu);

// Automated tests only (the "--automation" flag).
void enable_automation(WebKitWebContext* context);
bool serve_automation_page(WebKitURISchemeRequest* request, std::string_view path);
bool run_automation_operation(const std::string& op, const commands::Json& args, commands::Resolver& resolve);

// The log of the windows, the shell and the exit path.
const logging::Target& platform_log();

// Installs the handler that reports a crash on the standard error.
void report_fatal_signals();

// The exit request path (signals, the last window closed, the session, the
// application itself): true when the exit was let through.
bool request_exit();
// Closes every window and ends the event loop; no further request is asked.
void quit_now();

}  // namespace platform
