// Windows that show one of our pages, addressed by their label. They have no
// native title bar: the page draws its own and drives the window through
// platform operations.
#include <algorithm>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "logging/stage_marks.hpp"

#include "platform/shell.hpp"
#include "platform/socket_bridge.hpp"
#include "platform/disable_reload.hpp"
#include "platform/page_rendering.hpp"
#include "platform/window_placement.hpp"

namespace platform {
namespace {

// The events a page hears about its own window (focus is the core's only).
const char* page_event_of(app::WindowEventKind kind) {
  switch (kind) {
    case app::WindowEventKind::Moved: return "window:moved";
    case app::WindowEventKind::Resized: return "window:resized";
    case app::WindowEventKind::CloseRequested: return "window:close-requested";
    case app::WindowEventKind::Focused: return nullptr;
  }
  return nullptr;
}

// The page hears first, so its tracker records the state before the owner
// acts on a close request. A copy of the handler runs: it may close the
// window that holds it. Geometry events carry the geometry as it is now,
// while the window is still there.
void report(ShellWindow& window, const std::string& label, app::WindowEventKind kind) {
  const char* page_event = page_event_of(kind);
  if (page_event && shell().options.events)
    (void)shell().options.events->emit(page_event, events::EventTarget::window(label), nullptr);
  auto handler = window.on_event;
  if (!handler) return;
  app::WindowEvent event{label, kind};
  if (kind != app::WindowEventKind::Focused) event.geometry = read_window_geometry(window.window);
  handler(event);
}

std::string label_of_window(GtkWidget* widget) {
  for (const auto& [label, window] : shell().windows)
    if (GTK_WIDGET(window.window) == widget) return label;
  return {};
}

void forget_window(GtkWidget* widget, gpointer) {
  const std::string label = label_of_window(widget);
  if (label.empty()) return;
  forget_page_restarts(shell().windows.at(label));
  shell().windows.erase(label);
  if (shell().options.events) shell().options.events->forget_webview(label);
  // Closing the last window asks to exit, like any other exit request.
  if (shell().windows.empty() && !shell().quitting) {
    platform_log().info("The last window ({}) closed: asking to exit", label);
    request_exit();
  }
}

// Every close request is reported; it is carried out unless the window's
// owner decides on closes itself.
gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer) {
  const std::string label = label_of_window(widget);
  ShellWindow* window = find_window(label);
  if (!window) return FALSE;
  const bool intercept = window->intercept_close;
  report(*window, label, app::WindowEventKind::CloseRequested);
  return intercept ? TRUE : FALSE;
}

gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer) {
  const std::string label = label_of_window(widget);
  ShellWindow* window = find_window(label);
  if (!window) return FALSE;
  app::Position position;
  app::Size size;
  gtk_window_get_position(window->window, &position.x, &position.y);
  gtk_window_get_size(window->window, &size.width, &size.height);
  if (!(position == window->last_position)) {
    window->last_position = position;
    report(*window, label, app::WindowEventKind::Moved);
  }
  if (!(size == window->last_size)) {
    window->last_size = size;
    report(*window, label, app::WindowEventKind::Resized);
  }
  return FALSE;
}

gboolean on_focus_in(GtkWidget* widget, GdkEvent*, gpointer) {
  const std::string label = label_of_window(widget);
  ShellWindow* window = find_window(label);
  if (!window) return FALSE;
  window->focused_at = g_get_monotonic_time();
  report(*window, label, app::WindowEventKind::Focused);
  if (shell().options.on_window_focused) shell().options.on_window_focused(label);
  return FALSE;
}

gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer) {
  if (ShellWindow* window = find_window(label_of_window(widget))) window->state = event->new_window_state;
  return FALSE;
}

// A shortcut of the window's menu bar goes to its item before the page sees
// the key.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
  ShellWindow* window = find_window(label_of_window(widget));
  return window && activate_menu_shortcut(*window, *event) ? TRUE : FALSE;
}

