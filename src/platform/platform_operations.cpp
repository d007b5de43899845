// The platform operations pages may call: window controls and queries for
// the page-drawn title bar, message and save dialogs, and the event bus.
// Which ones a page may call is decided by the access table before this
// runs. Window operations act on the calling window, or on the window named
// by an optional "label" argument.
#include <array>
#include <cmath>

#include "app/app_info.hpp"
#include "platform/shell.hpp"

namespace platform {
namespace {

using commands::CommandReply;
using commands::Json;

// The arguments of one operation and the way to answer it. All three members are references into
// the caller's frame, so an OpCall lasts only as long as run_platform_operation; an operation that
// answers later must copy what it needs, as the dialogs do with `resolve`.
struct OpCall {
  const Json& args;
  const std::string& caller;
  commands::Resolver& resolve;

  // A missing key and a value of another type both give the fallback, so a page that sends a
  // number as "title" gets the default title instead of an error. An empty string that was sent is
  // returned as it is.
  std::string text(const char* key, std::string fallback = {}) const {
    auto it = args.find(key);
    return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
  }
  std::string target_label() const { return text("label", caller); }
  void reply(Json value) const { resolve(CommandReply::json(std::move(value))); }
  void fail(std::string text) const { resolve(CommandReply::failure(std::move(text))); }
};

using Operation = void (*)(const OpCall&);

// Callers multiply GTK's application pixels by the scale factor before building these records: x
// 100 on a screen of scale 2 is answered as 200.
Json physical_position(int x, int y) { return Json{{"x", x}, {"y", y}}; }
Json physical_size(int width, int height) { return Json{{"width", width}, {"height", height}}; }

// No monitor becomes JSON null, so callers can pass on GDK's result unchecked. GDK measures
// monitors in application pixels: a 1920x1080 geometry at scale 2 is answered as 3840x2160.
Json monitor_record(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle area, work;
  gdk_monitor_get_geometry(monitor, &area);
  gdk_monitor_get_workarea(monitor, &work);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  Json record = Json::object();
  // GDK may know no model name; a null pointer must not reach the JSON string constructor.
  record["name"] = model ? Json(model) : Json(nullptr);
  record["size"] = physical_size(area.width * scale, area.height * scale);
  record["position"] = physical_position(area.x * scale, area.y * scale);
  record["scaleFactor"] = scale;
  // The part of the monitor left over by panels and docks, scaled like the full area so that the
  // two can be compared.
  record["workArea"] = Json{{"position", physical_position(work.x * scale, work.y * scale)},
                            {"size", physical_size(work.width * scale, work.height * scale)}};
  return record;
}

GdkDisplay* display() { return gdk_display_get_default(); }

// Runs `body` with the target window, or answers that there is none.
template <class Body>
void with_window(const OpCall& call, Body body) {
  // The window is looked up anew for each call, since it may have closed since the page last
  // asked. The body runs before this function returns and has to answer the call itself; the
  // failure below is the only answer given here.
  ShellWindow* window = find_window(call.target_label());
  if (!window) return call.fail("This page has no window");
  body(*window);
}

// The null answer says that the action was handed on, not that the window has reached the new
// state; a page learns that from the queries.
void window_action(const OpCall& call, app::WindowAction action) {
  with_window(call, [&](ShellWindow& w) {
    apply_window_action(w.window, action);
    call.reply(nullptr);
  });
}

// For operations that only read: the query returns the JSON answer, and a missing window is
// answered by with_window without running it.
template <class Query>
void window_query(const OpCall& call, Query query) {
  with_window(call, [&](ShellWindow& w) { call.reply(query(w)); });
}

int scale_of(const ShellWindow& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.window)); }

// Hands the move over to the window manager, as if the user had pressed button 1 on a native title
// bar. The pointer position stays unscaled because GDK reports it, and GTK expects it, in root
// coordinates of application pixels.
void start_dragging(const OpCall& call) {
  with_window(call, [&](ShellWindow& w) {
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display()));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(w.window, 1, x, y, GDK_CURRENT_TIME);
    call.reply(nullptr);
  });
}

// The match is exact and case-sensitive; an unknown kind such as "Warning" is shown as Info.
app::DialogKind dialog_kind(const std::string& kind) {
  if (kind == "warning") return app::DialogKind::Warning;
  if (kind == "error") return app::DialogKind::Error;
  return app::DialogKind::Info;
}

