// What automated tests get when the program runs with "--automation": a
// WebDriver session may drive every window, a blank page of our own origin
// is served, and a few test-only platform operations open windows under any
// label, list and answer native dialogs, send events to a document, and
// read a window's menu bar or choose one of its items.
// None of this exists without the flag.
#include <algorithm>
#include <cstring>

#include <gdk/gdkx.h>

#include "app/app_info.hpp"
#include "logging/stage_marks.hpp"
#include "platform/shell.hpp"
#include "platform/socket_bridge.hpp"
#include "platform/socket_frames.hpp"

namespace platform {
namespace {

using commands::CommandReply;
using commands::Json;

constexpr std::string_view kBlankPage = "/__automation/blank.html";
constexpr const char* kBlankHtml =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>blank</title></head><body></body></html>";

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer) {
  // A blank browsing context for the session; our own windows are already
  // controlled by it.
  static int counter = 0;
  app::WindowOptions options;
  options.label = "Automation-" + std::to_string(++counter);
  options.page = std::string(kBlankPage);
  options.title = app_info::product_name;
  (void)build_window(std::move(options));
  ShellWindow* window = find_window("Automation-" + std::to_string(counter));
  return window ? window->view : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app_info::product_name);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), nullptr);
}

std::string text_of(const Json& args, const char* key, std::string fallback = {}) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}

void open_test_window(const Json& args, commands::Resolver& resolve) {
  app::WindowOptions options;
  options.label = text_of(args, "label");
  options.page = text_of(args, "page", std::string(kBlankPage));
  options.title = text_of(args, "title", options.label);
  auto opened = build_window(std::move(options));
  if (!opened) return resolve(CommandReply::failure(opened.error()));
  resolve(CommandReply::json(*opened == app::OpenOutcome::Built ? "built" : "focused"));
}

void list_dialogs(commands::Resolver& resolve) {
  Json list = Json::array();
  for (const auto& open : shell().dialogs) {
    const std::string parent = parent_label_of(open.dialog);
    list.push_back(Json{{"kind", open.kind},
                        {"title", open.title},
                        {"message", open.message},
                        {"parent", parent.empty() ? Json(nullptr) : Json(parent)}});
  }
  resolve(CommandReply::json(std::move(list)));
}

// An open chooser selects a file only once its folder has loaded, and
// refuses to accept before: the answer waits for the selection (5 s at most).
void accept_once_selected(GtkDialog* dialog, std::string path) {
  struct Pending {
    GtkDialog* dialog;
    std::string path;
    int checks_left = 250;
  };
  g_object_ref(dialog);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 20,
      +[](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        const bool open = std::any_of(shell().dialogs.begin(), shell().dialogs.end(),
                                      [pending](const OpenDialog& d) { return d.dialog == pending->dialog; });
        if (!open) return G_SOURCE_REMOVE;
        gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(pending->dialog));
        const bool selected = chosen && pending->path == chosen;
        g_free(chosen);
        if (!selected && --pending->checks_left > 0) return G_SOURCE_CONTINUE;
        gtk_dialog_response(pending->dialog, GTK_RESPONSE_ACCEPT);
        return G_SOURCE_REMOVE;
      },
      new Pending{dialog, std::move(path)},
      +[](gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        g_object_unref(pending->dialog);
        delete pending;
      });
}

// Answers the newest open dialog (or the one at "index") as a user would:
// "ok", "cancel", "close" (neither button), or "accept" with a "path" for
// file dialogs.
void answer_dialog(const Json& args, commands::Resolver& resolve) {
  if (shell().dialogs.empty()) return resolve(CommandReply::failure("No dialog is open"));
  size_t index = shell().dialogs.size() - 1;
  if (auto it = args.find("index"); it != args.end() && it->is_number_unsigned()) index = it->get<size_t>();
  if (index >= shell().dialogs.size()) return resolve(CommandReply::failure("No dialog at that index"));
  GtkDialog* dialog = shell().dialogs[index].dialog;
  const std::string response = text_of(args, "response", "ok");
  if (response == "accept") {
    const std::string path = text_of(args, "path");
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gchar* folder = g_path_get_dirname(path.c_str());
      gchar* name = g_path_get_basename(path.c_str());
      gtk_file_chooser_set_current_folder(chooser, folder);
      gtk_file_chooser_set_current_name(chooser, name);
      g_free(folder);
      g_free(name);
      gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
    } else {
      gtk_file_chooser_set_filename(chooser, path.c_str());
      accept_once_selected(dialog, path);
    }
  } else {
    gtk_dialog_response(dialog, response == "ok"      ? GTK_RESPONSE_OK
                                : response == "close" ? GTK_RESPONSE_DELETE_EVENT
                                                      : GTK_RESPONSE_CANCEL);
  }
  resolve(CommandReply::json(nullptr));
}

