#pragma once
// A real document actor on a test io_context, with fake desktop windows and
// a real event bus whose deliveries the test reads.
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "app/app_handle.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "state/document/instance_actor.hpp"
#include "util/base64.hpp"

namespace document_test {

using namespace document_state;
using Json = nlohmann::ordered_json;

struct FakeWindow {
  app::WindowOptions options;
  std::string title;
  std::optional<app::WindowGeometry> geometry = app::WindowGeometry{{0, 0}, {800, 600}, 1.0};
};

// Windows by label; dialogs answered from queues the test fills (a message
// dialog without a queued answer is left open, as a user who has not yet
// clicked; a save dialog without one is cancelled).
struct FakeDesktop final : app::Desktop {
  std::map<std::string, FakeWindow> windows;
  std::vector<std::string> closed;
  std::vector<std::pair<std::string, app::WindowAction>> actions;
  std::vector<app::MessageDialog> dialogs;
  std::deque<bool> dialog_answers;
  std::vector<std::function<void(bool)>> unanswered;
  std::vector<app::FileDialog> save_dialogs;
  std::deque<std::optional<std::string>> save_answers;
  std::optional<std::string> build_error;
  bool pick_save_path_hold = false;  // the user has not yet chosen
  std::function<void(std::optional<std::string>)> held_save_answer;

  void release_save_dialog() {
    std::optional<std::string> answer;
    if (!save_answers.empty()) {
      answer = save_answers.front();
      save_answers.pop_front();
    }
    auto answered = std::move(held_save_answer);
    answered(answer);
  }

  void open_window(app::WindowOptions options, std::function<void(app::OpenResult)> done) override {
    if (windows.count(options.label)) {
      done(app::OpenOutcome::Focused);
      return;
    }
    if (build_error) {
      done(util::unexpected(*build_error));
      return;
    }
    FakeWindow window;
    window.title = options.title;
    auto label = options.label;
    window.options = std::move(options);
    windows.emplace(label, std::move(window));
    done(app::OpenOutcome::Built);
  }
  void close_window(const std::string& label) override {
    closed.push_back(label);
    windows.erase(label);
  }
  void window_action(const std::string& label, app::WindowAction action) override { actions.emplace_back(label, action); }
  void set_window_title(const std::string& label, const std::string& title) override {
    if (auto it = windows.find(label); it != windows.end()) it->second.title = title;
  }
  void window_geometry(const std::string& label, std::function<void(std::optional<app::WindowGeometry>)> done) override {
    auto it = windows.find(label);
    done(it == windows.end() ? std::nullopt : it->second.geometry);
  }
  void window_labels(std::function<void(std::vector<std::string>)> done) override {
    std::vector<std::string> labels;
    for (const auto& [label, _] : windows) labels.push_back(label);
    done(labels);
  }
  void show_message(app::MessageDialog dialog, std::function<void(bool)> answered) override {
    dialogs.push_back(std::move(dialog));
    if (dialog_answers.empty()) {
      unanswered.push_back(std::move(answered));
      return;
    }
    const bool answer = dialog_answers.front();
    dialog_answers.pop_front();
    answered(answer);
  }
  std::deque<std::optional<std::string>> pick_answers;  // none queued: cancelled
  std::vector<app::FileDialog> pick_dialogs;
  void pick_file(app::FileDialog dialog, std::function<void(std::optional<std::string>)> answered) override {
    pick_dialogs.push_back(std::move(dialog));
    std::optional<std::string> answer;
    if (!pick_answers.empty()) {
      answer = pick_answers.front();
      pick_answers.pop_front();
    }
    answered(answer);
  }
  void pick_save_path(app::FileDialog dialog, std::function<void(std::optional<std::string>)> answered) override {
    save_dialogs.push_back(std::move(dialog));
    if (pick_save_path_hold) {
      held_save_answer = std::move(answered);
      return;
    }
    std::optional<std::string> answer;
    if (!save_answers.empty()) {
      answer = save_answers.front();
      save_answers.pop_front();
    }
    answered(answer);
  }
  void open_url(const std::string&, std::function<void(util::Expected<bool, std::string>)> done) override { done(true); }
  void set_appearance(app::Appearance) override {}
  void title_bar_double_click_action(std::function<void(std::optional<std::string>)> done) override {
    done(std::nullopt);
  }
  void quit() override {}
  void restart() override {}

