// A show's OSC server inside the real core: opened from a show file, driven by
// oscsend and by a test socket on loopback, switched and moved through the
// page commands, with its logs and their events.
#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>

#include "osc_core_support.hpp"

namespace document_test {
namespace {

using osc::testing_support::command_output;

// Turns log entries into comparable lines. The status is dumped as JSON, so a plain status keeps
// its quotes ("ignored") and an error shows as its whole object.
std::vector<std::string> statuses(const Json& log) {
  std::vector<std::string> out;
  for (const auto& entry : log) out.push_back(entry["message"].get<std::string>() + " -> " + entry["status"].dump());
  return out;
}

// Uses the plain Core, since OscCore would write its own address and port into the show and hide
// the defaults.
TEST(OscDocument, ANewShowHasItsServerOffOnLoopbackPort8006) {
  Core core;
  ASSERT_EQ(core.open(core.write_show("New.shw")), 1);
  EXPECT_EQ(core.command("get_osc_server_enabled", Json::object(), kScript).value, Json(false));
  EXPECT_EQ(core.command("get_server_status", Json::object(), kScript).value, Json(false));
  EXPECT_EQ(core.command("get_osc_network_settings", Json::object(), kScript).value, Json("127.0.0.1:8006"));
}

TEST(OscDocument, ASavedShowListensAtOnceAndLogsWhatOscsendSends) {
  OscCore core;
  core.open_show(true);
  ASSERT_TRUE(core.wait_until([&] { return core.listening(); }));
  EXPECT_EQ(core.title(), "Show.shw") << "restoring the server does not mark the show unsaved";
  // Exactly one event: the stream was subscribed before the show opened, so a repeated or missing
  // report would show here.
  EXPECT_EQ(core.payloads(kScript, "ServerStatusUpdate"), std::vector<Json>{Json(true)});

  // An address outside /orvelle is logged as ignored, while an unknown one inside it is logged as
  // an error. The type letters isf send 1 as an integer, 'LX 1' as a string and 0.5 as a float.
  ASSERT_EQ(core.oscsend("/other/go"), "");
  ASSERT_EQ(core.oscsend("/orvelle/nothing isf 1 'LX 1' 0.5"), "");
  // oscsend returns once the datagram has left, not once the core has read it, so the log is
  // polled until both entries are there.
  ASSERT_TRUE(core.wait_until([&] { return core.log().size() == 2; }));
  EXPECT_EQ(statuses(core.log()),
            (std::vector<std::string>{R"(/other/go -> "ignored")",
                                      R"(/orvelle/nothing 1, "LX 1", 0.5 -> {"error":"Unknown OSC API address: /orvelle/nothing"})"}));
  // Each oscsend run gets its source port from the system, so only the start of the address is
  // compared; rfind with position 0 tests for a prefix.
  EXPECT_EQ(core.log()[0]["sourceAddress"].get<std::string>().rfind("127.0.0.1:", 0), 0u);
  // The whole log went to the log window (once per batch of packets).
  const auto updates = core.payloads(kIncomingLog, "osc_log_message");
  // How many updates arrive depends on how the packets were batched, so the test asks for at least
  // one and compares only the last with the full log.
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.back(), core.log());
  // Nothing went back: neither message asked for a reply.
  EXPECT_EQ(core.log("get_osc_send_log_command"), Json::array());

  EXPECT_EQ(core.ask("clear_osc_message_log_command").value, Json(nullptr));
  EXPECT_EQ(core.log(), Json::array());
  // Clearing is published as well: the log window receives an empty list, so it does not go on
  // showing the old entries.
  EXPECT_EQ(core.payloads(kIncomingLog, "osc_log_message").back(), Json::array());
}

// The trailing /get is what asks for an answer. The same unknown address without it, in the test
// above, is logged but sends nothing back.
TEST(OscDocument, AFailedRequestThatAskedForAReplyGetsItsErrorBackAndIsInTheSentLog) {
  OscCore core;
  core.open_show(true);
  ASSERT_TRUE(core.wait_until([&] { return core.listening(); }));
  Peer peer;
  peer.send(osc::Message{"/orvelle/nothing/get", {}}, core.port);
  std::optional<osc::Message> reply;
  // receive takes the datagram off the socket, so the condition has to keep the message in reply
  // while it tests for it; a second receive would find nothing.
  ASSERT_TRUE(core.wait_until([&] { return (reply = peer.receive()).has_value(); }));
  EXPECT_EQ(*reply, (osc::Message{"/orvelle/error", {"Unknown OSC API address: /orvelle/nothing/get"}}));
  const Json sent = core.log("get_osc_send_log_command");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["errorMessage"], "Unknown OSC API address: /orvelle/nothing/get");
  // The error goes back to the very port the request came from, not to a fixed reply port.
  EXPECT_EQ(sent[0]["destination"], "127.0.0.1:" + std::to_string(peer.port()));
  EXPECT_EQ(core.payloads(kOutgoingLog, "osc_send_log_message").back(), sent);
}

