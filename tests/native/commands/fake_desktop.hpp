/*
 * Stands in for the desktop and the application around the command dispatcher, so that a test can
 * send a command and inspect what it caused. A request goes to dispatch_command with FakeApp's
 * handle, whose pointers lead the command to the fake desktop and the real bus, and drain() then
 * runs what was left on the io_context. Desktop calls that take a callback answer it before
 * returning, except message dialogs, whose callbacks wait in a queue for answer_dialog(). A test
 * sets the optional fields before the call to script failures or settings, and reads the recorded
 * vectors afterwards.
 */
#pragma once
// A desktop that records what the core asks of it and answers at once (or
// holds dialogs until the test answers them).
#include <deque>
#include <filesystem>
#include <random>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "app/app_handle.hpp"
#include "commands/dispatcher.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "settings/settings_store.hpp"

namespace test_support {

struct FakeDesktop final : app::Desktop {
  std::map<std::string, app::WindowOptions> windows;  // by label
  std::vector<std::string> focused;
  std::vector<std::pair<std::string, app::WindowAction>> actions;
  std::vector<std::string> closed;
  std::vector<app::MessageDialog> dialogs;
  // Callbacks of dialogs not yet answered, oldest first. The dialogs vector keeps its entries
  // after an answer, so it is the history and this is what is still open.
  std::deque<std::function<void(bool)>> pending_answers;
  std::vector<std::string> opened_urls;
  std::optional<std::string> url_error;
  // Consulted only when the label is not open yet; an open window still answers Focused with this
  // set.
  std::optional<std::string> build_error;
  std::optional<std::string> focus_error;  // why bringing a window forward fails
  std::optional<std::string> double_click_setting;
  std::vector<app::Appearance> appearances;
  std::map<std::string, app::WindowGeometry> geometries;
  // When set, a dialog is still recorded but its callback is not kept, so the desktop never
  // answers it.
  bool drop_dialog_callbacks = false;
  // The keys of withdrawable dialogs as shown, and those withdrawn.
  std::vector<std::string> dialog_keys;
  std::vector<std::string> withdrawn_keys;
  // What the file picker answers (null: cancelled), and the pickers shown.
  std::optional<std::string> picked_file;
  std::vector<app::FileDialog> file_dialogs;

  void open_window(app::WindowOptions options, std::function<void(app::OpenResult)> done) override {
    // A label names one window. Opening it again drops the new options, so the map keeps those of
    // the first call.
    if (windows.count(options.label)) {
      focused.push_back(options.label);
      done(app::OpenOutcome::Focused);
      return;
    }
    if (build_error) {
      done(util::unexpected(*build_error));
      return;
    }
    // Copied out first, so that the key does not depend on an object being moved from in the same
    // call.
    auto label = options.label;
    // Stored before done runs, so a callback that looks for the window finds it.
    windows.emplace(label, std::move(options));
    done(app::OpenOutcome::Built);
  }
  // Records the request even for a label that is not open, where the erase does nothing. Erasing
  // ends any reference a test took from windows.at().
  void close_window(const std::string& label) override {
    closed.push_back(label);
    windows.erase(label);
  }
  void window_action(const std::string& label, app::WindowAction action) override { actions.emplace_back(label, action); }
  void focus_window(const std::string& label,
                    std::function<void(util::Expected<std::monostate, std::string>)> done) override {
    // Recorded before the error check, so focused lists attempts, including the failed ones.
    focused.push_back(label);
    if (focus_error) return done(util::unexpected(*focus_error));
    done(std::monostate{});
  }
  void set_window_title(const std::string&, const std::string&) override {}
  void window_geometry(const std::string& label, std::function<void(std::optional<app::WindowGeometry>)> done) override {
    auto it = geometries.find(label);
    done(it == geometries.end() ? std::nullopt : std::optional(it->second));
  }
  void window_labels(std::function<void(std::vector<std::string>)> done) override {
    std::vector<std::string> labels;
    // Labels come out in the map's sorted order, not in the order of opening.
    for (const auto& [label, _] : windows) labels.push_back(label);
    done(labels);
  }
  void show_message(app::MessageDialog dialog, std::function<void(bool)> answered) override {
    dialogs.push_back(std::move(dialog));
    if (!drop_dialog_callbacks) pending_answers.push_back(std::move(answered));
  }
  void show_withdrawable_message(app::MessageDialog dialog, std::string key,
                                 std::function<void(bool)> answered) override {
    // The key is noted and the dialog then takes the ordinary path, so it also appears in dialogs
    // and waits in the same queue.
    dialog_keys.push_back(std::move(key));
    show_message(std::move(dialog), std::move(answered));
  }
  // Only records the key; the dialog's callback stays queued.
  void withdraw_message(const std::string& key) override { withdrawn_keys.push_back(key); }
  void pick_file(app::FileDialog dialog, std::function<void(std::optional<std::string>)> answered) override {
    file_dialogs.push_back(std::move(dialog));
    answered(picked_file);
  }
  // Behaves as a cancelled picker and records nothing.
  void pick_save_path(app::FileDialog, std::function<void(std::optional<std::string>)> answered) override {
    answered(std::nullopt);
  }
  void open_url(const std::string& url, std::function<void(util::Expected<bool, std::string>)> done) override {
    opened_urls.push_back(url);
    if (url_error) {
      done(util::unexpected(*url_error));
    } else {
      done(true);
    }
  }
  void set_appearance(app::Appearance appearance) override { appearances.push_back(appearance); }
  void title_bar_double_click_action(std::function<void(std::optional<std::string>)> done) override {
    done(double_click_setting);
  }
  void quit() override {}
  void restart() override {}

