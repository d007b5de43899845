/*
 * Runs packets through handle_osc_packets with stubbed route steps and checks the logged statuses,
 * the errors sent back and the updates that reach the log windows. The fixture joins the parts:
 * the logs publish to an event bus whose sink collects deliveries, while the steps collect error
 * replies. Its handle() runs each packet to the end, so a test can check results at once. The log
 * tests then cover capacity, pacing, floods and late listeners; some of them record entries
 * directly, without routing.
 */
#include "osc/osc_router.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "menu_bar_and_events/event_bus.hpp"

namespace osc {
namespace {

using Json = nlohmann::ordered_json;

// A show's received and sent logs with a log window of document 1 listening.
struct LogFixture {
  // Declared before logs, which is built with its address: members are destroyed in reverse order,
  // so the bus outlives the logs.
  events::EventBus bus;
  std::vector<events::Delivery> deliveries;
  OscMessageLogs logs{&bus, 1};
  std::vector<std::pair<std::string, std::string>> errors_sent;  // sender, text
  std::vector<Json> behaviours;
  Endpoint sender{boost::asio::ip::make_address_v4("192.168.1.20"), 9000};

  LogFixture() {
    // The sink keeps this fixture's address, so a LogFixture must stay where it was built; a copy
    // would go on delivering into the first one.
    bus.set_sink([this](events::Delivery d) { deliveries.push_back(std::move(d)); });
    (void)bus.listen("log", std::string(events::kOscLogMessage), 1, "Document:1-OscLog");
    (void)bus.listen("log", std::string(events::kOscSendLogMessage), 2, "Document:1-OutgoingOscLog");
    (void)bus.listen("other", std::string(events::kOscLogMessage), 3, "Document:2-OscLog");
  }

  // Fills in send_error alone. With the other steps left empty, an address under /orvelle/ ends as
  // an unknown API address, which the bundle test relies on.
  RouteSteps steps() {
    RouteSteps s;
    s.send_error = [this](const Endpoint& to, const std::string& text) { errors_sent.emplace_back(endpoint_text(to), text); };
    return s;
  }

  void handle(Packet packet, const RouteSteps& s) {
    boost::asio::io_context io;
    std::vector<InboundPacket> packets;
    packets.push_back({std::move(packet), sender});
    boost::asio::co_spawn(io, handle_osc_packets(std::move(packets), s, logs), boost::asio::detached);
    // Returns once the coroutine has finished, so logs, deliveries and errors_sent are complete
    // when handle() returns.
    io.run();
  }

