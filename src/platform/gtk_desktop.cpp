// The desktop as the core sees it, on GTK. Every operation hops to the main
// thread; answers come back through the caller's callback on that thread.
#include "platform/shell.hpp"

namespace platform {
namespace {

// Holds no state of its own: it works on `shell()`, which only the main thread touches here.
// Arguments are captured by value, since the caller's references may be gone when the work runs.
// Called on the main thread, an operation runs at once, so `done` may be called before the method
// returns. Windows are looked up by label inside the hop, because one may close while the work is
// queued.
class GtkDesktop final : public app::Desktop {
 public:
  // Building and answering happen in one step on the main thread, so no other queued work comes
  // between the window's creation and its result.
  void open_window(app::WindowOptions options, std::function<void(app::OpenResult)> done) override {
    run_on_main_thread([options = std::move(options), done = std::move(done)]() mutable {
      done(build_window(std::move(options)));
    });
  }

  void close_window(const std::string& label) override {
    run_on_main_thread([label] { close_window_now(label); });
  }

  // An unknown label is ignored; there is no callback to report it through.
  void window_action(const std::string& label, app::WindowAction action) override {
    run_on_main_thread([label, action] {
      if (ShellWindow* window = find_window(label)) apply_window_action(window->window, action);
    });
  }

  // The answer comes from `focus_and_confirm`, which takes over `done`; nothing is answered here.
  void focus_window(const std::string& label,
                    std::function<void(util::Expected<std::monostate, std::string>)> done) override {
    run_on_main_thread([label, done = std::move(done)]() mutable { focus_and_confirm(label, std::move(done)); });
  }

  void set_window_title(const std::string& label, const std::string& title) override {
    run_on_main_thread([label, title] {
      ShellWindow* window = find_window(label);
      if (!window) return;
      // Every edit retitles the window with the same " - edited" title; the
      // window system is asked only when it changes.
      const char* shown = gtk_window_get_title(window->window);
      // A window without a title gives null, which must be tested before the comparison. `title !=
      // shown` compares the text, not the pointers.
      if (!shown || title != shown) gtk_window_set_title(window->window, title.c_str());
    });
  }

  // Answers nothing both when the window does not exist and when its geometry cannot be read; the
  // caller cannot tell the two apart.
  void window_geometry(const std::string& label,
                       std::function<void(std::optional<app::WindowGeometry>)> done) override {
    run_on_main_thread([label, done = std::move(done)] {
      ShellWindow* window = find_window(label);
      if (!window) return done(std::nullopt);
      auto geometry = read_window_geometry(window->window);
      done(geometry ? std::optional(*geometry) : std::nullopt);
    });
  }

  // The labels are gathered into a list of their own, so the caller may open or close windows
  // while going through it.
  void window_labels(std::function<void(std::vector<std::string>)> done) override {
    run_on_main_thread([done = std::move(done)] {
      std::vector<std::string> labels;
      for (const auto& [label, _] : shell().windows) labels.push_back(label);
      done(std::move(labels));
    });
  }

  void show_message(app::MessageDialog dialog, std::function<void(bool)> answered) override {
    run_on_main_thread([dialog = std::move(dialog), answered = std::move(answered)]() mutable {
      show_message_dialog(std::move(dialog), std::move(answered));
    });
  }

  // Like `show_message`, with a key that `withdraw_message` can use later. A withdrawn dialog that
  // was already open answers false, just as if the user had dismissed it.
  void show_withdrawable_message(app::MessageDialog dialog, std::string key,
                                 std::function<void(bool)> answered) override {
    run_on_main_thread([dialog = std::move(dialog), key = std::move(key), answered = std::move(answered)]() mutable {
      show_choice_dialog(
          std::move(dialog), [answered = std::move(answered)](std::optional<bool> chosen) { answered(chosen.value_or(false)); },
          std::move(key));
    });
  }

  // Hops like the show did, so the two touch the dialog lists on one thread. A key that matches
  // nothing has no effect.
  void withdraw_message(const std::string& key) override {
    run_on_main_thread([key] { withdraw_message_dialog(key); });
  }

