// The document's OSC server: switching it on and off, restoring it when the
// show opens, its listen settings, the reports of its task, the packets it
// hands over, and the message logs.
#include <chrono>

#include <boost/asio/ip/address_v4.hpp>
#include <fmt/format.h>

#include "dialogues/popup_messages.hpp"
#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "runtime/spawn.hpp"
#include "runtime/timer.hpp"
#include "state/document/instance_actor.hpp"
#include "window_labels/window_labels.hpp"

namespace document_state {
namespace {

const logging::Target log_target("orvelle::state::document::osc");

// How long a new server waits for the socket of the one it replaces.
constexpr auto kPreviousSocketCloseLimit = std::chrono::seconds(2);

boost::asio::ip::address_v4 listen_address(const file_struct::BackendData& data) {
  return boost::asio::ip::address_v4(data.networking.osc_server_socket.address);
}

bool is_enabled(const file_struct::BackendData& data) {
  return data.networking.osc_server_state == file_struct::OscServerActiveState::Enabled;
}

// Whether the show took the packets, once it has answered.
runtime::Task<bool> answered(runtime::Answer<runtime::Unit> answer) {
  auto handled = co_await answer.wait();
  co_return handled.has_value();
}

}  // namespace

void DocumentInstanceActor::on_start(runtime::WeakActorRef<DocumentInstanceActor> self) {
  self_ = std::move(self);
  // A log held back while messages keep coming goes out through a message
  // to this actor, which owns it.
  osc_.logs.set_scheduler([self = self_, executor = context_.app.executor](std::chrono::steady_clock::duration delay) {
    runtime::spawn(
        executor,
        [self, delay]() -> runtime::Task<void> {
          co_await runtime::sleep_for(delay);
          if (auto actor = self.lock()) (void)co_await actor->tell(PublishOscLogs{});
        },
        "osc log update");
  });
}

runtime::Task<void> DocumentInstanceActor::handle(RestoreSavedOscServerState) {
  if (!is_enabled(backend_data_)) co_return;
  // A show from elsewhere must not open a listener on the network unasked.
  if (!listen_address(backend_data_).is_loopback()) {
    ask_before_listening_beyond_this_computer();
    co_return;
  }
  co_await start_osc_server_thread();
}

void DocumentInstanceActor::ask_before_listening_beyond_this_computer() {
  app::MessageDialog dialog{
      "Start the OSC Server?",
      fmt::format("This show was saved with its OSC server on, listening on {}, where other computers on the "
                  "network can control the show. Start the OSC server now?",
                  backend_data_.networking.osc_server_socket.to_string()),
      app::DialogKind::Warning,
      "Start OSC Server",
      "Not Now",
      script_label()};
  // The answer comes later; the show opens meanwhile. Declining leaves the
  // stored setting as it is and the server off.
  context_.app.desktop->show_message(std::move(dialog), [self = self_, executor = context_.app.executor](bool start) {
    if (!start) return;
    runtime::spawn(
        executor,
        [self]() -> runtime::Task<void> {
          auto actor = self.lock();
          if (actor) (void)co_await actor->ask(ConfirmRestoredOscServer{});
        },
        "osc server confirmed");
  });
}

runtime::Task<void> DocumentInstanceActor::handle(ConfirmRestoredOscServer) {
  // Switched off while the question was open: it stays off.
  if (is_enabled(backend_data_)) co_await start_osc_server_thread();
}

runtime::Task<void> DocumentInstanceActor::handle(StartOscServerThread) { co_await start_osc_server_thread(); }

runtime::Task<void> DocumentInstanceActor::start_osc_server_thread() {
  // A running server, and one that failed to bind, stay as they are.
  if (osc_.server) co_return;
  if (!is_enabled(backend_data_)) {
    backend_data_.networking.osc_server_state = file_struct::OscServerActiveState::Enabled;
    co_await set_saved_status(false);
  }
  if (osc_.closing) {
    auto closing = std::move(*osc_.closing);
    osc_.closing.reset();
    const bool closed = co_await closing.wait(kPreviousSocketCloseLimit);
    if (!closed) log_target.warn("The previous OSC server of document {} has not closed its socket yet", document_number_);
  }
  start_osc_server();
}

void DocumentInstanceActor::start_osc_server() {
  const std::uint64_t generation = ++osc_.generation;
  osc::ServerSettings settings;
  settings.address = listen_address(backend_data_);
  settings.port = backend_data_.networking.osc_server_socket.port;
  osc::ServerOwner owner;
  owner.deliver = [self = self_](std::vector<osc::InboundPacket> packets) -> runtime::Task<bool> {
    auto actor = self.lock();
    if (!actor) co_return false;
    // A lone packet in a batch reaches an idle show on the forwarder's
    // thread; several mean traffic, and the server goes on reading (and
    // sharing the queue out fairly) on its own thread while the show works.
    const auto completion = packets.size() == 1 ? runtime::Completion::HandOver : runtime::Completion::Post;
    HandleOscPackets message{std::move(packets)};
    auto handled = co_await actor->ask(std::move(message), completion);
    co_return handled.has_value();
  };
  // An idle show handles a packet that came alone on the thread that read
  // it, reply included; a busy one leaves it to the queue.
  owner.take_alone = [self = self_](osc::InboundPacket& packet) -> std::optional<osc::TakenAlone> {
    auto actor = self.lock();
    if (!actor) return osc::TakenAlone(false);
    HandleOscPackets message;
    message.packets.push_back(std::move(packet));
    auto asked = actor->ask_if_idle(message);
    if (!asked) {
      packet = std::move(message.packets.front());
      return std::nullopt;
    }
    if (auto answer = asked->ready()) return osc::TakenAlone(answer->has_value());
    return osc::TakenAlone(answered(std::move(*asked)));
  };
  owner.report_status = [self = self_, generation](osc::OscServerActiveStatus status) -> runtime::Task<void> {
    auto actor = self.lock();
    if (!actor) co_return;
    SetOscServerActiveStatus message{std::move(status), generation};
    (void)co_await actor->ask(std::move(message));
  };
  // On the runtime's socket thread: a lone request's read, the show's turn
  // and its reply run there, without waking a scheduler thread.
  osc_.server = osc::OscServer::start(app::socket_thread(context_.app), std::move(settings), std::move(owner));
}

runtime::Task<void> DocumentInstanceActor::handle(TerminateOscServer) {
  if (osc_.server) {
    osc_.closing = osc_.server->closed();
    osc_.server.reset();
  }
  backend_data_.networking.osc_server_state = file_struct::OscServerActiveState::Disabled;
  co_await set_saved_status(false);
}

void DocumentInstanceActor::handle(SetOscServerActiveStatus message) {
  if (message.server != osc_.generation) return;  // a server that has been replaced
  osc_.status = std::move(message.status);
  if (osc_.status.kind == osc::OscServerActiveStatus::Kind::BindFailed) {
    dialogues::emit_failure_message_to_document(context_.app, document_number_, osc::bind_failure_message(osc_.status));
    return;
  }
  (void)events::emit_event_to_document(*context_.app.events, document_number_, events::AppEvent::ServerStatusUpdate,
                                       events::Json(osc_.status.is_listening()));
}

runtime::Task<SetBackendDataOscNetworkSettingsResult> DocumentInstanceActor::handle(
    SetBackendDataOscNetworkSettings message) {
  using Result = SetBackendDataOscNetworkSettingsResult;
  auto& stored = backend_data_.networking.osc_server_socket;
  if (message.ip == listen_address(backend_data_).to_string() && message.port == stored.port) co_return Result::Unchanged;
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address_v4(message.ip, error);
  if (error) {
    log_target.warn("Invalid IP address '{}': {}", message.ip, error.message());
    co_return Result::InvalidAddress;
  }
  if (message.port == 0) co_return Result::PortZero;
  stored.address = address.to_bytes();
  stored.port = message.port;
  co_await set_saved_status(false);
  co_return Result::Updated;
}

runtime::Task<void> DocumentInstanceActor::handle(HandleOscPackets message) {
  // Named: g++ 12 destroys a temporary of a co_await expression twice.
  const osc::RouteSteps steps = osc_route_steps();
  co_await osc::handle_osc_packets(std::move(message.packets), steps, osc_.logs);
}

osc::RouteSteps DocumentInstanceActor::osc_route_steps() {
  osc::RouteSteps steps;
  steps.native_api = [this](const osc::Message& message, const osc::Endpoint& sender) {
    return handle_native_osc_api(message, sender);
  };
  steps.ui_behavior = [this](const osc::Message& message) { return ui_behavior_for_osc_message(message); };
  steps.dispatch_ui_behavior = [this](const osc::Json& behaviour) -> std::optional<std::string> {
    auto sent = context_.app.events->emit(std::string(events::kOscUiBehavior), events::EventTarget::window(ui_behavior_window()),
                                          behaviour);
    if (!sent) return sent.error().text();
    return std::nullopt;
  };
  steps.send_error = [this](const osc::Endpoint& sender, const std::string& error) {
    (void)send_outgoing_osc_message(sender, osc::Message{std::string(osc::kErrorAddress), {error}});
  };
  return steps;
}

// The script window carries out control behaviours; without one listening
// (no such window, or its page not loaded yet) they go to the single main
// window of a one-window build, which stands for document 1.
std::string DocumentInstanceActor::ui_behavior_window() const {
  const std::string script = script_label();
  if (context_.app.events->reaches(std::string(events::kOscUiBehavior), events::EventTarget::window(script), script)) return script;
  return std::string(window_labels::to_string(window_labels::GlobalWindowLabels::MobileMain));
}

util::Expected<std::monostate, osc::SendOscMessageError> DocumentInstanceActor::send_outgoing_osc_message(
    const osc::Endpoint& destination, const osc::Message& message) {
  auto sent = osc::send_osc_message_to(destination, message);
  osc_.logs.record_sent({message, destination, osc::WallClock::now(),
                         sent ? osc::OscMessageStatus::success()
                              : osc::OscMessageStatus::failed(std::string(osc::text(sent.error())))});
  return sent;
}

void DocumentInstanceActor::handle(RecordOscSend message) {
  osc_.logs.record_sent({std::move(message.message), message.destination, osc::WallClock::now(), std::move(message.status)});
}

}  // namespace document_state
