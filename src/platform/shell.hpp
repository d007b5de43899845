#pragma once
// State of the desktop shell shared by the files of this folder. Touched on
// the main thread only.
#include <map>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/desktop_app.hpp"

namespace platform {

struct ShellWindow {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
};

struct Shell {
  DesktopAppOptions options;
  GtkApplication* application = nullptr;
  WebKitWebContext* context = nullptr;
  bool automation = false;  // driven by a WebDriver session
  bool ready = false;
  std::map<std::string, ShellWindow> windows;  // by label
};

Shell& shell();

// The label of the window that shows `view`, or empty.
std::string label_of(WebKitWebView* view);

inline constexpr const char* kScheme = "orvelle";
inline constexpr const char* kOrigin = "orvelle://app";

void register_app_scheme(WebKitWebContext* context);
void handle_ipc_request(WebKitURISchemeRequest* request);
void finish_request(WebKitURISchemeRequest* request, int status, const char* mime, GBytes* body);
// Platform operations ("platform:window.minimize", ...) the page may call.
commands::CommandReply run_platform_operation(const std::string& name, const commands::Json& args,
                                              const std::string& label);

WebKitWebView* create_web_view();
void enable_automation(WebKitWebContext* context);

}  // namespace platform