// The menu bar sits flat above the page's own title bar and takes the
// theme's colours, light or dark.
void style_menu_bars_once() {
  static bool styled = false;
  if (styled) return;
  styled = true;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css,
                                  ".orvelle-menu-bar { padding: 0 4px; min-height: 0; border: none;"
                                  " box-shadow: inset 0 -1px alpha(currentColor, 0.12); }"
                                  ".orvelle-menu-bar > menuitem { padding: 3px 8px; min-height: 0; }",
                                  -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

// A page's window.close() is a close request like the title-bar button.
void close_window_of_view(WebKitWebView*, gpointer window) { gtk_window_close(GTK_WINDOW(window)); }

// A page that navigates (or reloads) registers its listeners anew.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_STARTED && shell().options.events) shell().options.events->forget_webview(label_of(view));
  if (event == WEBKIT_LOAD_FINISHED) logging::mark_start("page loaded: " + label_of(view));
  if (event == WEBKIT_LOAD_COMMITTED) {
    const std::string label = label_of(view);
    logging::mark_start("page committed: " + label);
    if (ShellWindow* window = find_window(label)) note_page_committed(*window, label);
    // Not the empty page a spare view had before.
    const char* uri = webkit_web_view_get_uri(view);
    PreparedPage* prepared = find_prepared_page(view);
    if (prepared && uri && std::string_view(uri).starts_with(kOrigin)) prepared->committed = true;
  }
}

bool is_own_page(std::string_view uri) {
  const std::string own = std::string(kOrigin) + "/";
  return uri.substr(0, own.size()) == own || uri == "about:blank";
}

// Pages navigate only within our own pages; nothing opens new windows.
gboolean keep_navigation_inside(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && is_own_page(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A title bar widget that is never shown: the window draws its own
// decorations (so a window manager adds no title bar of its own) and keeps
// their resize edges, but gives no room to a native title bar: the page's
// title bar is the only one. A shown one, even empty, takes the theme's
// title bar height above the menu bar.
void hide_native_title_bar(GtkWindow* window) {
  GtkWidget* bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_no_show_all(bar, TRUE);
  gtk_window_set_titlebar(window, bar);
}

// Run in every page of the window before the page's own scripts: what the
// page is told about itself (docs/bridge.md; JSON-encoded, never spliced
// raw), then the "disable-reload" script, which reads it.
void add_page_scripts(WebKitWebView* view, const std::string& label) {
  const nlohmann::ordered_json info = {{"label", label}, {"platform", "linux"}};
  std::string shell_info = info.dump(-1, ' ', true);
  // The command socket's secret is not enumerable, so that no JSON.stringify
  // of the shell object (a log line, say) carries it.
  if (auto socket = admit_to_command_socket(view, label); !socket.is_null())
    shell_info = "Object.defineProperty(" + shell_info + ", \"socket\", {value: Object.freeze(" +
                 socket.dump(-1, ' ', true) + ")})";
  const std::string source =
      "window.__orvelleShell = Object.freeze(" + shell_info + ");\n" + kDisableReloadScript;
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
}

// A view of our web context with its settings and handlers, not yet told
// which window it belongs to.
WebKitWebView* create_unlabelled_web_view() {
  WebKitUserContentManager* scripts = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell().context,
                                            "user-content-manager", scripts, "is-controlled-by-automation",
                                            shell().automation, nullptr));
  g_object_unref(scripts);  // the view holds it
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  apply_page_rendering(settings);
  g_signal_connect(view, "decide-policy", G_CALLBACK(keep_navigation_inside), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), nullptr);
  return view;
}

