/*
 * Reads and changes the OSC state held by the calling window's document actor, and sends single
 * OSC messages. Most commands go through ask_document, which finds the actor, asks it one message
 * and turns the reply into JSON. set_osc_network_settings and send_osc_command talk to the actor
 * themselves, because their work takes several steps. Record arguments are vetted by the two check
 * functions and then read with field, which relies on that check having passed. Listing the
 * network interfaces needs no document.
 */
#include "commands/osc_commands.hpp"

#include <chrono>

#include <boost/asio/ip/address_v4.hpp>
#include <fmt/format.h>

#include "commands/document_road.hpp"
#include "osc/network_interfaces.hpp"
#include "osc/osc_send.hpp"
#include "osc/send_string.hpp"
#include "runtime/actor_error.hpp"
#include "runtime/timer.hpp"

namespace commands {
namespace {

using document_state::DocumentActorRef;
using T = ArgType;

// The order is part of the contract: a record sent as an array is matched by position, and
// send_osc_command reads the fields by index, 0 for the ip, 1 for the port and 2 for the message
// text. Reordering them changes both.
constexpr std::array kSendOscFields{required_arg("ip", T::Text), required_arg("port", T::U16),
                                    required_arg("oscString", T::Text)};

// Returns the reason for the first bad entry, or empty text when the list is good. An empty list
// passes, so set_osc_network_settings has to refuse it itself.
std::string check_ipv4_list(const Json& value) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  for (const auto& address : value) {
    // A spec with an empty key borrows the argument check for a bare list entry, which has no
    // field name.
    if (auto reason = type_mismatch(required_arg("", T::Ipv4), address); !reason.empty()) return reason;
  }
  return {};
}

std::string check_text_list(const Json& value) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  for (const auto& text : value) {
    if (!text.is_string()) return invalid_type(text, "a string");
  }
  return {};
}

// set_osc_network_settings reads index 1, so "ipv4Addrs" must stay second.
constexpr std::array kInterfaceFields{required_arg("name", T::Text), record_arg("ipv4Addrs", check_ipv4_list),
                                      record_arg("ipv6Addrs", check_text_list)};

// A record read as an object with these fields, or as an array of them in order.
std::string check_fields(const Json& value, std::span<const ArgSpec> fields, std::string_view record) {
  // The array form must have exactly as many elements as there are fields. Two elements for the
  // three send fields give "invalid length 2, expected struct SendOscCommandArguments with 3
  // elements".
  if (value.is_array()) {
    if (value.size() != fields.size())
      return fmt::format("invalid length {}, expected struct {} with {} elements", value.size(), record, fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (auto reason = type_mismatch(fields[i], value[i]); !reason.empty()) return reason;
    }
    return {};
  }
  if (!value.is_object()) return invalid_type(value, fmt::format("struct {}", record));
  // Keys of the object that match no field are ignored, and the fields are checked in their
  // declared order, so the first one missing or mistyped decides the text.
  for (const auto& field : fields) {
    const auto it = value.find(std::string(field.key));
    if (it == value.end()) return fmt::format("missing field `{}`", field.key);
    if (auto reason = type_mismatch(field, *it); !reason.empty()) return reason;
  }
  return {};
}

// A checked record's field, whichever of its two forms it came in.
const Json& field(const Json& record, std::span<const ArgSpec> fields, std::size_t index) {
  if (record.is_array()) return record[index];
  return record.at(std::string(fields[index].key));
}

// The calling window's document actor; the lookup's text when there is none.
boost::asio::awaitable<util::Expected<DocumentActorRef, std::string>> get_osc_actor_addr(const CommandCall& call) {
  auto actor = co_await document_of_window(call);
  if (!actor) co_return util::unexpected(actor.error().text());
  co_return std::move(*actor);
}