  // Answers the oldest open dialog. At least one must be pending, since front() on an empty deque
  // is undefined. The callback leaves the queue before it runs, so it may itself show another
  // dialog.
  void answer_dialog(bool ok) {
    auto answer = std::move(pending_answers.front());
    pending_answers.pop_front();
    answer(ok);
  }
};

// A folder of its own for one test, removed afterwards.
struct TempFolder {
  std::filesystem::path path;
  TempFolder() {
    // Two random draws in the name keep tests that run side by side out of each other's folders.
    path = std::filesystem::temp_directory_path() /
           ("orvelle-commands-" + std::to_string(std::random_device{}()) + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    // The overload with an error code does not report failure by throwing, which from a destructor
    // would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// An application handle over a fake desktop, a real event bus and an
// io_context that the test runs to completion.
struct FakeApp {
  // The handle stores the addresses of the context, the desktop and the bus, and the executor of
  // io, so those members must stay declared before it.
  boost::asio::io_context io;
  FakeDesktop desktop;
  events::EventBus bus;
  app::AppContext context = app::build_app_context();
  app::AppHandle handle{&context, &desktop, &bus, io.get_executor(), {}};
  std::vector<events::Delivery> delivered;

  // Runs every ready handler; tasks waiting on the desktop stay suspended.
  void drain() {
    // Once poll() runs out of work the io_context counts as stopped, and later polls would return
    // 0 at once without this.
    io.restart();
    while (io.poll() > 0) {
    }
  }

  FakeApp() {
    // The sink captures this object, so deliveries from the bus collect here in the order they are
    // sent.
    bus.set_sink([this](events::Delivery delivery) { delivered.push_back(std::move(delivery)); });
  }
};

// Runs one command from the window `label` to its answer.
inline commands::CommandReply run_command(FakeApp& app, std::string name, commands::Json args = commands::Json::object(),
                                          std::string label = "Welcome") {
  std::optional<commands::CommandReply> answer;
  commands::CommandRequest req{std::move(name), std::move(args), std::move(label)};
  commands::Resolver resolve = [&answer](commands::CommandReply reply) { answer = std::move(reply); };
  if (!commands::dispatch_command(app.handle, req, resolve)) return commands::CommandReply::failure("no such command");
  app.drain();
  // An empty answer means the command is still suspended after the drain, for example on a dialog
  // nobody answered.
  return answer.value_or(commands::CommandReply::failure("no answer"));
}

}  // namespace test_support
