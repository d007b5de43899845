// A show as the OSC benchmarks drive it: a real document actor on its own
// runtime with its OSC server listening on loopback, a desktop that opens
// nothing and answers every question "no", and an event bus the benchmark
// wires (its sink and listeners) before the document exists.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "menu_bar_and_events/event_bus.hpp"
#include "runtime/actor.hpp"
#include "runtime/runtime.hpp"
#include "state/document/instance_actor.hpp"

namespace osc_bench {

class QuietDesktop final : public app::Desktop {
 public:
  // `window`: the one window the desktop says is open.
  explicit QuietDesktop(std::string window) : window_(std::move(window)) {}

  void open_window(app::WindowOptions, std::function<void(app::OpenResult)> done) override { done(app::OpenOutcome::Built); }
  void close_window(const std::string&) override {}
  void window_action(const std::string&, app::WindowAction) override {}
  void set_window_title(const std::string&, const std::string&) override {}
  void window_geometry(const std::string&, std::function<void(std::optional<app::WindowGeometry>)> done) override {
    done(std::nullopt);
  }
  void window_labels(std::function<void(std::vector<std::string>)> done) override { done({window_}); }
  void show_message(app::MessageDialog, std::function<void(bool)> answered) override { answered(false); }
  void pick_file(app::FileDialog, std::function<void(std::optional<std::string>)> answered) override {
    answered(std::nullopt);
  }
  void pick_save_path(app::FileDialog, std::function<void(std::optional<std::string>)> answered) override {
    answered(std::nullopt);
  }
  void open_url(const std::string&, std::function<void(util::Expected<bool, std::string>)> done) override { done(false); }
  void set_appearance(app::Appearance) override {}
  void title_bar_double_click_action(std::function<void(std::optional<std::string>)> done) override {
    done(std::nullopt);
  }
  void quit() override {}
  void restart() override {}

 private:
  std::string window_;
};

template <class T>
runtime::Task<void> fulfil(runtime::Task<T> task, std::promise<T>* promise) {
  promise->set_value(co_await std::move(task));
}

// Runs a task on the runtime and waits for its result on this thread.
template <class T>
T run_on(runtime::Executor executor, runtime::Task<T> task) {
  std::promise<T> promise;
  auto result = promise.get_future();
  boost::asio::co_spawn(executor, fulfil(std::move(task), &promise), boost::asio::detached);
  return result.get();
}

// "00000000-0000-4000-8000-000000000042" for 42.
inline std::string cue_id(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

// A show of `count` lighting cues "LX-1" ... on pages of 40, each with a
// line of notes.
inline file_struct::ShowFile cue_show(int count) {
  file_struct::ShowFile show;
  for (int n = 1; n <= count; ++n) {
    file_struct::CueState cue;
    cue.id = file_struct::CueId::from_literal(cue_id(n));
    cue.cue_number = std::to_string(n);
    cue.cue_category = file_struct::fixed_ids::lighting;
    cue.cue_notes = "Notes of cue " + std::to_string(n);
    cue.cue_position = {100, 800 - static_cast<float>(n % 40) * 20, static_cast<std::uint32_t>(n / 40 + 1)};
    show.cues.push_back(cue);
  }
  return show;
}

class OscShow {
 public:
  // Asks the show's document actor; defined first, as the constructor uses it.
  template <class M>
  auto ask(M message) {
    return run_on(rt_.executor(), actor_->ask(std::move(message))).value();
  }

  // `wire` sets the bus's sink and listeners; `window` is the open window the desktop reports.
  // `file`: where saves go.
  OscShow(std::uint16_t port, file_struct::ShowFile show, std::string window,
          const std::function<void(events::EventBus&)>& wire, std::optional<std::filesystem::path> file = {})
      : port_(port), desktop_(std::move(window)) {
    wire(bus_);
    app_ = app::AppHandle{&context_, &desktop_, &bus_, rt_.executor(), {}};
    app_.sockets = rt_.socket_executor();
    document_state::DocumentParts parts;
    parts.document_number = 1;
    parts.show = std::move(show);
    parts.pdf_bytes = {'%', 'P', 'D', 'F'};
    parts.backend_data.networking.osc_server_socket.port = port;
    parts.file_path = std::move(file);
    document_state::DocumentContext context;
    context.app = app_;
    context.blocking = rt_.blocking_executor();
    auto built = run_on(rt_.executor(), document_state::DocumentInstanceActor::initialize_from_parts(context, parts));
    if (!built) throw std::runtime_error(built.error().text());
    actor_ = runtime::spawn_actor(rt_.executor(), std::move(**built));
    ask(document_state::StartOscServerThread{});
    for (int i = 0; i < 200 && !ask(document_state::GetOscServerActiveStatus{}).is_listening(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~OscShow() {
    actor_->stop();
    actor_.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rt_.shutdown();
  }
  OscShow(const OscShow&) = delete;
  OscShow& operator=(const OscShow&) = delete;

  std::uint16_t port() const { return port_; }
  runtime::Executor executor() { return rt_.executor(); }
  document_state::DocumentActorRef actor() const { return *actor_; }

 private:
  std::uint16_t port_;
  runtime::Runtime rt_{runtime::RuntimeOptions{4, 1}};
  app::AppContext context_;
  QuietDesktop desktop_;
  events::EventBus bus_;
  app::AppHandle app_;
  std::optional<document_state::DocumentActorRef> actor_;
};

}  // namespace osc_bench