void emit_to_document(const Json& args, commands::Resolver& resolve) {
  auto number = args.find("document");
  if (number == args.end() || !number->is_number_integer()) return resolve(CommandReply::failure("document?"));
  auto payload = args.find("payload");
  auto sent = shell().options.events->emit(text_of(args, "event"), events::EventTarget::of_document(number->get<int32_t>()),
                                           payload == args.end() ? Json(nullptr) : *payload);
  if (!sent) return resolve(CommandReply::failure(sent.error().text()));
  resolve(CommandReply::json(nullptr));
}

// The menu bar of the window "label", as its items read.
void read_menu_bar(const Json& args, commands::Resolver& resolve) {
  ShellWindow* window = find_window(text_of(args, "label"));
  if (!window) return resolve(CommandReply::failure("No such window"));
  if (!window->menu_bar) return resolve(CommandReply::json(nullptr));
  resolve(CommandReply::json(describe_menu(window->menu_bar)));
}

// Where the window "label"'s menu bar and page lie on the screen, in logical
// pixels: {"xid", "menuBar": box or null, "page": box}, each box {x, y,
// width, height}; "xid" names the window on the X display.
Json screen_box(GtkWidget* widget, GtkWidget* toplevel) {
  int x = 0, y = 0, origin_x = 0, origin_y = 0;
  gtk_widget_translate_coordinates(widget, toplevel, 0, 0, &x, &y);
  if (GdkWindow* gdk = gtk_widget_get_window(toplevel)) gdk_window_get_origin(gdk, &origin_x, &origin_y);
  return Json{{"x", origin_x + x},
              {"y", origin_y + y},
              {"width", gtk_widget_get_allocated_width(widget)},
              {"height", gtk_widget_get_allocated_height(widget)}};
}

void window_parts(const Json& args, commands::Resolver& resolve) {
  ShellWindow* window = find_window(text_of(args, "label"));
  if (!window) return resolve(CommandReply::failure("No such window"));
  GtkWidget* toplevel = GTK_WIDGET(window->window);
  Json parts = Json::object();
  GdkWindow* gdk = gtk_widget_get_window(toplevel);
  parts["xid"] = gdk && GDK_IS_X11_WINDOW(gdk) ? Json(GDK_WINDOW_XID(gdk)) : Json(nullptr);
  parts["menuBar"] = window->menu_bar ? screen_box(window->menu_bar, toplevel) : Json(nullptr);
  parts["page"] = screen_box(GTK_WIDGET(window->view), toplevel);
  resolve(CommandReply::json(std::move(parts)));
}

// The command-socket connections of the window "label": {"open": n}, after
// closing them first when "drop" is true.
void socket_connections(const Json& args, commands::Resolver& resolve) {
  command_socket_connections(text_of(args, "label"), args.value("drop", false),
                             [resolve](size_t open) { resolve(CommandReply::json(Json{{"open", open}})); });
}

// Whether the window "label" may take the focus ("accept": true or false),
// as a window can be told by its program.
void accept_focus(const Json& args, commands::Resolver& resolve) {
  ShellWindow* window = find_window(text_of(args, "label"));
  if (!window) return resolve(CommandReply::failure("No such window"));
  gtk_window_set_accept_focus(window->window, args.value("accept", true) ? TRUE : FALSE);
  resolve(CommandReply::json(nullptr));
}

// Chooses the item "id" of the window "label"'s bar as a click would; a
// disabled item cannot be chosen.
void choose_menu_item(const Json& args, commands::Resolver& resolve) {
  ShellWindow* window = find_window(text_of(args, "label"));
  if (!window || !window->menu_bar) return resolve(CommandReply::failure("No menu bar"));
  GtkWidget* item = find_menu_item(window->menu_bar, text_of(args, "id"));
  if (!item) return resolve(CommandReply::failure("No such menu item"));
  if (!gtk_widget_is_sensitive(item)) return resolve(CommandReply::failure("The menu item is disabled"));
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  resolve(CommandReply::json(nullptr));
}