// Asks the calling window's document one message and answers what `answer`
// makes of the reply.
template <class Message, class Answer>
boost::asio::awaitable<CommandResult> ask_document(CommandCall& call, Message message, Answer answer) {
  // Two failures are told apart by their text: no document for this window, and an actor that
  // could not be asked. `answer` runs only when a reply arrived, so it need not handle either.
  auto actor = co_await get_osc_actor_addr(call);
  if (!actor) co_return command_failure(std::move(actor.error()));
  auto reply = co_await actor->ask(std::move(message));
  if (!reply) co_return command_failure(std::string(runtime::text(reply.error())));
  co_return answer(std::move(*reply));
}

// For messages whose reply holds nothing the page is given. A failed ask is still reported, since
// ask_document handles it before calling this.
const auto null_answer = [](auto&&) -> CommandResult { return Json(nullptr); };

// How long a restart waits for the old server to report that it stopped.
constexpr auto kStopPollInterval = std::chrono::milliseconds(100);
// 30 polls with 100 ms after each make about 3 seconds of sleeping at most, plus the time the asks
// take.
constexpr int kStopPolls = 30;

}  // namespace

std::string check_send_osc_arguments(const Json& value) {
  return check_fields(value, kSendOscFields, "SendOscCommandArguments");
}

std::string check_network_interface(const Json& value) {
  return check_fields(value, kInterfaceFields, "NetworkInterfaceInfo");
}

boost::asio::awaitable<CommandResult> get_server_status(CommandCall call) {
  // Answers whether the server is listening at this moment, while get_osc_server_enabled answers
  // the state the document holds for it.
  co_return co_await ask_document(call, document_state::GetOscServerActiveStatus{},
                                  [](const osc::OscServerActiveStatus& status) -> CommandResult {
                                    return Json(status.is_listening());
                                  });
}

boost::asio::awaitable<CommandResult> get_osc_server_enabled(CommandCall call) {
  co_return co_await ask_document(call, document_state::GetOscServerEnabled{},
                                  [](document_state::OscServerActiveStateReply state) -> CommandResult {
                                    return Json(state == file_struct::OscServerActiveState::Enabled);
                                  });
}

boost::asio::awaitable<CommandResult> set_osc_server_enabled(CommandCall call) {
  const std::string enabled = call.args.text("enabled");
  // Ignores the actor's reply and answers the argument. The reference is good because `enabled`
  // lives in this coroutine, which waits for ask_document to finish.
  auto echo = [&enabled](auto&&) -> CommandResult { return Json(enabled); };
  if (enabled == "enabled") co_return co_await ask_document(call, document_state::StartOscServerThread{}, echo);
  // Any value other than "enabled" ends up here and stops the server.
  co_return co_await ask_document(call, document_state::TerminateOscServer{}, echo);
}

boost::asio::awaitable<CommandResult> get_osc_network_settings(CommandCall call) {
  co_return co_await ask_document(call, document_state::GetBackendData{},
                                  [](const document_state::BackendDataReply& data) -> CommandResult {
                                    return Json(data.networking.osc_server_socket.to_string());
                                  });
}