  // Needs at least one delivery, since back() on an empty vector is undefined. It takes the newest
  // one whatever its event or window.
  Json last_payload() const { return Json::parse(deliveries.back().payload_json); }
  // Values are dumped as JSON text, so a plain status keeps its quotes and can stand in one list
  // with the error objects.
  std::vector<std::string> logged(const char* key) const {
    std::vector<std::string> out;
    for (const auto& entry : logs.received_json()) out.push_back(entry[key].dump());
    return out;
  }
};

Message msg(std::string address) { return {std::move(address), {}}; }

TEST(OscRouting, BundlesAreHandledAndLoggedMessageByMessageInOrder) {
  LogFixture f;
  // The inner bundle is opened in its place, so this one packet gives three entries, with
  // /orvelle/c/get last.
  Packet packet = Bundle{TimeTag{}, {msg("/orvelle/a"), msg("/other/b"), Bundle{TimeTag{}, {msg("/orvelle/c/get")}}}};
  f.handle(std::move(packet), f.steps());
  std::vector<std::string> messages;
  for (const auto& entry : f.logs.received_json()) messages.push_back(entry["message"]);
  EXPECT_EQ(messages, (std::vector<std::string>{"/orvelle/a", "/other/b", "/orvelle/c/get"}));
  EXPECT_EQ(f.logged("status"),
            (std::vector<std::string>{R"({"error":"Unknown OSC API address: /orvelle/a"})", R"("ignored")",
                                      R"({"error":"Unknown OSC API address: /orvelle/c/get"})"}));
  // One event for the packet, with the whole log, to document 1's windows only.
  ASSERT_EQ(f.deliveries.size(), 1u);
  EXPECT_EQ(f.deliveries.back().webview, "log");
  EXPECT_EQ(f.last_payload().size(), 3u);
  // Only the message that asked for a reply got its error back.
  EXPECT_EQ(f.errors_sent, (std::vector<std::pair<std::string, std::string>>{
                               {"192.168.1.20:9000", "Unknown OSC API address: /orvelle/c/get"}}));
}

TEST(OscRouting, TheNativeApiComesFirstThenTheControlAddresses) {
  LogFixture f;
  RouteSteps s = f.steps();
  // Gives the three outcomes routing has to tell apart: handled, failed with a text, and the
  // default one, which passes the message on to ui_behavior. That is how /orvelle/go gets there.
  s.native_api = [](const Message& m, const Endpoint&) -> runtime::Task<NativeApiOutcome> {
    if (m.address == "/orvelle/cues/get") co_return NativeApiOutcome{NativeApiOutcome::Kind::Handled, {}};
    if (m.address == "/orvelle/cue/x/get") co_return NativeApiOutcome{NativeApiOutcome::Kind::Failed, "Cue not found"};
    if (m.address == "/orvelle/cues/set") co_return NativeApiOutcome{NativeApiOutcome::Kind::Failed, "Bad value"};
    co_return NativeApiOutcome{};
  };
  // A JSON value is a behaviour to dispatch, and an error is a control address with wrong
  // arguments. substr(9) cuts off "/orvelle/", so "/orvelle/go" gives "go".
  s.ui_behavior = [](const Message& m) -> util::Expected<std::optional<Json>, std::string> {
    if (m.address == "/orvelle/go" || m.address == "/orvelle/back") return std::optional<Json>(Json{{"behavior", m.address.substr(9)}});
    if (m.address == "/orvelle/page") return util::unexpected(std::string("Expected 1 argument(s)"));
    return std::optional<Json>{};
  };
  // nullopt means dispatched, a string is the reason it was not. "back" returns before it is
  // recorded, and its reason "window closed" does not reach the log, which shows a general text
  // instead.
  s.dispatch_ui_behavior = [&](const Json& b) -> std::optional<std::string> {
    if (b["behavior"] == "back") return std::string("window closed");
    f.behaviours.push_back(b);
    return std::nullopt;
  };
  // Each address is a packet of its own, so the statuses below stand in this same order.
  for (const char* address :
       {"/orvelle/cues/get", "/orvelle/cue/x/get", "/orvelle/cues/set", "/orvelle/go", "/orvelle/back", "/orvelle/page"})
    f.handle(msg(address), s);
  EXPECT_EQ(f.logged("status"), (std::vector<std::string>{
                                    R"("success")", R"({"error":"Cue not found"})", R"({"error":"Bad value"})",
                                    R"("success")", R"({"error":"Could not dispatch OSC UI behaviour"})",
                                    R"x({"error":"Expected 1 argument(s)"})x"}));
  EXPECT_EQ(f.behaviours, (std::vector<Json>{Json{{"behavior", "go"}}}));
  // Writes and control addresses fail silently on the network.
  EXPECT_EQ(f.errors_sent,
            (std::vector<std::pair<std::string, std::string>>{{"192.168.1.20:9000", "Cue not found"}}));
}

TEST(OscRouting, RepliesAreAskedForByVersionUnsubscribeGetAndSubscribe) {
  for (const char* yes : {"/orvelle/cues/get", "/orvelle/cue/id/x/subscribe", "/orvelle/version", "/orvelle/unsubscribe",
                          "/orvelle/get"})
    EXPECT_TRUE(message_requests_response(yes)) << yes;
  // Near misses: a trailing slash after version, a last part that only begins with "get", and a
  // "get" outside /orvelle/. None of them may cause a reply.
  for (const char* no : {"/orvelle/version/", "/orvelle/cues/set", "/orvelle/go", "/orvelle/selected-cues/set/ids",
                         "/other/get", "/orvelle/cues/getter"})
    EXPECT_FALSE(message_requests_response(no)) << no;
}

TEST(OscLogs, KeepTheLatestTwentyEntriesAndSendTheWholeLogEachTime) {
  LogFixture f;
  // One message more than the log holds: number 1 drops out, so the log runs from 2 to 21.
  for (int i = 1; i <= 21; ++i) f.handle(Message{"/other/m", {i}}, f.steps());
  const Json log = f.logs.received_json();
  ASSERT_EQ(log.size(), kOscLogCapacity);
  EXPECT_EQ(log.front()["message"], "/other/m 2");
  EXPECT_EQ(log.back()["message"], "/other/m 21");
  // No scheduler is set here, so the update carrying message 21 must be out without a call to
  // publish_due.
  EXPECT_EQ(f.last_payload(), log);

  // Clearing publishes too, so open windows receive an empty array and do not keep showing old
  // entries.
  f.logs.clear_received();
  EXPECT_EQ(f.last_payload(), Json::array());
  EXPECT_EQ(f.logs.received_json(), Json::array());
}

TEST(OscLogs, ABatchLongerThanTheLogReachesTheWindowsWholeAndInOrder) {
  LogFixture f;
  boost::asio::io_context io;
  std::vector<InboundPacket> packets;
  for (int i = 1; i <= 45; ++i) packets.push_back({Message{"/other/m", {i}}, f.sender});
  boost::asio::co_spawn(io, handle_osc_packets(std::move(packets), f.steps(), f.logs), boost::asio::detached);
  io.run();

  // Each message comes once at least, the events overlapping where they meet.
  std::vector<std::string> heard;
  std::size_t events = 0;
  for (const auto& delivery : f.deliveries) {
    if (delivery.webview != "log") continue;
    ++events;
    // Only the first sighting of a message is kept, which takes out the overlap between events; a
    // message that was lost or came out of order still makes heard differ from sent.
    for (const auto& entry : Json::parse(delivery.payload_json))
      if (std::find(heard.begin(), heard.end(), entry["message"]) == heard.end()) heard.push_back(entry["message"]);
  }
  std::vector<std::string> sent;
  for (int i = 1; i <= 45; ++i) sent.push_back("/other/m " + std::to_string(i));
  EXPECT_EQ(heard, sent);
  // An event carries at most the 20 entries of the log, so 45 messages need at least three: for
  // example 1 to 20, 21 to 40 and 26 to 45, where 26 to 40 come twice.
  EXPECT_LE(events, 3u);  // still a few events for the whole batch
  EXPECT_EQ(f.last_payload(), f.logs.received_json());
}

// Messages one after another, each its own batch, faster than the logs go
// out: held back between updates, yet no entry drops out of a ring before
// an update carried it, and the last update comes once they stop.
TEST(OscLogs, PacedUpdatesStillCarryEveryMessageInOrder) {
  LogFixture f;
  std::vector<OscMessageLogs::Clock::duration> asked;
  // Notes the delay asked for but never calls back, so the test itself has to play the timer
  // further down.
  f.logs.set_scheduler([&](OscMessageLogs::Clock::duration delay) { asked.push_back(delay); });
  std::vector<std::string> sent;
  for (int i = 1; i <= 45; ++i) {
    f.handle(Message{"/other/m", {i}}, f.steps());
    f.logs.record_sent({Message{"/out/m", {i}}, f.sender, WallClock::now(), OscMessageStatus::success()});
    sent.push_back(std::to_string(i));
  }
  // At least one request shows that an update was really held back; otherwise the test would pass
  // without any pacing.
  ASSERT_FALSE(asked.empty());
  for (const auto delay : asked) EXPECT_LE(delay, kLogPublishInterval);
  // No requested delay is longer than one interval, so after this sleep whatever is still held
  // back is due and publish_due can send it.
  std::this_thread::sleep_for(kLogPublishInterval);
  f.logs.publish_due();

  for (const auto& [event, log] : {std::pair{events::kOscLogMessage, f.logs.received_json()},
                                   std::pair{events::kOscSendLogMessage, f.logs.sent_json()}}) {
    std::vector<std::string> heard;
    std::size_t updates = 0;
    std::optional<Json> last;
    for (const auto& delivery : f.deliveries) {
      if (delivery.webview != "log" || delivery.event != event) continue;
      ++updates;
      last = Json::parse(delivery.payload_json);
      for (const auto& entry : *last) {
        const std::string text = entry["message"].get<std::string>();
        // Takes the number after the last space, "12" from "/other/m 12", so both logs can be
        // compared with the same list.
        const std::string n = text.substr(text.rfind(' ') + 1);
        if (std::find(heard.begin(), heard.end(), n) == heard.end()) heard.push_back(n);
      }
    }
    EXPECT_EQ(heard, sent) << event;
    // Fewer updates than messages shows that several entries shared one update.
    EXPECT_LT(updates, sent.size()) << event;
    ASSERT_TRUE(last) << event;
    EXPECT_EQ(*last, log) << event;
  }
}

// Beyond the pace a flood is not carried entry by entry: the windows get a
// few updates for as long as it lasts, and once it stops the log as it stands.
TEST(OscLogs, AFloodReachesTheWindowsAsAFewUpdatesOfTheLogAsItStands) {
  LogFixture f;
  // Does nothing when asked for a delay, so updates during the flood can come only from the
  // recording calls themselves.
  f.logs.set_scheduler([](OscMessageLogs::Clock::duration) {});
  constexpr int kFlood = 1000;
  const auto start = OscMessageLogs::Clock::now();
  for (int i = 1; i <= kFlood; ++i) {
    f.handle(Message{"/other/m", {i}}, f.steps());
    f.logs.record_sent({Message{"/out/m", {i}}, f.sender, WallClock::now(), OscMessageStatus::success()});
  }
  // With whole-number clock ticks this division drops a part interval: a flood of 2.5 intervals
  // counts as 2. The bound below adds 2, for that remainder and for the update after the flood.
  const auto intervals = (OscMessageLogs::Clock::now() - start) / kLogPublishInterval;
  std::this_thread::sleep_for(kLogPublishInterval * kLogPublishBurst);
  // The scheduler above never calls back, so without this call the last entries could stay held
  // and updates.back() would differ from the log.
  f.logs.publish_due();

  for (const auto& [event, log, address] : {std::tuple{events::kOscLogMessage, f.logs.received_json(), "/other/m"},
                                            std::tuple{events::kOscSendLogMessage, f.logs.sent_json(), "/out/m"}}) {
    std::vector<Json> updates;
    for (const auto& delivery : f.deliveries)
      if (delivery.webview == "log" && delivery.event == event) updates.push_back(Json::parse(delivery.payload_json));
    // The burst, one per interval the flood lasted, and the one after it.
    EXPECT_LE(updates.size(), static_cast<std::size_t>(kLogPublishBurst + intervals + 2)) << event;
    ASSERT_FALSE(updates.empty()) << event;
    EXPECT_EQ(updates.back(), log) << event;
    EXPECT_EQ(log.size(), kOscLogCapacity) << event;
    EXPECT_EQ(log.back()["message"], std::string(address) + " " + std::to_string(kFlood)) << event;
  }
}

// Updates that nobody hears are not made, yet the log is whole: a window
// that starts listening gets every entry recorded before, in order, with
// its next update, and reading the log gives the same.
TEST(OscLogs, AWindowListeningLaterGetsTheEntriesRecordedWhileNobodyListened) {
  events::EventBus bus;
  std::vector<events::Delivery> deliveries;
  bus.set_sink([&](events::Delivery d) { deliveries.push_back(std::move(d)); });
  OscMessageLogs logs{&bus, 1};
  const Endpoint peer{boost::asio::ip::make_address_v4("10.0.0.5"), 53000};
  // A fixed time, so that whole entries can be compared as text below.
  const auto at = WallClock::time_point(std::chrono::milliseconds(1700000000123));
  for (int i = 1; i <= 25; ++i) {
    logs.record_received({Message{"/orvelle/m", {i}}, peer, at, OscMessageStatus::success()});
    // Received entries are recorded and published in two steps, which lets a batch share an
    // update; record_sent below needs no second call.
    logs.publish_received();
    logs.record_sent({Message{"/orvelle/error", {"no " + std::to_string(i)}}, peer, at, OscMessageStatus::success()});
  }
  EXPECT_TRUE(deliveries.empty());

  (void)bus.listen("log", std::string(events::kOscLogMessage), 1, "Document:1-OscLog");
  (void)bus.listen("log", std::string(events::kOscSendLogMessage), 2, "Document:1-OutgoingOscLog");
  // Number 26 is the first entry with a listener, and the only one ignored, which marks it as the
  // newest in the check below.
  logs.record_received({Message{"/orvelle/m", {26}}, peer, at, OscMessageStatus::ignored()});
  logs.publish_received();
  logs.record_sent({Message{"/orvelle/error", {"no 26"}}, peer, at, OscMessageStatus::success()});
  ASSERT_EQ(deliveries.size(), 2u);
  const Json received = Json::parse(deliveries[0].payload_json);
  const Json sent = Json::parse(deliveries[1].payload_json);
  ASSERT_EQ(received.size(), kOscLogCapacity);
  ASSERT_EQ(sent.size(), kOscLogCapacity);
  for (std::size_t k = 0; k < kOscLogCapacity; ++k) {
    // Of 26 entries the log keeps the last 20, numbers 7 to 26: k = 0 gives 7 and k = 19 gives 26.
    const std::string n = std::to_string(k + 7);
    EXPECT_EQ(received[k].dump(), R"({"message":"/orvelle/m )" + n +
                                      R"(","sourceAddress":"10.0.0.5:53000","timestamp":1700000000123,"status":)" +
                                      (k + 1 == kOscLogCapacity ? R"("ignored"})" : R"("success"})"));
    // The message text shows the string argument in quotes, while errorMessage carries it bare.
    EXPECT_EQ(sent[k]["message"], "/orvelle/error \"no " + n + "\"");
    EXPECT_EQ(sent[k]["errorMessage"], "no " + n);
  }
  EXPECT_EQ(logs.received_json(), received);
  EXPECT_EQ(logs.sent_json(), sent);
}