TEST(OscDocument, SwitchingTheServerOnAndOffMarksTheShowOnlyWhenItChanges) {
  OscCore core;
  core.open_show(false);
  // The command answers with the requested state before the server is necessarily up, so listening
  // is waited for separately.
  EXPECT_EQ(core.ask("set_osc_server_enabled", {{"enabled", "enabled"}}).value, Json("enabled"));
  ASSERT_TRUE(core.wait_until([&] { return core.listening(); }));
  EXPECT_EQ(core.ask("get_osc_server_enabled").value, Json(true));
  EXPECT_EQ(core.title(), "Show.shw - edited");

  // Puts the show back to saved, so that the title tells whether the next command counts as an
  // edit.
  core.run(core.document(1).ask(SetSavedStatus{true}));
  EXPECT_EQ(core.ask("set_osc_server_enabled", {{"enabled", "enabled"}}).value, Json("enabled"));
  EXPECT_EQ(core.title(), "Show.shw") << "already on: nothing changes";

  EXPECT_EQ(core.ask("set_osc_server_enabled", {{"enabled", "disabled"}}).value, Json("disabled"));
  ASSERT_TRUE(core.wait_until([&] { return !core.listening(); }));
  // Two events for three commands: switching on a server that was already on reported nothing.
  EXPECT_EQ(core.payloads(kScript, "ServerStatusUpdate"), (std::vector<Json>{Json(true), Json(false)}));
  EXPECT_EQ(core.ask("get_osc_server_enabled").value, Json(false));
  EXPECT_EQ(core.title(), "Show.shw - edited");
  EXPECT_FALSE(osc::testing_support::udp_port_taken(core.port));

  // The accepted words are "enabled" and "disabled"; another word makes the command fail while its
  // arguments are read, with the bad word quoted in the error.
  const Reply refused = core.ask("set_osc_server_enabled", {{"enabled", "on"}});
  EXPECT_TRUE(refused.failed);
  EXPECT_NE(refused.error.find("unknown variant `on`"), std::string::npos) << refused.error;
}

TEST(OscDocument, ATakenPortShowsTheBindFailureAndWaitsToBeSwitchedOffOrMoved) {
  OscCore core;
  boost::asio::io_context io;
  // Holds the show's port for the whole test, so the server's bind has to fail. It is declared
  // after io because a socket must be destroyed before its io_context.
  ip::udp::socket taken(io, {ip::address_v4::loopback(), core.port});
  core.open_show(false);
  // The command still succeeds: the setting is accepted, and the bind failure follows later as a
  // FailureMessage event.
  EXPECT_EQ(core.ask("set_osc_server_enabled", {{"enabled", "enabled"}}).value, Json("enabled"));
  ASSERT_TRUE(core.wait_until([&] { return !core.events_for(kScript, "FailureMessage").empty(); }));
  EXPECT_EQ(core.payloads(kScript, "FailureMessage"), std::vector<Json>{Json("Failed to bind OSC server: Address already in use")});
  EXPECT_EQ(core.ask("get_server_status").value, Json(false));
  EXPECT_TRUE(core.payloads(kScript, "ServerStatusUpdate").empty());
  // Switching on again does nothing while the failed server is held.
  core.ask("set_osc_server_enabled", {{"enabled", "enabled"}});
  // Gives a second attempt the time to report its failure; without this the count of one could
  // pass too early.
  core.settle();
  EXPECT_EQ(core.events_for(kScript, "FailureMessage").size(), 1u);

  // New listen settings start a new attempt at once.
  const std::uint16_t other = free_udp_port();
  EXPECT_EQ(core.ask("set_osc_network_settings", {{"port", other}, {"interface", OscCore::interface_of({"127.0.0.1"})}}).value,
            Json(nullptr));
  ASSERT_TRUE(core.wait_until([&] { return core.listening(); }));
  EXPECT_EQ(core.ask("get_osc_network_settings").value, Json("127.0.0.1:" + std::to_string(other)));
  EXPECT_TRUE(osc::testing_support::udp_port_taken(other));
}