void dialog_message(const OpCall& call) {
  app::MessageDialog dialog;
  dialog.title = call.text("title", app_info::product_name);
  dialog.message = call.text("message");
  dialog.kind = dialog_kind(call.text("kind", "info"));
  // The two labels go together: "cancelLabel" is read only when "okLabel" is given and not empty.
  // With "okLabel" alone the other button reads "Cancel"; with neither, the dialog keeps the
  // defaults of MessageDialog.
  if (auto ok = call.text("okLabel"); !ok.empty()) {
    dialog.ok_label = ok;
    dialog.cancel_label = call.text("cancelLabel", "Cancel");
  }
  dialog.parent_label = call.caller;
  // The resolver is captured by copy because the user answers after this call, and the references
  // in OpCall, are gone.
  show_message_dialog(std::move(dialog), [resolve = call.resolve](bool ok) { resolve(CommandReply::json(ok)); });
}

void dialog_save(const OpCall& call) {
  app::FileDialog dialog;
  dialog.title = call.text("title", "Save");
  dialog.parent_label = call.caller;
  // "/home/me/report.pdf" opens the dialog in "/home/me" with "report.pdf" filled in. For a bare
  // "report.pdf" GLib gives "." as the folder, which is dropped by the check for an absolute path,
  // so only the name is suggested.
  if (auto path = call.text("defaultPath"); !path.empty()) {
    gchar* folder = g_path_get_dirname(path.c_str());
    gchar* name = g_path_get_basename(path.c_str());
    if (g_path_is_absolute(path.c_str())) dialog.directory = folder;
    dialog.file_name = name;
    g_free(folder);
    g_free(name);
  }
  if (auto it = call.args.find("filters"); it != call.args.end() && it->is_array()) {
    for (const auto& filter : *it) {
      // Malformed entries are passed over instead of failing the dialog: a filter that is no
      // object is skipped whole, and among extensions ["png", 5] only "png" is kept.
      if (!filter.is_object()) continue;
      app::FileFilter f{filter.value("name", std::string()), {}};
      if (auto ext = filter.find("extensions"); ext != filter.end() && ext->is_array())
        for (const auto& e : *ext)
          if (e.is_string()) f.extensions.push_back(e.get<std::string>());
      dialog.filters.push_back(std::move(f));
    }
  }
  show_file_dialog(std::move(dialog), true, [resolve = call.resolve](std::optional<std::string> path) {
    // The page may now write there (and only there) with the file commands.
    if (path && shell().options.on_save_path_chosen) shell().options.on_save_path_chosen(*path);
    // Answered after the hook above, so that the page cannot act on the path before the hook has
    // run. A cancelled dialog answers null.
    resolve(CommandReply::json(path ? Json(*path) : Json(nullptr)));
  });
}