// The spare view, for a window that shows one of our pages (not a blank
// window of a test session); a floating view otherwise.
WebKitWebView* take_or_create_view(const std::string& page) {
  WebKitWebView* view = shell().spare_view;
  if (!view || page.rfind("/pages/", 0) != 0) return create_unlabelled_web_view();
  shell().spare_view = nullptr;
  // The reference held becomes the floating one a new view has, which the
  // window's container takes.
  g_object_force_floating(G_OBJECT(view));
  return view;
}

}  // namespace

// Starting a page process takes longer than all the core does before its
// first window: an empty page starts one as soon as the web context exists,
// and the first window's page then loads in that process.
void start_spare_page_process() {
  if (shell().spare_view || !shell().context) return;
  shell().spare_view = WEBKIT_WEB_VIEW(g_object_ref_sink(create_unlabelled_web_view()));
  webkit_web_view_load_uri(shell().spare_view, "about:blank");
}

// The page loads in the spare process when there is one; the window's
// scripts are given now, since they run as the page starts.
void prepare_page(const std::string& label, const std::string& page) {
  if (!shell().context || shell().quitting || find_window(label) || shell().prepared_pages.contains(label)) return;
  WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_ref_sink(take_or_create_view(page)));
  PreparedPage& prepared = shell().prepared_pages[label];
  prepared.view = view;
  add_page_scripts(view, label);
  const std::string uri = std::string(kOrigin) + page;
  webkit_web_view_load_uri(view, uri.c_str());
  logging::mark_start("page prepared: " + label);
}

void drop_page(const std::string& label) {
  auto found = shell().prepared_pages.find(label);
  if (found == shell().prepared_pages.end()) return;
  PreparedPage prepared = std::move(found->second);
  shell().prepared_pages.erase(found);
  for (auto& command : prepared.held_commands) command(false);
  gtk_widget_destroy(GTK_WIDGET(prepared.view));
  g_object_unref(prepared.view);
}

void drop_spare_page_process() {
  WebKitWebView* view = std::exchange(shell().spare_view, nullptr);
  if (!view) return;
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
}

std::string label_of(WebKitWebView* view) {
  for (const auto& [label, window] : shell().windows)
    if (window.view == view) return label;
  for (const auto& [label, prepared] : shell().prepared_pages)
    if (prepared.view == view) return label;
  return {};
}

PreparedPage* find_prepared_page(WebKitWebView* view) {
  for (auto& [label, prepared] : shell().prepared_pages)
    if (prepared.view == view) return &prepared;
  return nullptr;
}

ShellWindow* find_window(const std::string& label) {
  auto it = shell().windows.find(label);
  return it == shell().windows.end() ? nullptr : &it->second;
}

namespace {

// The work areas of the display's monitors, in logical pixels as windows are
// placed, and which of them is the primary one.
std::vector<Rect> monitor_work_areas(std::size_t& primary) {
  std::vector<Rect> areas;
  primary = 0;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return areas;
  GdkMonitor* primary_monitor = gdk_display_get_primary_monitor(display);
  const int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    if (work.width <= 0 || work.height <= 0) continue;
    if (monitor == primary_monitor) primary = areas.size();
    areas.push_back(Rect{{work.x, work.y}, {work.width, work.height}});
  }
  return areas;
}

// A window opens inside the screens there are now, whatever geometry a show
// or the settings remembered from another screen layout.
Placement placement_on_screen(const app::WindowOptions& options) {
  const Placement wanted{options.position, options.inner_size.value_or(app::Size{1024, 768})};
  std::size_t primary = 0;
  const std::vector<Rect> areas = monitor_work_areas(primary);
  return fit_to_work_areas(wanted, areas, primary);
}