TEST(OscDocument, ListenSettingsAreCheckedAndMoveTheServer) {
  OscCore core;
  core.open_show(false);
  // Port and interface are passed as raw JSON, so values of the wrong range or shape reach the
  // command's own checks.
  auto apply = [&](Json port, Json interface) {
    return core.ask("set_osc_network_settings", {{"port", std::move(port)}, {"interface", std::move(interface)}});
  };
  // The same address and port again: nothing happens, the show stays saved.
  EXPECT_EQ(apply(core.port, OscCore::interface_of({"127.0.0.1"})).value, Json(nullptr));
  EXPECT_EQ(core.title(), "Show.shw");
  EXPECT_EQ(core.ask("get_osc_server_enabled").value, Json(false));

  struct Refused {
    Json port;
    Json interface;
    std::string error;
  };
  const std::vector<Refused> refused = {
      {core.port, OscCore::interface_of({}), "The chosen network interface has no IPv4 address"},
      {0, OscCore::interface_of({"127.0.0.1"}), "Port 0 cannot be used for the OSC server; choose a port from 1 to 65535"},
      {70000, OscCore::interface_of({"127.0.0.1"}), "integer `70000`"},
      {core.port, Json{{"name", "lo"}, {"ipv4Addrs", Json::array()}}, "missing field `ipv6Addrs`"},
      {core.port, OscCore::interface_of({"127.0.0.01"}), "invalid IPv4 address syntax"},
  };
  for (const auto& r : refused) {
    const Reply reply = apply(r.port, r.interface);
    EXPECT_TRUE(reply.failed) << r.error;
    EXPECT_NE(reply.error.find(r.error), std::string::npos) << reply.error;
  }
  EXPECT_EQ(core.title(), "Show.shw") << "nothing was stored";

  // New settings while the server is off switch it on there.
  const std::uint16_t other = free_udp_port();
  EXPECT_EQ(apply(other, OscCore::interface_of({"127.0.0.1", "127.0.0.2"})).value, Json(nullptr));
  ASSERT_TRUE(core.wait_until([&] { return core.listening(); }));
  EXPECT_EQ(core.ask("get_osc_server_enabled").value, Json(true));
  EXPECT_EQ(core.title(), "Show.shw - edited");

  // Moving a listening server: the old port is let go, the new one taken,
  // and the old server's late report does not hide the new one.
  const std::uint16_t third = free_udp_port();
  EXPECT_EQ(apply(third, OscCore::interface_of({"127.0.0.1"})).value, Json(nullptr));
  ASSERT_TRUE(core.wait_until([&] { return core.listening(); }));
  // Lets a late stop report from the old server arrive before the status is read again. If that
  // report were taken for the new server's, the second check would fail.
  core.settle();
  EXPECT_TRUE(core.listening());
  EXPECT_FALSE(osc::testing_support::udp_port_taken(other));
  EXPECT_TRUE(osc::testing_support::udp_port_taken(third));
}

TEST(OscDocument, AShowFromElsewhereAsksBeforeListeningBeyondThisComputer) {
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree ? "agreed" : "declined");
    OscCore core;
    core.open_show(true, "0.0.0.0");
    core.settle();
    ASSERT_EQ(core.desktop.dialogs.size(), 1u);
    const auto& dialog = core.desktop.dialogs.front();
    EXPECT_EQ(dialog.title, "Start the OSC Server?");
    EXPECT_NE(dialog.message.find("0.0.0.0:" + std::to_string(core.port)), std::string::npos);
    EXPECT_EQ(dialog.ok_label, "Start OSC Server");
    EXPECT_FALSE(core.listening());
    // Asking the system as well as the core shows that the port is not bound while the question is
    // open.
    EXPECT_FALSE(osc::testing_support::udp_port_taken(core.port));

    // Calling the pending callback stands for the user's click, with true for the button that
    // starts the server.
    auto answer = std::move(core.desktop.unanswered.front());
    answer(agree);
    if (agree) {
      EXPECT_TRUE(core.wait_until([&] { return core.listening(); }));
    } else {
      // Declining gives no event to wait for, so the core is settled before checking that nothing
      // started.
      core.settle();
      EXPECT_FALSE(core.listening());
    }
    // The stored setting is kept either way.
    EXPECT_EQ(core.ask("get_osc_server_enabled").value, Json(true));
    // Neither answer counts as an edit, so the title stays that of a saved show.
    EXPECT_EQ(core.title(), "Show.shw");
  }
}