// Opens the submenu "title" of the window "label"'s bar, as a click on its
// title would (for screenshots).
void open_menu(const Json& args, commands::Resolver& resolve) {
  ShellWindow* window = find_window(text_of(args, "label"));
  if (!window || !window->menu_bar) return resolve(CommandReply::failure("No menu bar"));
  const std::string title = text_of(args, "title");
  GList* children = gtk_container_get_children(GTK_CONTAINER(window->menu_bar));
  GtkWidget* found = nullptr;
  for (GList* at = children; at && !found; at = at->next) {
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(at->data));
    if (label && title == label) found = GTK_WIDGET(at->data);
  }
  g_list_free(children);
  if (!found) return resolve(CommandReply::failure("No such menu"));
  gtk_menu_shell_select_item(GTK_MENU_SHELL(window->menu_bar), found);
  resolve(CommandReply::json(nullptr));
}

// Measuring the bridge: "sink" counts the bytes of its byte arguments,
// "source" answers with {"bytes": <size bytes>}.
void bytes_sink(const Json& args, commands::Resolver& resolve) {
  resolve(CommandReply::json(commands::byte_value_size(args)));
}

// The stages large requests and events passed since the last call, as
// [{"stage", "at" (ms since the epoch), "bytes"}], oldest first.
void stage_marks(const Json&, commands::Resolver& resolve) {
  Json marks = Json::array();
  for (auto& mark : logging::take_stage_marks())
    marks.push_back({{"stage", std::move(mark.stage)}, {"at", mark.at_ms}, {"bytes", mark.bytes}});
  resolve(CommandReply::json(std::move(marks)));
}

// The program's start marks so far, as [{"stage", "at" (ms since the epoch)}].
void start_marks(const Json&, commands::Resolver& resolve) {
  Json marks = Json::array();
  for (auto& mark : logging::start_marks()) marks.push_back({{"stage", std::move(mark.stage)}, {"at", mark.at_ms}});
  resolve(CommandReply::json(std::move(marks)));
}

void bytes_source(const Json& args, commands::Resolver& resolve) {
  const uint64_t size = args.value("size", uint64_t(0));
  if (size > (uint64_t(1) << 30)) return resolve(CommandReply::failure("at most 1 GiB"));
  // Byte i is i * 31 mod 256: one period written, then copied onward in
  // doubling steps, so that making the bytes costs little of what is measured.
  commands::Bytes bytes;
  bytes.reserve(size);
  prefer_huge_pages(bytes);
  bytes.resize(size);
  for (uint64_t i = 0; i < std::min<uint64_t>(size, 256); ++i) bytes[i] = static_cast<uint8_t>(i * 31);
  for (uint64_t filled = 256; filled < size; filled *= 2)
    std::memcpy(bytes.data() + filled, bytes.data(), std::min(filled, size - filled));
  Json result = Json::object();
  result["bytes"] = Json::binary(std::move(bytes));
  resolve(CommandReply::json(std::move(result)));
}

struct AutomationOperation {
  std::string_view name;
  void (*run)(const Json& args, commands::Resolver& resolve);
};

constexpr AutomationOperation kAutomationOperations[] = {
    {"automation.open_window", open_test_window},
    {"automation.dialogs", [](const Json&, commands::Resolver& resolve) { list_dialogs(resolve); }},
    {"automation.answer_dialog", answer_dialog},
    {"automation.emit_to_document", emit_to_document},
    {"automation.menu_bar", read_menu_bar},
    {"automation.choose_menu_item", choose_menu_item},
    {"automation.open_menu", open_menu},
    {"automation.window_parts", window_parts},
    {"automation.accept_focus", accept_focus},
    {"automation.socket_connections", socket_connections},
    {"automation.bytes_sink", bytes_sink},
    {"automation.bytes_source", bytes_source},
    {"automation.stage_marks", stage_marks},
    {"automation.start_marks", start_marks},
};

}  // namespace

void enable_automation(WebKitWebContext* context) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  logging::keep_stage_marks();
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), nullptr);
  for (const auto& op : kAutomationOperations)
    shell().options.access.entries.push_back({std::string(app::kPlatformPrefix) + std::string(op.name), "*", true});
}

bool serve_automation_page(WebKitURISchemeRequest* request, std::string_view path) {
  if (path != kBlankPage) return false;
  GBytes* body = g_bytes_new_static(kBlankHtml, strlen(kBlankHtml));
  finish_request(request, 200, "text/html; charset=utf-8", body);
  g_bytes_unref(body);
  return true;
}

bool run_automation_operation(const std::string& op, const Json& args, commands::Resolver& resolve) {
  for (const auto& operation : kAutomationOperations) {
    if (operation.name == op) {
      operation.run(args, resolve);
      return true;
    }
  }
  return false;
}

}  // namespace platform