  std::vector<std::string> dialog_titles() const {
    std::vector<std::string> titles;
    for (const auto& d : dialogs) titles.push_back(d.title);
    return titles;
  }
};

// Runs everything that is ready, including work that comes back from the
// blocking pool, until nothing more comes.
inline void settle_io(boost::asio::io_context& io) {
  for (int idle = 0; idle < 3;) {
    io.restart();
    if (io.poll() > 0) {
      idle = 0;
    } else {
      idle += io.run_one_for(std::chrono::milliseconds(2)) > 0 ? 0 : 1;
    }
  }
}

// Runs the io_context until `done` holds or the time is up.
template <class Done>
void drive_io(boost::asio::io_context& io, Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    io.restart();
    if (io.poll() == 0) io.run_one_for(std::chrono::milliseconds(5));
  }
}

// One page's view of the events: the webview's listeners as a document page
// registers them (the update stream for any target, the rest for its label).
struct Delivered {
  std::string webview;
  std::string event;
  Json payload;
};

class World {
 public:
  World() {
    bus_.set_sink([this](events::Delivery delivery) {
      delivered.push_back({delivery.webview, delivery.event, Json::parse(delivery.payload_json)});
    });
    context_.support_email = "support@example.invalid";
    context_.package.version_text = "9.8.7";
    app_ = app::AppHandle{&context_, &desktop, &bus_, io.get_executor(), {}};
  }

  ~World() {
    for (auto& [number, actor] : registry) actor.stop();
    settle();
  }

  // Registers the listeners a page of window `label` would register.
  void page(const std::string& label, std::int32_t document) {
    (void)bus_.listen(label, events::crdt_update_event(document), 1, std::nullopt);
    for (auto event : {events::AppEvent::WindowTitleChange, events::AppEvent::SaveSuccess,
                       events::AppEvent::FailureMessage}) {
      (void)bus_.listen(label, std::string(events::as_ref(event)), 2 + static_cast<uint32_t>(event), label);
    }
  }

  DocumentContext context() {
    DocumentContext c;
    c.app = app_;
    c.app.menus = menus;
    // File work runs on the test's own thread, so that nothing is left
    // running when the io_context has nothing ready.
    c.blocking = io.get_executor();
    c.script_pdf_places = pdf_places;
    c.find_document = [this](std::int32_t number) -> runtime::Task<util::Expected<DocumentActorRef, std::string>> {
      auto it = registry.find(number);
      if (it == registry.end()) co_return util::unexpected("No document instance found for ID " + std::to_string(number));
      co_return it->second;
    };
    c.persistent_username = [this] { return username; };
    c.add_recent_file = [this](std::string path) { recent_added.push_back(std::move(path)); };
    c.finalize_close = [this](std::int32_t number) -> runtime::Task<util::Expected<std::monostate, std::string>> {
      finalized.push_back(number);
      co_return std::monostate{};
    };
    c.now = [this] { return now; };
    // Collaboration stays on loopback and unannounced.
    c.collaboration_listen_address = "127.0.0.1";
    c.announce_collaboration = false;
    return c;
  }

  // Builds a document and registers it under `number` (the document's pages
  // listen for its events).
  util::Expected<DocumentActorRef, NewDocumentInstanceActorError> open(DocumentParts parts) {
    const auto number = parts.document_number;
    auto built = run(DocumentInstanceActor::initialize_from_parts(context(), std::move(parts)));
    if (!built) return util::unexpected(std::move(built.error()));
    auto actor = runtime::spawn_actor(io.get_executor(), std::move(**built));
    registry.emplace(number, actor);
    page(script_label(number), number);
    return actor;
  }