TEST(OscDocument, SendOscCommandSendsParsesAndLogs) {
  OscCore core;
  core.open_show(false);
  Peer receiver;
  auto send = [&](std::string ip, Json port, std::string text) {
    return core.ask("send_osc_command", {{"args", {{"ip", ip}, {"port", port}, {"oscString", text}}}}).value;
  };
  // The escaped bytes are curly quotation marks in UTF-8. They group words as straight ones do, so
  // the message carries the integer 1, the float 2.5 and the single string LX 1.
  EXPECT_EQ(send("127.0.0.1", receiver.port(), "/cue/go 1 2.5 \xe2\x80\x9cLX 1\xe2\x80\x9d"), Json("success"));
  std::optional<osc::Message> received;
  ASSERT_TRUE(core.wait_until([&] { return (received = receiver.receive()).has_value(); }));
  EXPECT_EQ(*received, (osc::Message{"/cue/go", {1, 2.5f, "LX 1"}}));
  ASSERT_TRUE(core.wait_until([&] { return core.log("get_osc_send_log_command").size() == 1; }));
  const Json entry = core.log("get_osc_send_log_command")[0];
  // The log writes its own form of the message, with commas between the arguments and straight
  // quotes, rather than the text that was typed.
  EXPECT_EQ(entry["message"], "/cue/go 1, 2.5, \"LX 1\"");
  EXPECT_EQ(entry["destination"], "127.0.0.1:" + std::to_string(receiver.port()));
  EXPECT_EQ(entry["status"], "success");
  EXPECT_TRUE(entry["errorMessage"].is_null());

  // The array form of the arguments reads the same.
  EXPECT_EQ(core.ask("send_osc_command", {{"args", Json::array({"127.0.0.1", receiver.port(), "/x"})}}).value,
            Json("success"));
  // Only IPv4 literals are taken: an IPv6 address and a host name get the same refusal. It comes
  // back as the command's value, not as a failed command.
  EXPECT_EQ(send("::1", receiver.port(), "/cue/go"), Json("Could not parse IP Address"));
  EXPECT_EQ(send("stage.local", receiver.port(), "/cue/go"), Json("Could not parse IP Address"));
  EXPECT_EQ(send("127.0.0.1", receiver.port(), "   "), Json("Invalid OSC, message cannot be empty"));
  // Port 0 gets past the parsing and fails only when sending is tried, which is why this attempt
  // is logged and the three refusals above are not.
  EXPECT_EQ(send("127.0.0.1", 0, "/cue/go"), Json("Failed to bind to socket"));
  core.settle();
  const Json sent = core.log("get_osc_send_log_command");
  // Of the six sends so far, the log holds the first, the one in array form and the one to port 0,
  // in that order.
  ASSERT_EQ(sent.size(), 3u) << sent.dump();
  EXPECT_EQ(sent[2]["status"], (Json{{"error", "Failed to bind to socket"}}));
  // Without oscString the arguments cannot be read at all, so here the command itself fails
  // instead of returning an error text.
  EXPECT_TRUE(core.ask("send_osc_command", {{"args", {{"ip", "127.0.0.1"}, {"port", 1}}}}).failed);
}

TEST(OscDocument, ClosingTheShowStopsItsServer) {
  OscCore core;
  core.open_show(true);
  ASSERT_TRUE(core.wait_until([&] { return core.listening(); }));
  core.close(1);
  // The closed document can no longer be asked for its status, so the test polls the system until
  // the port is free.
  EXPECT_TRUE(core.wait_until([&] { return !osc::testing_support::udp_port_taken(core.port); }));
}

}  // namespace
}  // namespace document_test
