/*
 * Wraps the asynchronous actors in calls that return plain values, so a test reads as
 * straight-line steps. The asks made here go through run and page commands through
 * dispatch_command; both then turn io in drive until the answer is stored. Whatever the bus emits
 * comes back through its sink into delivered, which events_for filters by webview and event. The
 * number that open returns is the key for document and close.
 */
#pragma once
// The real core around fake windows: the global state actor with the real
// document factory, documents built from real show files, and the command
// dispatcher the pages call. Everything runs on the test's io_context.
#include <filesystem>
#include <fstream>
#include <memory>

#include <boost/asio/detached.hpp>

#include "../state/fakes.hpp"
#include "commands/dispatcher.hpp"
#include "document_test_support.hpp"
#include "shw_file/write_shw_file.hpp"
#include "state/app_shell/managed_state.hpp"
#include "state/document/app_link.hpp"
#include "state/document/show_factory.hpp"
#include "state/global_state/global_state_actor.hpp"

namespace document_test {

namespace fs = std::filesystem;
using global_state::testing::FakeServices;

struct Reply {
  bool failed = false;
  std::string error;
  Json value;
};

class Core {
 public:
  // The body runs after all members exist, which matters because app takes the addresses of
  // context_ and bus_, both declared after it.
  Core() {
    bus_.set_sink([this](events::Delivery delivery) {
      delivered.push_back({delivery.webview, delivery.event, Json::parse(delivery.payload_json)});
    });
    context_.package.version_text = "9.8.7";
    settings_store = std::make_shared<settings::SettingsStore>(dir / "settings");
    app = app::AppHandle{&context_, &desktop, &bus_, io.get_executor(), {}, settings_store.get()};
    app.find_document = document_state::find_open_document_in(&managed_);
    auto documents = document_state::app_document_context(app, io.get_executor(), &managed_, nullptr, services,
                                                          dir / "cache");
    // Collaboration stays on loopback and unannounced.
    documents.collaboration_listen_address = "127.0.0.1";
    documents.announce_collaboration = false;
    // The two collaboration settings have to be made before this line, since documents is moved
    // into the factory here.
    auto factory = std::make_shared<ShowDocumentFactory>(std::move(documents), io.get_executor());
    global = runtime::spawn_actor(
        io.get_executor(), global_state::GlobalStateActor(global_state::GlobalStateDeps{
                               services, factory, settings_store, app_shell::AppExitPermit{}, io.get_executor()}));
    // The reference exists only once the actor is spawned; find_document was given the address of
    // managed_ earlier.
    managed_.register_global_state(*global);
  }