TEST(OscLogs, EntriesHaveTheirKeysInOrder) {
  const auto at = WallClock::time_point(std::chrono::milliseconds(1700000000123));
  const Endpoint peer{boost::asio::ip::make_address_v4("10.0.0.5"), 53000};
  const Json received = log_entry_json({Message{"/orvelle/go", {}}, peer, at, OscMessageStatus::success()});
  // Comparing the dumped text makes key order count; ordered_json keeps keys in the order they
  // were inserted.
  EXPECT_EQ(received.dump(),
            R"({"message":"/orvelle/go","sourceAddress":"10.0.0.5:53000","timestamp":1700000000123,"status":"success"})");

  // The two errors are separate: status says that sending failed, errorMessage is the text the
  // reply was meant to carry.
  const Json error_reply = send_log_entry_json(
      {Message{"/orvelle/error", {"Cue not found"}}, peer, at, OscMessageStatus::failed("Failed to bind to socket")});
  EXPECT_EQ(error_reply.dump(),
            R"({"message":"/orvelle/error \"Cue not found\"","destination":"10.0.0.5:53000","timestamp":1700000000123,)"
            R"("status":{"error":"Failed to bind to socket"},"errorMessage":"Cue not found"})");
  // The argument is a number and not a text, so errorMessage is null.
  const Json other = send_log_entry_json({Message{"/orvelle/error", {1}}, peer, at, OscMessageStatus::success()});
  EXPECT_TRUE(other["errorMessage"].is_null());

  const Endpoint v6{boost::asio::ip::make_address_v6("::1"), 8006};
  // The brackets keep the colons of an IPv6 address apart from the one before the port.
  EXPECT_EQ(endpoint_text(v6), "[::1]:8006");
  // A time before 1970 becomes 0; converted straight to an unsigned number, -5 would turn into a
  // huge one.
  EXPECT_EQ(timestamp_millis(WallClock::time_point(std::chrono::milliseconds(-5))), 0u);
}

TEST(OscLogs, TheSentLogHasItsOwnEvent) {
  LogFixture f;
  f.logs.record_sent({Message{"/cue/go", {1}}, f.sender, WallClock::now(), OscMessageStatus::success()});
  ASSERT_EQ(f.deliveries.size(), 1u);
  // The name is spelled out here, so changing the constant's value makes this test fail.
  EXPECT_EQ(f.deliveries.back().event, "osc_send_log_message");
  EXPECT_EQ(f.last_payload()[0]["message"], "/cue/go 1");
  EXPECT_TRUE(f.logs.received_json().empty());
}

}  // namespace
}  // namespace osc