// Accepts whole numbers from 0 to 4294967295. The range is checked before the cast, because
// 4294967297 would otherwise wrap to 1 and name another handler. Negative numbers, fractions and
// strings give nothing.
std::optional<uint32_t> handler_id(const Json& args) {
  auto it = args.find("handler");
  if (it == args.end() || !it->is_number_unsigned() || it->get<uint64_t>() > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(it->get<uint64_t>());
}

// The listener is registered for the calling page itself; a "label" argument has no effect here.
// An empty "target" counts as none given.
void event_listen(const OpCall& call) {
  auto handler = handler_id(call.args);
  if (!handler) return call.fail("event.listen needs a numeric handler id");
  std::optional<std::string> target;
  if (auto t = call.text("target"); !t.empty()) target = t;
  auto listened = shell().options.events->listen(call.caller, call.text("event"), *handler, target);
  if (!listened) return call.fail(listened.error().text());
  call.reply(nullptr);
}

void event_unlisten(const OpCall& call) {
  // Without a usable handler id there is nothing to remove, and the page still gets a plain
  // success, unlike in event_listen.
  if (auto handler = handler_id(call.args)) shell().options.events->unlisten(call.caller, call.text("event"), *handler);
  call.reply(nullptr);
}

// The page sent the payload in its form (byte values as markers); other
// pages hear it in that form again.
void event_emit(const OpCall& call, events::EventTarget target) {
  // A missing payload is sent as null. The payload is converted before anything is emitted, so one
  // that cannot be converted fails the call and no page hears the event.
  auto given = call.args.find("payload");
  auto payload = events::payload_from_page(given == call.args.end() ? Json(nullptr) : *given);
  if (!payload) return call.fail(payload.error());
  auto sent = shell().options.events->emit(call.text("event"), target, *payload);
  if (!sent) return call.fail(sent.error().text());
  call.reply(nullptr);
}

std::string theme_name() {
  // g_object_get writes a whole gboolean, which is an int; a C++ bool here would be overrun. The
  // setting belongs to the process, so every window reports the same theme.
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark ? "dark" : "light";
}

// The name is kept without the platform prefix, and as a view, so it has to point at a string
// literal or other storage that lasts.
struct NamedOperation {
  std::string_view name;
  Operation run;
};

using A = app::WindowAction;

// The lookup table of run_platform_operation. Its lambdas capture nothing, which lets them convert
// to the plain function pointer Operation. Each entry must see to the answer itself, at once or
// through a copied resolver, because the lookup sends none.
const std::array kOperations = std::to_array<NamedOperation>({
    {"window.close", [](const OpCall& c) { with_window(c, [&](ShellWindow& w) { gtk_window_close(w.window); c.reply(nullptr); }); }},
    {"window.minimize", [](const OpCall& c) { window_action(c, A::Minimize); }},
    {"window.toggle_maximize", [](const OpCall& c) { window_action(c, A::ToggleMaximize); }},
    {"window.internal_toggle_maximize", [](const OpCall& c) { window_action(c, A::ToggleMaximize); }},
    {"window.start_dragging", start_dragging},
    {"window.get_all_windows",
     [](const OpCall& c) {
       Json labels = Json::array();
       // The windows are a map by label, so the labels come out sorted, not in the order of
       // opening.
       for (const auto& [label, _] : shell().windows) labels.push_back(label);
       c.reply(std::move(labels));
     }},
    {"window.title", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { const char* t = gtk_window_get_title(w.window); return Json(t ? t : ""); }); }},
    {"window.theme", [](const OpCall& c) { window_query(c, [](ShellWindow&) { return Json(theme_name()); }); }},
    {"window.scale_factor", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { return Json(scale_of(w)); }); }},
    {"window.inner_position",
     [](const OpCall& c) {
       window_query(c, [](ShellWindow& w) {
         int x = 0, y = 0;
         // The view has no GdkWindow until it is realized; the position is then answered as 0, 0.
         if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.view))) gdk_window_get_origin(gdk, &x, &y);
         return physical_position(x * scale_of(w), y * scale_of(w));
       });
     }},
    {"window.outer_position",
     [](const OpCall& c) {
       window_query(c, [](ShellWindow& w) {
         int x = 0, y = 0;
         gtk_window_get_position(w.window, &x, &y);
         return physical_position(x * scale_of(w), y * scale_of(w));
       });
     }},
    {"window.inner_size",
     [](const OpCall& c) {
       window_query(c, [](ShellWindow& w) {
         GtkAllocation a;
         // Measures the web view alone, so a menu bar above it is left out; outer_size asks the
         // window instead.
         gtk_widget_get_allocation(GTK_WIDGET(w.view), &a);
         return physical_size(a.width * scale_of(w), a.height * scale_of(w));
       });
     }},
    {"window.outer_size",
     [](const OpCall& c) {
       window_query(c, [](ShellWindow& w) {
         int width = 0, height = 0;
         gtk_window_get_size(w.window, &width, &height);
         return physical_size(width * scale_of(w), height * scale_of(w));
       });
     }},
    {"window.is_fullscreen", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { return Json((w.state & GDK_WINDOW_STATE_FULLSCREEN) != 0); }); }},
    {"window.is_minimized", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { return Json((w.state & GDK_WINDOW_STATE_ICONIFIED) != 0); }); }},
    {"window.is_maximized", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { return Json(gtk_window_is_maximized(w.window) != FALSE); }); }},
    {"window.is_focused", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { return Json(gtk_window_is_active(w.window) != FALSE); }); }},
    {"window.is_decorated", [](const OpCall& c) { window_query(c, [](ShellWindow&) { return Json(false); }); }},
    {"window.is_resizable", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { return Json(gtk_window_get_resizable(w.window) != FALSE); }); }},
    {"window.is_maximizable", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { return Json(gtk_window_get_resizable(w.window) != FALSE); }); }},
    {"window.is_minimizable", [](const OpCall& c) { window_query(c, [](ShellWindow&) { return Json(true); }); }},
    {"window.is_closable", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { return Json(gtk_window_get_deletable(w.window) != FALSE); }); }},
    {"window.is_visible", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { return Json(gtk_widget_get_visible(GTK_WIDGET(w.window)) != FALSE); }); }},
    {"window.is_enabled", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { return Json(gtk_widget_get_sensitive(GTK_WIDGET(w.window)) != FALSE); }); }},
    {"window.is_always_on_top", [](const OpCall& c) { window_query(c, [](ShellWindow& w) { return Json((w.state & GDK_WINDOW_STATE_ABOVE) != 0); }); }},
    {"window.current_monitor",
     [](const OpCall& c) {
       window_query(c, [](ShellWindow& w) {
         GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
         // A window that is not realized yet is on no monitor and answers null.
         return monitor_record(gdk ? gdk_display_get_monitor_at_window(display(), gdk) : nullptr);
       });
     }},
    {"window.primary_monitor",
     [](const OpCall& c) {
       GdkMonitor* primary = gdk_display_get_primary_monitor(display());
       // Some displays name no primary monitor; the first one stands in, and with no monitor at
       // all the answer is null.
       c.reply(monitor_record(primary ? primary : gdk_display_get_monitor(display(), 0)));
     }},
    {"window.monitor_from_point",
     [](const OpCall& c) {
       // Fractions are cut off toward zero, 10.9 to 10, and a missing coordinate counts as 0. For
       // a point outside all monitors GDK picks one close by.
       const int x = static_cast<int>(c.args.value("x", 0.0)), y = static_cast<int>(c.args.value("y", 0.0));
       c.reply(monitor_record(gdk_display_get_monitor_at_point(display(), x, y)));
     }},
    {"window.available_monitors",
     [](const OpCall& c) {
       Json monitors = Json::array();
       for (int i = 0; i < gdk_display_get_n_monitors(display()); ++i)
         monitors.push_back(monitor_record(gdk_display_get_monitor(display(), i)));
       c.reply(std::move(monitors));
     }},
    {"window.cursor_position",
     [](const OpCall& c) {
       int x = 0, y = 0;
       gdk_device_get_position(gdk_seat_get_pointer(gdk_display_get_default_seat(display())), nullptr, &x, &y);
       c.reply(physical_position(x, y));
     }},
    // Phone and tablet windows only.
    {"window.activity_name", [](const OpCall& c) { c.reply(nullptr); }},
    {"window.scene_identifier", [](const OpCall& c) { c.reply(nullptr); }},
    {"dialog.message", dialog_message},
    {"dialog.save", dialog_save},
    {"event.listen", event_listen},
    {"event.unlisten", event_unlisten},
    {"event.emit", [](const OpCall& c) { event_emit(c, events::EventTarget::all()); }},
    {"event.emit_to", [](const OpCall& c) { event_emit(c, events::EventTarget::window(c.text("target"))); }},
});

}  // namespace

// The name must start with the platform prefix, which is cut off by length without being compared:
// "platform:window.minimize" is looked up as "window.minimize". True means that an operation took
// the call, even if it answered with a failure or will answer later.
bool run_platform_operation(const std::string& name, const Json& args, const std::string& label,
                            commands::Resolver& resolve) {
  const std::string op = name.substr(app::kPlatformPrefix.size());
  // Static because OpCall keeps a reference to it. Arguments that are no object, such as null, are
  // treated as empty, so operations can search for keys without checking first.
  static const Json kNoArguments = Json::object();
  const OpCall call{args.is_object() ? args : kNoArguments, label, resolve};
  for (const auto& operation : kOperations) {
    if (operation.name == op) {
      operation.run(call);
      return true;
    }
  }
  // Reached only by names the table does not hold, so an automation operation cannot replace one
  // of the above.
  return shell().automation && run_automation_operation(op, call.args, resolve);
}

}  // namespace platform