  // Keeps the three outcomes apart: true, false, or nothing when the dialog was dismissed.
  void ask_choice(app::MessageDialog dialog, std::function<void(std::optional<bool>)> answered) override {
    run_on_main_thread([dialog = std::move(dialog), answered = std::move(answered)]() mutable {
      show_choice_dialog(std::move(dialog), std::move(answered));
    });
  }

  // The `false` picks the open form of the shared file dialog; `pick_save_path` passes true, which
  // adds the overwrite question and the suggested name.
  void pick_file(app::FileDialog dialog, std::function<void(std::optional<std::string>)> answered) override {
    run_on_main_thread([dialog = std::move(dialog), answered = std::move(answered)]() mutable {
      show_file_dialog(std::move(dialog), false, std::move(answered));
    });
  }

  void pick_save_path(app::FileDialog dialog, std::function<void(std::optional<std::string>)> answered) override {
    run_on_main_thread([dialog = std::move(dialog), answered = std::move(answered)]() mutable {
      show_file_dialog(std::move(dialog), true, std::move(answered));
    });
  }

  // True means that the launch was accepted, not that the page has opened. On failure the answer
  // carries GLib's message, or a fixed text when GLib gave none.
  void open_url(const std::string& url, std::function<void(util::Expected<bool, std::string>)> done) override {
    run_on_main_thread([url, done = std::move(done)] {
      GError* error = nullptr;
      if (g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) return done(true);
      std::string text = error ? error->message : "Could not open the link";
      g_clear_error(&error);
      done(util::unexpected(std::move(text)));
    });
  }

  // GTK has one dark-theme switch for the whole application, so this affects all windows. `System`
  // goes back to the preference kept in `shell()`, because the switch itself is overwritten here
  // and can no longer tell it.
  void set_appearance(app::Appearance appearance) override {
    run_on_main_thread([appearance] {
      const gboolean dark = appearance == app::Appearance::System ? shell().system_prefers_dark
                                                                  : appearance == app::Appearance::Dark;
      g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
    });
  }

  void title_bar_double_click_action(std::function<void(std::optional<std::string>)> done) override {
    run_on_main_thread([done = std::move(done)] {
      GtkSettings* settings = gtk_settings_get_default();
      gchar* action = nullptr;
      // The property is looked up first because reading one the settings object lacks makes GLib
      // log a warning. Without it the answer is empty.
      if (settings && g_object_class_find_property(G_OBJECT_GET_CLASS(settings), "gtk-titlebar-double-click"))
        g_object_get(settings, "gtk-titlebar-double-click", &action, nullptr);
      std::optional<std::string> setting;
      if (action) setting = action;
      // `g_object_get` hands over a copy of the string, which is ours to free; `g_free` accepts
      // null.
      g_free(action);
      done(std::move(setting));
    });
  }

  // Only a window active right now counts. When another application has the focus the answer is
  // empty, with no fallback to the window focused last, unlike the choice of a dialog's parent.
  void focused_window(std::function<void(std::optional<std::string>)> done) override {
    run_on_main_thread([done = std::move(done)] {
      for (const auto& [label, window] : shell().windows) {
        if (gtk_window_is_active(window.window)) return done(label);
      }
      done(std::nullopt);
    });
  }

  // Only a request: `request_exit` may be refused, and that result is dropped here.
  void quit() override {
    run_on_main_thread([] { request_exit(); });
  }

  void restart() override {
    run_on_main_thread([] {
      // Set before the request, so that the flag is already in place if the exit goes ahead.
      shell().restart_requested = true;
      // Refused exits (no permit) must not turn a later plain quit into a restart.
      if (!request_exit()) shell().restart_requested = false;
    });
  }
};

}  // namespace

// One instance for the whole program, built on first use; C++ makes that first use safe from
// several threads at once.
app::Desktop& desktop() {
  static GtkDesktop instance;
  return instance;
}

}  // namespace platform
