/*
 * Gives the OSC document tests a core with one saved show open in it, and a plain UDP socket to
 * talk to that show's server. OscCore settles on a port first, open_show writes it into the show
 * file, and the tests then send page commands through ask and poll with wait_until, because the
 * server starts, stops and logs some time after a command has returned. The event streams are
 * subscribed before the show is opened, so payloads also returns what was sent during opening.
 * Peer does not block, so its receive belongs inside such a polling loop.
 */
#pragma once
// A show with its OSC server inside the real core, and a UDP peer of the
// test on loopback that sends OSC and reads what comes back.
#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>

#include "../osc/osc_test_support.hpp"
#include "document_core_support.hpp"
#include "osc/osc_codec.hpp"
#include "shw_file/write_shw_file.hpp"

namespace document_test {

namespace ip = boost::asio::ip;
using osc::testing_support::command_output;
using osc::testing_support::free_udp_port;

inline constexpr const char* kScript = "Document:1-Pdf";
inline constexpr const char* kIncomingLog = "Document:1-OscLog";
inline constexpr const char* kOutgoingLog = "Document:1-OutgoingOscLog";

// A UDP peer of the test: sends OSC and reads what comes back.
class Peer {
 public:
  // Port 0 lets the system pick a free port, which port() then reports. Without the non-blocking
  // mode, receive would halt the thread that has to keep settling the core.
  Peer() : socket_(io_, ip::udp::endpoint(ip::address_v4::loopback(), 0)) { socket_.non_blocking(true); }
  std::uint16_t port() const { return socket_.local_endpoint().port(); }
  void send(const osc::Message& message, std::uint16_t to) {
    socket_.send_to(boost::asio::buffer(osc::encode_message(message).value()), {ip::address_v4::loopback(), to});
  }
  std::optional<osc::Message> receive() {
    std::vector<std::uint8_t> buffer(osc::kMaxDatagram);
    ip::udp::endpoint from;
    boost::system::error_code error;
    const auto n = socket_.receive_from(boost::asio::buffer(buffer), from, 0, error);
    // With nothing waiting, a non-blocking socket reports an error too, so an empty queue gives
    // nullopt and the caller simply polls again.
    if (error) return std::nullopt;
    auto packet = osc::decode_packet(std::span(buffer.data(), n));
    if (!packet) return std::nullopt;
    // Only a single message is expected here: std::get throws if the packet holds anything else.
    return std::get<osc::Message>(packet->content);
  }

 private:
  boost::asio::io_context io_;
  ip::udp::socket socket_;
};

struct OscCore : Core {
  // Known from construction on, so a test can occupy or probe the port before open_show.
  std::uint16_t port = free_udp_port();

  // A saved show whose OSC settings are `address`:`port` and `enabled`.
  std::int32_t open_show(bool enabled, std::string address = "127.0.0.1", file_struct::ShowFile show = {}) {
    file_struct::ShwFile file;
    file.show_file = std::move(show);
    file.pdf_bytes = {'%', 'P', 'D', 'F'};
    file.backend_data.networking.osc_server_socket = *file_struct::SocketAddressV4::parse(address + ":" + std::to_string(port));
    file.backend_data.networking.osc_server_state =
        enabled ? file_struct::OscServerActiveState::Enabled : file_struct::OscServerActiveState::Disabled;
    const auto path = dir / "Show.shw";
    EXPECT_TRUE(shw_file::write_shw_file(path, file, "9.8.7").has_value());
    for (const char* log : {kIncomingLog, kOutgoingLog}) {
      listen_stream(log, std::string(events::kOscLogMessage));
      listen_stream(log, std::string(events::kOscSendLogMessage));
    }
    listen(kScript, events::AppEvent::ServerStatusUpdate);
    const auto number = open(path);
    // The show must be the first document of its core, so call open_show once per core.
    EXPECT_EQ(number, 1);
    return 1;
  }

  Reply ask(const std::string& command, Json args = Json::object()) { return Core::command(command, std::move(args), kScript); }
  bool listening() { return ask("get_server_status").value == Json(true); }
  bool wait_until(std::function<bool()> done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // done runs again on each pass and may have side effects, such as storing a received message.
    // It is tested before the deadline, so a condition that already holds succeeds at once.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      settle();
    }
    return true;
  }
  Json log(const char* command = "get_osc_message_log_command") { return ask(command).value; }
  std::string title() { return desktop.windows[kScript].title; }
  std::vector<Json> payloads(const std::string& webview, const std::string& event) {
    std::vector<Json> out;
    for (const auto& d : events_for(webview, event)) out.push_back(d.payload);
    return out;
  }
  std::string oscsend(const std::string& rest) {
    // Error output is merged in, so an empty result means that oscsend had no complaint. The shell
    // splits rest, which is why a text with a space needs its own quotes.
    return command_output("oscsend 127.0.0.1 " + std::to_string(port) + " " + rest + " 2>&1");
  }
  static Json interface_of(std::vector<std::string> v4) {
    return Json{{"name", "lo"}, {"ipv4Addrs", v4}, {"ipv6Addrs", Json::array()}};
  }
};

}  // namespace document_test