  ~Core() {
    // The actor stops and io runs while bus_, managed_ and context_ still exist; the folder goes
    // after that, so settling work still finds its files.
    if (global) global->stop();
    settle();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // Writes a current-schema show file with one cue and answers its path.
  fs::path write_show(const std::string& name, const std::string& cue_number = "1") {
    file_struct::ShwFile file;
    file_struct::CueState cue;
    cue.id = file_struct::CueId::from_literal("00000000-0000-4000-8000-000000000001");
    cue.cue_number = cue_number;
    cue.cue_category = file_struct::fixed_ids::sound;
    file.show_file.cues.push_back(cue);
    file.pdf_bytes = {'%', 'P', 'D', 'F'};
    const auto path = dir / name;
    EXPECT_TRUE(shw_file::write_shw_file(path, file, "9.8.7").has_value());
    return path;
  }

  // Works on a copy, so a save in a test leaves the fixture as it was; fs::copy_file throws if the
  // name is already taken in dir.
  fs::path copy_fixture(const std::string& fixture, const std::string& name) {
    const auto path = dir / name;
    fs::copy_file(fs::path(ORVELLE_SOURCE_DIR) / "tests/fixtures" / fixture, path);
    return path;
  }

  // The global actor's answer: the new document's number, or none.
  std::optional<std::int32_t> open(const global_state::FileReference& file, const std::string& from = "Welcome") {
    auto answer = run(global->ask(global_state::InitializeDocumentInstanceActor{from, file}));
    EXPECT_TRUE(answer.has_value());
    // There are two layers: the outer one says whether the ask was answered, the inner one whether
    // a document came of it. A refused file thus gives none without failing the test here.
    if (!answer || !*answer) return std::nullopt;
    const auto number = (*answer)->document_id;
    page(World::script_label(number), number);
    return number;
  }

  DocumentActorRef document(std::int32_t number) {
    auto found = run(document_state::find_document_in(&managed_)(number));
    EXPECT_TRUE(found.has_value()) << number;
    return *found;
  }

  void close(std::int32_t number) {
    EXPECT_TRUE(run(global->ask(global_state::FinalizeCloseDocumentInstance{number})).has_value());
  }

  // A page command from the window `label`, answered as the page sees it.
  Reply command(const std::string& name, Json args, const std::string& label) {
    commands::CommandRequest request{name, std::move(args), label};
    std::optional<commands::CommandReply> reply;
    commands::Resolver resolve = [&reply](commands::CommandReply r) { reply = std::move(r); };
    commands::dispatch_command(app, request, resolve, &managed_);
    drive([&] { return reply.has_value(); });
    EXPECT_TRUE(reply.has_value()) << name << " was not answered";
    if (!reply) return {true, "no answer", nullptr};
    // Raw bytes are wrapped as a binary Json value, so a test reads both kinds of answer from one
    // field.
    Json value = std::holds_alternative<Json>(reply->value) ? std::get<Json>(reply->value) : Json::binary(std::get<Bytes>(reply->value));
    return {reply->failed, reply->error, std::move(value)};
  }

  // Registers the listeners a page of window `label` would register.
  void page(const std::string& label, std::int32_t document) {
    (void)bus_.listen(label, events::crdt_update_event(document), 1, std::nullopt);
    // Handler ids are 2 plus the event's value here, 100 plus it in listen and from 1000 up in
    // listen_stream, so the ranges stay apart while the values are below 98.
    for (auto event : {events::AppEvent::WindowTitleChange, events::AppEvent::SaveSuccess,
                       events::AppEvent::FailureMessage, events::AppEvent::SuccessMessage}) {
      (void)bus_.listen(label, std::string(events::as_ref(event)), 2 + static_cast<uint32_t>(event), label);
    }
  }

  // A listener of window `label` for `event` sent to that window.
  void listen(const std::string& label, events::AppEvent event) {
    (void)bus_.listen(label, std::string(events::as_ref(event)), 100 + static_cast<uint32_t>(event), label);
  }

  // A listener of window `label` for a stream such as "osc_log_message".
  void listen_stream(const std::string& label, const std::string& event) {
    (void)bus_.listen(label, event, next_stream_handler_++, label);
  }

  void add_window(const std::string& label, std::int32_t document) {
    app::WindowOptions options;
    options.label = label;
    desktop.open_window(options, [](app::OpenResult) {});
    page(label, document);
  }

  std::vector<Delivered> events_for(const std::string& webview, const std::string& event) const {
    std::vector<Delivered> out;
    for (const auto& d : delivered)
      if (d.webview == webview && d.event == event) out.push_back(d);
    return out;
  }

  template <class T>
  T run(runtime::Task<T> task) {
    std::optional<T> result;
    // The task and the result slot are parameters, not captures: a coroutine keeps its parameters
    // in its own frame, while captures would stay in the lambda object.
    auto store = [](runtime::Task<T> inner, std::optional<T>& out) -> runtime::Task<void> {
      out.emplace(co_await std::move(inner));
    };
    boost::asio::co_spawn(io, store(std::move(task), result), boost::asio::detached);
    drive([&] { return result.has_value(); });
    // An exception in the task is dropped by detached, so it too ends here with an empty result
    // once drive gives up.
    if (!result) throw std::runtime_error("the task did not finish");
    return std::move(*result);
  }

  void settle() { settle_io(io); }
  app_shell::ManagedState* managed() { return &managed_; }

  const fs::path dir = [] {
    // mkdtemp writes over the six X's, so the pattern has to be a writable array; each Core gets a
    // folder of its own.
    char pattern[] = "/tmp/orvelle-core-XXXXXX";
    return fs::path(::mkdtemp(pattern));
  }();
  // Declared before app, global and the private members, so it is destroyed after them.
  boost::asio::io_context io;
  FakeDesktop desktop;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  std::shared_ptr<settings::SettingsStore> settings_store;
  app::AppHandle app;
  std::optional<global_state::GlobalStateRef> global;
  std::vector<Delivered> delivered;

 private:
  template <class Done>
  void drive(Done done) {
    drive_io(io, done, std::chrono::seconds(10));
  }

  app::AppContext context_;
  events::EventBus bus_;
  app_shell::ManagedState managed_;
  uint32_t next_stream_handler_ = 1000;
};

}  // namespace document_test