boost::asio::awaitable<CommandResult> set_osc_network_settings(CommandCall call) {
  const std::uint16_t port = call.args.u16("port");
  const Json& addresses = field(call.args.json("interface"), kInterfaceFields, 1);
  // Checked before the actor is looked up, because front() below needs at least one entry.
  if (addresses.empty()) co_return command_failure("The chosen network interface has no IPv4 address");
  auto actor = co_await get_osc_actor_addr(call);
  if (!actor) co_return command_failure(std::move(actor.error()));

  // Only the interface's first IPv4 address is used; further ones in the list are ignored.
  document_state::SetBackendDataOscNetworkSettings settings{addresses.front().get<std::string>(), port};
  auto stored = co_await actor->ask(std::move(settings));
  if (!stored) co_return command_failure(std::string(runtime::text(stored.error())));
  using Result = document_state::SetBackendDataOscNetworkSettingsResult;
  // Only Updated goes on to the restart. Unchanged answers at once, so choosing the same settings
  // again does not interrupt a running server.
  switch (*stored) {
    case Result::Unchanged: co_return Json(nullptr);
    case Result::InvalidAddress: co_return command_failure("Invalid IP address");
    case Result::PortZero:
      co_return command_failure("Port 0 cannot be used for the OSC server; choose a port from 1 to 65535");
    case Result::Updated: break;
  }

  // Restart on the new address: stop, wait (bounded) until the old server
  // has stopped listening, start.
  auto terminated = co_await actor->ask(document_state::TerminateOscServer{});
  // The settings are already stored by now, so a failure from here on leaves them changed although
  // the command fails.
  if (!terminated) co_return command_failure(std::string(runtime::text(terminated.error())));
  for (int poll = 0; poll < kStopPolls; ++poll) {
    auto status = co_await actor->ask(document_state::GetOscServerActiveStatus{});
    if (!status) co_return command_failure(std::string(runtime::text(status.error())));
    // A server that was not listening ends the wait at the first poll, without any sleep.
    if (!status->is_listening()) break;
    co_await runtime::sleep_for(kStopPollInterval);
  }
  // Sent even when the last poll still found the old server listening: the wait is bounded and
  // does not decide whether to start.
  auto started = co_await actor->ask(document_state::StartOscServerThread{});
  if (!started) co_return command_failure(std::string(runtime::text(started.error())));
  co_return Json(nullptr);
}

boost::asio::awaitable<CommandResult> get_osc_message_log_command(CommandCall call) {
  co_return co_await ask_document(call, document_state::GetOscMessageLog{},
                                  [](Json log) -> CommandResult { return log; });
}

boost::asio::awaitable<CommandResult> clear_osc_message_log_command(CommandCall call) {
  co_return co_await ask_document(call, document_state::ClearOscMessageLog{}, null_answer);
}

boost::asio::awaitable<CommandResult> get_osc_send_log_command(CommandCall call) {
  co_return co_await ask_document(call, document_state::GetOscSendLog{}, [](Json log) -> CommandResult { return log; });
}

boost::asio::awaitable<CommandResult> clear_osc_send_log_command(CommandCall call) {
  co_return co_await ask_document(call, document_state::ClearOscSendLog{}, null_answer);
}

// Every outcome here, good or bad, is answered as plain text: "success" or the reason. A caller
// must therefore look at the text, since a bad message, a bad address or a failed send is not a
// command failure.
boost::asio::awaitable<CommandResult> send_osc_command(CommandCall call) {
  const Json& args = call.args.json("args");
  // The message is parsed before the address, so when both are bad the page gets the message's
  // error.
  auto message = osc::parse_osc_arguments(field(args, kSendOscFields, 2).get<std::string>());
  if (!message) co_return Json(std::move(message.error()));
  boost::system::error_code error;
  const auto ip = boost::asio::ip::make_address_v4(field(args, kSendOscFields, 0).get<std::string>(), error);
  if (error) co_return Json("Could not parse IP Address");
  const osc::Endpoint destination(ip, field(args, kSendOscFields, 1).get<std::uint16_t>());

  auto sent = osc::send_osc_message_to(destination, *message);
  const std::string answer = sent ? "success" : std::string(osc::text(sent.error()));
  // Logged after the datagram left; an unknown document leaves it unlogged.
  auto actor = co_await get_osc_actor_addr(call);
  // Failed sends are recorded too, with the same text the page gets. The message is moved into the
  // record, so this must come after the send. The result of tell is dropped, because the answer
  // concerns the send and not its logging.
  if (actor) {
    document_state::RecordOscSend record{std::move(*message), destination,
                                         sent ? osc::OscMessageStatus::success() : osc::OscMessageStatus::failed(answer)};
    (void)co_await actor->tell(std::move(record));
  }
  co_return Json(answer);
}

boost::asio::awaitable<CommandResult> get_available_hosting_interfaces(CommandCall) {
  Json list = Json::array();
  for (const auto& info : osc::get_network_interfaces()) list.push_back(osc::to_json(info));
  co_return list;
}

}  // namespace commands