// The title bar, the menu bar and any decorations come on top of the inner
// size a window was given: once it is on screen, its whole frame is fitted
// again, moving and shrinking it by what still sticks out.
gboolean refit_frame_once_mapped(GtkWidget* widget, GdkEvent*, gpointer) {
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(refit_frame_once_mapped), nullptr);
  logging::mark_start("window mapped: " + label_of_window(widget));
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (!gdk) return FALSE;
  GdkRectangle frame;
  gdk_window_get_frame_extents(gdk, &frame);
  std::size_t primary = 0;
  const std::vector<Rect> areas = monitor_work_areas(primary);
  const Placement on_screen{app::Position{frame.x, frame.y}, app::Size{frame.width, frame.height}};
  const Placement fitted = fit_to_work_areas(on_screen, areas, primary);
  if (fitted == on_screen) return FALSE;
  GtkWindow* window = GTK_WINDOW(widget);
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(window, &width, &height);
  gtk_window_get_position(window, &x, &y);
  gtk_window_resize(window, std::max(1, width - (frame.width - fitted.size.width)),
                    std::max(1, height - (frame.height - fitted.size.height)));
  gtk_window_move(window, x + (fitted.position->x - frame.x), y + (fitted.position->y - frame.y));
  return FALSE;
}

}  // namespace

app::OpenResult build_window(app::WindowOptions options) {
  if (ShellWindow* existing = find_window(options.label)) {
    present_with_dialogs(existing->window);
    return app::OpenOutcome::Focused;
  }
  if (options.label.empty()) return util::unexpected(std::string("A window needs a label"));
  if (!shell().application || !shell().context) return util::unexpected(std::string("The application is not running"));
  if (shell().quitting) return util::unexpected(std::string("The application is quitting"));

  logging::mark_start("window building: " + options.label);
  GtkWidget* widget = gtk_application_window_new(shell().application);
  GtkWindow* window = GTK_WINDOW(widget);
  hide_native_title_bar(window);
  gtk_window_set_title(window, options.title.c_str());
  const Placement placement = placement_on_screen(options);
  gtk_window_set_default_size(window, placement.size.width, placement.size.height);
  if (placement.position) gtk_window_move(window, placement.position->x, placement.position->y);
  std::optional<PreparedPage> prepared;
  if (auto found = shell().prepared_pages.find(options.label); found != shell().prepared_pages.end()) {
    prepared = std::move(found->second);
    shell().prepared_pages.erase(found);
  }
  WebKitWebView* view = prepared ? prepared->view : take_or_create_view(options.page);
  // A prepared page is owned by the window from here: its reference is the
  // floating one a new view has, which the window's container takes.
  if (prepared) g_object_force_floating(G_OBJECT(view));
  if (!prepared) add_page_scripts(view, options.label);
  if (options.min_inner_size)
    gtk_widget_set_size_request(GTK_WIDGET(view), options.min_inner_size->width, options.min_inner_size->height);
  style_menu_bars_once();
  GtkWidget* frame = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_end(GTK_BOX(frame), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(widget), frame);

  const std::string label = options.label;
  ShellWindow& entry = shell().windows[label] = ShellWindow{};
  entry.window = window;
  entry.view = view;
  entry.intercept_close = options.intercept_close;
  entry.on_event = std::move(options.on_event);
  entry.frame = frame;
  g_signal_connect(widget, "destroy", G_CALLBACK(forget_window), nullptr);
  g_signal_connect(widget, "delete-event", G_CALLBACK(on_delete), nullptr);
  g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), nullptr);
  g_signal_connect(widget, "focus-in-event", G_CALLBACK(on_focus_in), nullptr);
  g_signal_connect(widget, "window-state-event", G_CALLBACK(on_window_state), nullptr);
  g_signal_connect(widget, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  g_signal_connect(widget, "map-event", G_CALLBACK(refit_frame_once_mapped), nullptr);
  g_signal_connect(view, "close", G_CALLBACK(close_window_of_view), widget);

  const std::string uri = std::string(kOrigin) + options.page;
  shell().windows[label].page_uri = uri;
  if (!prepared || prepared->ended) webkit_web_view_load_uri(view, uri.c_str());
  if (prepared && prepared->committed && !prepared->ended) note_page_committed(entry, label);
  gtk_widget_show_all(widget);
  repaint_whole_when_uncovered(window);
  gtk_window_present(window);
  logging::mark_start("window shown: " + label);
  if (shell().options.on_window_built) shell().options.on_window_built(label);
  show_dialogs_awaiting(label);
  if (prepared)
    for (auto& command : prepared->held_commands) command(true);
  return app::OpenOutcome::Built;
}