  static std::string script_label(std::int32_t number) { return "Document:" + std::to_string(number) + "-Pdf"; }
  static std::string label(std::int32_t number, const char* kind) {
    return "Document:" + std::to_string(number) + "-" + kind;
  }

  // A listener of window `label` for `event` sent to that window.
  void listen(const std::string& label, events::AppEvent event) {
    (void)bus_.listen(label, std::string(events::as_ref(event)), 100 + static_cast<uint32_t>(event), label);
  }

  // Adds an auxiliary window of a document, as its opener would.
  void add_window(const std::string& label, std::int32_t document) {
    app::WindowOptions options;
    options.label = label;
    desktop.open_window(options, [](app::OpenResult) {});
    page(label, document);
  }

  template <class T>
  T run(runtime::Task<T> task, std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
    std::optional<T> result;
    std::exception_ptr failure;
    auto store = [](runtime::Task<T> inner, std::optional<T>& out) -> runtime::Task<void> {
      out.emplace(co_await std::move(inner));
    };
    boost::asio::co_spawn(io, store(std::move(task), result), [&](std::exception_ptr e) { failure = e; });
    drive([&] { return result.has_value() || failure; }, limit);
    if (failure) std::rethrow_exception(failure);
    if (!result) throw std::runtime_error("the task did not finish");
    return std::move(*result);
  }

  template <class M>
  auto ask(const DocumentActorRef& actor, M message) {
    auto answer = run(actor.ask(std::move(message)));
    EXPECT_TRUE(answer.has_value());
    return std::move(*answer);
  }
  template <class M>
  void tell(const DocumentActorRef& actor, M message) {
    EXPECT_TRUE(run(actor.tell(std::move(message))).has_value());
    settle();
  }

  void settle() { settle_io(io); }
  // Runs the io_context until `done` holds (network work included).
  template <class Done>
  bool drive_until(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    drive_io(io, done, limit);
    return done();
  }

  std::vector<Delivered> events_for(const std::string& webview, const std::string& event) const {
    std::vector<Delivered> out;
    for (const auto& d : delivered) {
      if (d.webview == webview && d.event == event) out.push_back(d);
    }
    return out;
  }

  boost::asio::io_context io;
  FakeDesktop desktop;
  std::map<std::int32_t, DocumentActorRef> registry;
  std::vector<Delivered> delivered;
  std::vector<std::string> recent_added;
  std::vector<std::int32_t> finalized;
  std::optional<std::string> username;
  app::MenuLayer* menus = nullptr;  // the windows' bars, when a test looks at them
  shw_file::ScriptPdfPlaces pdf_places;  // none: every PDF stays in memory
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);

 private:
  template <class Done>
  void drive(Done done, std::chrono::milliseconds quiet = std::chrono::milliseconds(2000)) {
    drive_io(io, done, quiet);
  }

  app::AppContext context_;
  events::EventBus bus_;
  app::AppHandle app_;
};

// Byte fields of event payloads reach pages as {"$bytes": base64}.
inline Bytes payload_bytes(const Json& value) {
  auto decoded = util::base64_decode(value.at("$bytes").get<std::string>());
  EXPECT_TRUE(decoded.has_value());
  return decoded ? *decoded : Bytes{};
}

// A show with one cue category list and a default user.
inline file_struct::ShowFile sample_show() { return file_struct::ShowFile{}; }

inline DocumentParts saved_show_parts(std::int32_t number, const std::filesystem::path& path,
                                      file_struct::ShowFile show = sample_show()) {
  DocumentParts parts;
  parts.document_number = number;
  parts.show = std::move(show);
  parts.pdf_bytes = {'%', 'P', 'D', 'F'};
  parts.file_path = path;
  parts.opened_file = FileReference{path};
  return parts;
}

inline DocumentParts new_show_parts(std::int32_t number, std::optional<std::filesystem::path> pdf = std::nullopt) {
  DocumentParts parts;
  parts.document_number = number;
  parts.pdf_bytes = {'%', 'P', 'D', 'F'};
  parts.source_pdf_path = std::move(pdf);
  return parts;
}

}  // namespace document_test