app::WindowGeometryRead read_window_geometry(GtkWindow* window) {
  using Step = app::GeometryReadError::Step;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!gdk) return util::unexpected(app::GeometryReadError{Step::Position, "the window is not on the screen"});
  app::WindowGeometry geometry;
  gtk_window_get_position(window, &geometry.outer_position.x, &geometry.outer_position.y);
  gtk_window_get_size(window, &geometry.inner_size.width, &geometry.inner_size.height);
  if (geometry.inner_size.width <= 0 || geometry.inner_size.height <= 0)
    return util::unexpected(app::GeometryReadError{Step::Size, "the window has no size yet"});
  const int scale = gdk_window_get_scale_factor(gdk);
  geometry.outer_position = {geometry.outer_position.x * scale, geometry.outer_position.y * scale};
  geometry.inner_size = {geometry.inner_size.width * scale, geometry.inner_size.height * scale};
  geometry.scale_factor = scale;
  return geometry;
}

namespace {

// How long a window brought forward may take to get the focus.
constexpr int kFocusChecks = 20;
constexpr guint kFocusCheckMilliseconds = 50;

bool has_focus(GtkWindow* window) {
  if (gtk_window_is_active(window)) return true;
  for (const OpenDialog& open : shell().dialogs)
    if (gtk_window_get_transient_for(GTK_WINDOW(open.dialog)) == window && gtk_window_is_active(GTK_WINDOW(open.dialog)))
      return true;
  return false;
}

struct FocusCheck {
  std::string label;
  std::function<void(util::Expected<std::monostate, std::string>)> done;
  int checks_left = kFocusChecks;
};

gboolean check_focus(gpointer data) {
  auto* check = static_cast<FocusCheck*>(data);
  ShellWindow* window = find_window(check->label);
  if (!window) {
    check->done(util::unexpected(std::string("the window closed")));
  } else if (has_focus(window->window)) {
    check->done(std::monostate{});
  } else if (--check->checks_left > 0) {
    return G_SOURCE_CONTINUE;
  } else {
    check->done(util::unexpected(std::string("the window did not take the focus")));
  }
  delete check;
  return G_SOURCE_REMOVE;
}

}  // namespace

void focus_and_confirm(const std::string& label,
                       std::function<void(util::Expected<std::monostate, std::string>)> done) {
  ShellWindow* window = find_window(label);
  if (!window) return done(util::unexpected("no window is labelled " + label));
  present_with_dialogs(window->window);
  if (has_focus(window->window)) return done(std::monostate{});
  g_timeout_add(kFocusCheckMilliseconds, check_focus, new FocusCheck{label, std::move(done)});
}

void close_window_now(const std::string& label) {
  if (ShellWindow* window = find_window(label)) gtk_widget_destroy(GTK_WIDGET(window->window));
}

void apply_window_action(GtkWindow* window, app::WindowAction action) {
  switch (action) {
    case app::WindowAction::Minimize: gtk_window_iconify(window); break;
    case app::WindowAction::Maximize: gtk_window_maximize(window); break;
    case app::WindowAction::Unmaximize: gtk_window_unmaximize(window); break;
    case app::WindowAction::ToggleMaximize:
      if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
      } else {
        gtk_window_maximize(window);
      }
      break;
    case app::WindowAction::Lower:
      if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window))) gdk_window_lower(gdk);
      break;
    case app::WindowAction::Focus: present_with_dialogs(window); break;
    case app::WindowAction::RequestAttention: gtk_window_set_urgency_hint(window, TRUE); break;
  }
}

}  // namespace platform
