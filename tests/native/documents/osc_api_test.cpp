// The OSC API of a show inside the real core, driven over UDP on loopback:
// a python3-liblo client bound to its own port sends each request and
// catches what comes back; writes are checked through later reads and
// through the received log. Then the control addresses reaching the page,
// concurrent edits of the page and the API, and subscriptions notified after
// every change whatever its origin.
#include <fstream>
#include <future>

#include "crdt_state/crdt_doc_type.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "shw_file/read_shw_file.hpp"
#include "state/document/show_data.hpp"
#include "osc_core_support.hpp"

namespace document_test {
namespace {

using crdt_state::CrdtDocKind;
using crdt_state::CrdtDocType;
using crdt_state::SharedCrdtDoc;

// Fixed ids let the expected replies below be written out as literal text.
constexpr const char* kCue1 = "00000000-0000-4000-8000-000000000c01";
constexpr const char* kCue2 = "00000000-0000-4000-8000-000000000c02";
constexpr const char* kAct1 = "00000000-0000-4000-8000-0000000000a1";

// Cues LX-1 and SX-2 and a second timer "Act 1" besides the built-in "Show".
file_struct::ShowFile api_show() {
  file_struct::ShowFile show;
  // LX-1 gets the larger y and also stands first in the list, and the cue the table adds later has
  // y 100. List order and falling y therefore agree in the expected replies.
  auto cue = [](const char* id, const char* number, file_struct::CueCategoryId category, float y) {
    file_struct::CueState c;
    c.id = file_struct::CueId::from_literal(id);
    c.cue_number = number;
    c.cue_category = category;
    c.cue_position = {100, y, 1};
    return c;
  };
  show.cues = {cue(kCue1, "1", file_struct::fixed_ids::lighting, 700), cue(kCue2, "2", file_struct::fixed_ids::sound, 500)};
  // Appended behind the built-in timer, so in the API's numbering "Show" is index 1 and "Act 1" is
  // index 2.
  show.settings.timers.push_back({file_struct::TimerId::from_literal(kAct1), "Act 1", "#00ff00",
                                  file_struct::TimerDirection::countUp, 0, false});
  return show;
}

// `text` matches `pattern`, in which "*" stands for any run of characters.
bool glob_match(std::string_view pattern, std::string_view text) {
  // Splits at the first star: the text before it must be a prefix, and the remainder is tried by
  // recursion at each later position. For "a*c" on "abc" the remainder "c" fails against "bc" and
  // then matches "c". A pattern without a star has to equal the whole text.
  const std::size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == text;
  // This also guarantees that the text is at least `star` long, which the substr calls in the loop
  // rely on.
  if (!text.starts_with(pattern.substr(0, star))) return false;
  const std::string_view rest = pattern.substr(star + 1);
  // The end of the text is included so that a star can stand for nothing and a trailing star can
  // match: "x*" on "x" compares an empty remainder with an empty rest.
  for (std::size_t at = star; at <= text.size(); ++at) {
    if (glob_match(rest, text.substr(at))) return true;
  }
  return false;
}

struct ApiCore : OscCore {
  // Waits for the server before a test sends anything, since UDP doesn't repeat a datagram that
  // arrives too early. It is EXPECT because a constructor can't use the return inside ASSERT.
  ApiCore() {
    open_show(true, "127.0.0.1", api_show());
    EXPECT_TRUE(wait_until([&] { return listening(); }));
  }

  // Sends `messages` from a python3-liblo client and answers what came back.
  Json client(const Json& messages, int expect) {
    // The requests travel in a file, so their JSON needs no shell quoting. The script gets the
    // port, that file and the number of replies to expect, and 2>&1 puts its error text into the
    // output, where the parse check below shows it.
    const auto file = dir / "messages.json";
    std::ofstream(file) << messages.dump();
    const std::string command = "/usr/bin/python3 " ORVELLE_SOURCE_DIR "/tests/native/documents/osc_api_client.py " +
                                std::to_string(port) + " " + file.string() + " " + std::to_string(expect) + " 2>&1";
    // The command blocks until the client ends, so it runs on its own thread while this one stays
    // in wait_until. The command string is captured by value and doesn't depend on this frame.
    auto output = std::async(std::launch::async, [command] { return command_output(command); });
    wait_until([&] { return output.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // A write sends nothing back that the client could wait for, so its effects are allowed to
    // finish here before a test looks at the log or the show.
    settle();
    const std::string text = output.get();
    // The last argument turns a parse failure into a discarded value instead of an exception, so
    // the test can report the raw output.
    auto parsed = Json::parse(text, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << text;
    return parsed;
  }

  // The last received message's outcome as the log shows it.
  std::string last_status() {
    // A status is either a plain string such as "success" or an object with an "error" text. Both
    // become one string here, so that a table row can check either with a single pattern. An empty
    // log gets its own text and so fails readably.
    const Json entries = log();
    if (entries.empty()) return "nothing logged";
    const Json& status = entries.back()["status"];
    return status.is_string() ? status.get<std::string>() : status["error"].get<std::string>();
  }

  // ApiCore opens a single show, which is document 1.
  DocumentActorRef actor() { return document(1); }
};

// One request with both sides of its outcome: what the client receives and what the received log
// records. The number of replies also tells the client how many to wait for.
struct Row {
  std::string address;
  Json args;          // [[type tag, value], ...]
  Json replies;       // [[address, [argument patterns]]]
  const char* status; // the received log's outcome
};

// These build the nested shapes by hand: arg("i", 1) is [["i",1]] and reply(a, {p}) is [[a,[p]]].
// Json::array is spelled out because a braced list of pairs that begin with a string would turn
// into an object.
Json no_args() { return Json::array(); }
Json arg(const char* tag, Json value) { return Json::array({Json::array({tag, std::move(value)})}); }
Json reply(const char* address, std::vector<std::string> patterns) { return Json::array({Json::array({address, patterns})}); }
Json none() { return Json::array(); }

// The size checks are ASSERTs because the indexing after them relies on them. They leave just this
// function, so the table carries on with its next row.
void expect_replies(const Json& got, const Json& wanted, const std::string& context) {
  ASSERT_EQ(got.size(), wanted.size()) << context << "\n" << got.dump();
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    EXPECT_EQ(got[i][0], wanted[i][0]) << context;
    ASSERT_EQ(got[i][1].size(), wanted[i][1].size()) << context << "\n" << got.dump();
    for (std::size_t a = 0; a < wanted[i][1].size(); ++a) {
      // Arguments that are not strings are compared by their JSON text, so a number 5 is matched
      // by the pattern "5".
      const std::string value = got[i][1][a].is_string() ? got[i][1][a].get<std::string>() : got[i][1][a].dump();
      EXPECT_TRUE(glob_match(wanted[i][1][a].get<std::string>(), value))
          << context << "\n  wanted " << wanted[i][1][a] << "\n  got    " << value;
    }
  }
}

// All rows run in order against one core and build on each other: a cue added in one row is listed
// by the next and then deleted, so moving a row can change what later rows should expect. Failed
// reads and subscriptions answer with an error message, while a failed write sends nothing and
// shows up in the log alone.
TEST(OscApi, EveryAddressFamilyAnswersOrFailsAsAClientSeesIt) {
  ApiCore core;
  const std::string cue1 = std::string("/orvelle/cue/id/") + kCue1;
  // Replies are matched as text, so key order and spacing count. The name joins the category's
  // short form and the cue number, which makes the lighting cue "1" into LX-1.
  const std::string lx1 = std::string(R"({"id":")") + kCue1 + R"(","name":"LX-1"})";
  const std::string sx2 = std::string(R"({"id":")") + kCue2 + R"(","name":"SX-2"})";
  const std::string error = "/orvelle/error";
  // Lookups by name are looser than the names in the replies: "lx%201" finds LX-1 and "act2" finds
  // "Act 2". A status of "*" leaves the log text open where the reply has already pinned the
  // error. In the selection rows, cue 2 is selected in performance mode and then deleted, which is
  // why the last list holds LX-1 alone.
  const std::vector<Row> rows = {
      // Reads.
      {"/orvelle/cues/get", no_args(), reply("/orvelle/reply/cues/get", {"[" + lx1 + "," + sx2 + "]"}), "success"},
      {"/orvelle/cues/get", arg("i", 1), reply(error.c_str(), {"Expected 0 argument(s)"}), "Expected 0 argument(s)"},
      {"/orvelle/cue/name/lx%201/get", no_args(),
       reply("/orvelle/reply/cue/name/lx%201/get", {std::string(R"({"id":")") + kCue1 + R"(","cueNumber":"1",*)"}), "success"},
      {"/orvelle/cue/index/3/get", no_args(), reply(error.c_str(), {"Cue index 3 is out of range"}), "Cue index 3 is out of range"},
      {"/orvelle/timer/name/Act%201/get", no_args(),
       reply("/orvelle/reply/timer/name/Act%201/get",
             {R"({"definition":{"id":")" + std::string(kAct1) +
              R"(","name":"Act 1",*"runtime":{"running":false,"startTime":0,"stashedTime":0}})"}),
       "success"},
      {"/orvelle/warnings/get", no_args(), reply("/orvelle/reply/warnings/get", {R"({"disabledWarningTypes":[]})"}), "success"},
      {"/orvelle/selected-cues/ids/x/get", no_args(),
       reply(error.c_str(), {"Item references are not supported for this resource: /orvelle/selected-cues/ids/x/get"}), "*"},
      {"/orvelle/version", no_args(), reply("/orvelle/version", {"9.8.7"}), "success"},
      {"/orvelle/version", arg("s", "x"), reply(error.c_str(), {"Expected 0 argument(s)"}), "Expected 0 argument(s)"},
      // Cue writes, read back.
      {(cue1 + "/set")   , arg("s", R"({"cueNotes":"from osc","id":"ignored"})"), none(), "success"},
      {(cue1 + "/get")   , no_args(), reply(("/orvelle/reply/cue/id/" + std::string(kCue1) + "/get").c_str(),
                                                 {std::string(R"({"id":")") + kCue1 + R"(",*"cueNotes":"from osc",*)"}),
       "success"},
      {"/orvelle/cue/index/9/set", arg("s", "{}"), none(), "Cue index 9 is out of range"},
      {(cue1 + "/set")   , arg("s", "[1]"), none(), "OSC payload must be a JSON object"},
      {(cue1 + "/set-state")   , arg("s", "{}"), none(), "state is required"},
      {(cue1 + "/set-state")   , arg("s", R"({"state":"Ready"})"), none(), "invalid cue standby state: *"},
      {"/orvelle/cues/add",
       arg("s", R"({"cueNumber":"3","cueCategory":"00000000-0000-4000-8000-000000000103","cueNotes":null,)"
               R"("cueDestination":null,"cuePosition":{"x":1,"y":100,"page":1},"cueDescription":"","cueExtensions":[],)"
               R"("ignoredWarningTypes":[]})"),
       none(), "success"},
      {"/orvelle/cues/get", no_args(), reply("/orvelle/reply/cues/get", {"[" + lx1 + "," + sx2 + R"(,{"id":"*","name":"AV-3"}])"}),
       "success"},
      {"/orvelle/cues/delete", no_args(), none(), "Unknown OSC request: /orvelle/cues/delete"},
      {"/orvelle/cue/name/AV-3/delete", no_args(), none(), "success"},
      {"/orvelle/cues/get", no_args(), reply("/orvelle/reply/cues/get", {"[" + lx1 + "," + sx2 + "]"}), "success"},
      // Categories, timers, destinations, warnings.
      {"/orvelle/cue-category/shorthand/SX/set-visibility", arg("s", "hidden"), none(), "success"},
      {"/orvelle/cue-category/shorthand/SX/set-visibility", arg("s", "Hidden"), none(),
       R"(Visibility must be "visible", "hidden", or "skipped")"},
      {"/orvelle/cue-category/name/sound/set", arg("s", R"({"fullName":"Audio"})"), none(), "success"},
      {"/orvelle/cue-category/shorthand/SX/get", no_args(),
       reply("/orvelle/reply/cue-category/shorthand/SX/get", {R"({"id":"00000000-0000-4000-8000-000000000102","fullName":"Audio",*)"}),
       "success"},
      {"/orvelle/timer/index/1/delete", no_args(), none(), "The default timer cannot be deleted"},
      {"/orvelle/timer/start/index", arg("i", 2), none(), "success"},
      {"/orvelle/timer/start", no_args(), none(), "Timer reference is required"},
      {"/orvelle/timer/index/2/get", no_args(),
       reply("/orvelle/reply/timer/index/2/get", {R"({"definition":*"runtime":{"running":true,*)"}), "success"},
      {"/orvelle/timers/add", arg("s", R"({"name":"Act 2","color":"#fff","direction":"countDown","startingAt":0,"allowNegative":false,)"
                   R"("runtime":{"running":false,"startTime":0,"stashedTime":5000}})"), none(),
       "success"},
      {"/orvelle/timer/name/act2/get", no_args(),
       reply("/orvelle/reply/timer/name/act2/get", {R"({"definition":*"name":"Act 2",*"stashedTime":5000.0}})"}), "success"},
      {"/orvelle/timer/name/act2/set-time", arg("s", R"({"timeMs":90000})"), none(), "success"},
      {"/orvelle/timer/name/act2/delete", no_args(), none(), "success"},
      {"/orvelle/timers/get", no_args(),
       reply("/orvelle/reply/timers/get",
             {R"([{"id":"00000000-0000-4000-8000-000000000001","name":"Show"},{"id":")" + std::string(kAct1) + R"(","name":"Act 1"}])"}),
       "success"},
      {"/orvelle/network-destinations/add", arg("s", R"({"name":"Desk","ipAddress":"127.0.0.1","port":9000})"), none(), "success"},
      {"/orvelle/network-destination/name/desk/get", no_args(),
       reply("/orvelle/reply/network-destination/name/desk/get", {R"({"id":"*","name":"Desk","ipAddress":"127.0.0.1","port":9000})"}),
       "success"},
      {"/orvelle/network-destination/name/desk/delete", no_args(), none(), "success"},
      {"/orvelle/network-destination/name/desk/get", no_args(),
       reply(error.c_str(), {R"(Network destination "desk" was not found)"}), "*"},
      {"/orvelle/warnings/set", arg("s", R"({"disabledWarningTypes":["obscuredCue"]})"), none(), "success"},
      {"/orvelle/warnings/get", no_args(), reply("/orvelle/reply/warnings/get", {R"({"disabledWarningTypes":["obscuredCue"]})"}),
       "success"},
      {"/orvelle/warnings/delete", no_args(), none(), "Unknown OSC request: /orvelle/warnings/delete"},
      // Selections follow the acting user's mode; deleting them deletes cues.
      {"/orvelle/selected-cues/set/names", arg("s", "lx-1, sx-2"), none(), "success"},
      {"/orvelle/selected-cues/get", no_args(), reply("/orvelle/reply/selected-cues/get", {"[" + lx1 + "," + sx2 + "]"}), "success"},
      {"/orvelle/mode/performance", no_args(), none(), "success"},
      {"/orvelle/selected-cues/get", no_args(), reply("/orvelle/reply/selected-cues/get", {"[]"}), "success"},
      {"/orvelle/selected-cues/set/indexes", arg("i", 2), none(), "success"},
      {"/orvelle/selected-cues/delete", arg("i", 1), none(), "Expected 0 argument(s)"},
      {"/orvelle/selected-cues/delete", no_args(), none(), "success"},
      {"/orvelle/cues/get", no_args(), reply("/orvelle/reply/cues/get", {"[" + lx1 + "]"}), "success"},
      {"/orvelle/mode", arg("s", "Edit Mode"), none(), "success"},
      {"/orvelle/mode", arg("s", "customize-view"), none(), "Invalid mode. *"},
      {"/orvelle/view", arg("f", 1.0), none(), "success"},
      {"/orvelle/view", arg("s", "1"), none(), R"(View must be 0 (PDF view), 1 (table view), "pdf", or "table")"},
      // Subscriptions.
      {"/orvelle/cues/subscribe", arg("s", "w1"), reply("/orvelle/reply/cues/subscribe", {"w1", "[" + lx1 + "]"}), "success"},
      {"/orvelle/warnings/subscribe", arg("s", "w1"), reply(error.c_str(), {"Subscription ID is already in use by this show"}), "*"},
      {"/orvelle/cues/subscribe", arg("i", 5), reply(error.c_str(), {"A non-empty subscription ID is required"}), "*"},
      {"/orvelle/cues/subscribe", no_args(), reply(error.c_str(), {"Expected 1 or 2 argument(s)"}), "*"},
      {"/orvelle/cue/id/not-a-uuid/subscribe", arg("s", "x"), reply(error.c_str(), {"Cue id must be a valid UUID"}), "*"},
      {"/orvelle/unsubscribe", arg("s", "w1"), reply("/orvelle/reply/unsubscribe", {"w1"}), "success"},
      {"/orvelle/unsubscribe", arg("s", "w1"), reply(error.c_str(), {"Subscription ID was not found"}), "*"},
      {"/orvelle/unsubscribe", no_args(), reply(error.c_str(), {"Subscription ID is required"}), "*"},
      // Neither API nor control address.
      {"/orvelle/cue/add", no_args(), none(), "Unknown OSC API address: /orvelle/cue/add"},
  };
  for (const Row& row : rows) {
    const std::string context = row.address + " " + row.args.dump();
    // One message per client run, so the newest log entry afterwards belongs to this row.
    const Json got = core.client(Json::array({Json::array({row.address, row.args})}), static_cast<int>(row.replies.size()));
    expect_replies(got, row.replies, context);
    EXPECT_TRUE(glob_match(row.status, core.last_status())) << context << ": " << core.last_status();
  }
  // Checked once after all rows, so it shows that some write marked the show, not which one.
  EXPECT_EQ(core.title(), "Show.shw - edited") << "API writes mark the show unsaved";
}

TEST(OscApi, ControlAddressesReachTheScriptWindowAsBehaviours) {
  ApiCore core;
  core.listen_stream(kScript, std::string(events::kOscUiBehavior));
  // Nine messages, six of which become behaviours. A step count of -3 on page/down turns into
  // three steps back, and the cue number 12 reaches the page as the string "12". Zoom 0.05 is
  // below the lower limit, page 2.0 is refused because it comes as a float, and go/index is no
  // known address.
  const Json messages = Json::parse(R"([
    ["/orvelle/go", [["i", 3]]],
    ["/orvelle/page/down", [["i", -3]]],
    ["/orvelle/scroll/position", [["f", 400.0]]],
    ["/orvelle/zoom", [["f", 0.05]]],
    ["/orvelle/go-to-cue", [["i", 12]]],
    ["/orvelle/add-cue/view/index", [["i", 2]]],
    ["/orvelle/add-cue/mouse", [["s", "SM"]]],
    ["/orvelle/page", [["f", 2.0]]],
    ["/orvelle/go/index", []]
  ])");
  EXPECT_EQ(core.client(messages, 0), Json::array()) << "control addresses send nothing back";
  // Refused messages are logged too, so nine entries mean that all of them were handled and both
  // lists below are complete.
  ASSERT_TRUE(core.wait_until([&] { return core.log().size() == 9; }));
  std::vector<std::string> behaviours;
  for (const Json& payload : core.payloads(kScript, std::string(events::kOscUiBehavior))) behaviours.push_back(payload.dump());
  // The behaviours have to arrive in the order in which the messages were sent.
  EXPECT_EQ(behaviours, (std::vector<std::string>{
                            R"({"behavior":"go"})",
                            R"({"behavior":"previousPage","steps":3})",
                            R"({"behavior":"scrollTo","x":null,"y":400.0})",
                            R"({"behavior":"goToCue","cueNumber":"12"})",
                            R"({"behavior":"addCueInView","cueCategory":"00000000-0000-4000-8000-000000000102"})",
                            R"({"behavior":"addCueAtPointer","cueCategory":"00000000-0000-4000-8000-000000000104"})",
                        }));
  std::vector<std::string> failures;
  for (const Json& entry : core.log()) {
    // Entries that succeeded carry a string as status, so testing for an object picks out the
    // failures.
    if (entry["status"].is_object()) failures.push_back(entry["status"]["error"].get<std::string>());
  }
  EXPECT_EQ(failures, (std::vector<std::string>{"Zoom level must be between 0.1 (10%) and 10 (1000%)",
                                                "Page number must be a positive integer",
                                                "Unknown OSC API address: /orvelle/go/index"}));
}

TEST(OscApi, ControlBehavioursGoToTheMobileMainWindowWhenNoScriptWindowListens) {
  ApiCore core;
  // The script window doesn't listen yet in this test, which is the condition for the fallback to
  // MobileMain.
  core.listen_stream("MobileMain", std::string(events::kOscUiBehavior));
  core.client(Json::parse(R"([["/orvelle/go", []], ["/orvelle/page/up", []]])"), 0);
  ASSERT_TRUE(core.wait_until([&] { return core.log().size() == 2; }));
  std::vector<std::string> behaviours;
  for (const Json& payload : core.payloads("MobileMain", std::string(events::kOscUiBehavior))) behaviours.push_back(payload.dump());
  // Without an argument, page/up moves by one step.
  EXPECT_EQ(behaviours, (std::vector<std::string>{R"({"behavior":"go"})", R"({"behavior":"previousPage","steps":1})"}));
  EXPECT_EQ(core.last_status(), "success");

  // Once the script window listens, behaviours go there and no longer to MobileMain.
  core.listen_stream(kScript, std::string(events::kOscUiBehavior));
  core.client(Json::parse(R"([["/orvelle/go", []]])"), 0);
  // The log keeps the two earlier entries, so the third is the new message.
  ASSERT_TRUE(core.wait_until([&] { return core.log().size() == 3; }));
  EXPECT_EQ(core.payloads(kScript, std::string(events::kOscUiBehavior)).size(), 1u);
  // Still the two from before: the new behaviour went to one window, not to both.
  EXPECT_EQ(core.payloads("MobileMain", std::string(events::kOscUiBehavior)).size(), 2u);
}

// A page's replica of one of the document's replicated documents.
struct PageReplica {
  // An edit changes this copy alone. The core learns of it when a test passes on the returned
  // bytes, so a test can let other changes happen in between.
  SharedCrdtDoc doc;
  Bytes change(const std::function<void(crdt::Document&)>& edit) {
    // The version before the edit limits the export to what the edit added.
    const auto before = doc->oplog_vv();
    doc->with_document(edit);
    doc->commit();
    return *doc->export_updates(before);
  }
};

PageReplica load_page(ApiCore& core, CrdtDocKind kind) {
  // Starting from the actor's own snapshot gives the replica the same history, so that updates
  // made on either side apply to the other.
  auto snapshot = core.run(core.actor().ask(GetCrdtBinarySnapshot{kind}));
  return {*CrdtDocType::initialize_from_snapshot(**snapshot)};
}

void set_notes(crdt::Document& doc, std::size_t cue, const std::string& notes) {
  // `cue` counts from zero here while the API's indexes count from one: place 1 is the cue at
  // /orvelle/cue/index/2.
  auto map = std::get<crdt::Map>(*doc.get_list("cues").get(cue));
  (void)map.set("cueNotes", notes);
}

Json core_show(ApiCore& core) {
  // Asks the actor for its document each time, so the result is the core's state at the moment of
  // the call.
  return Json::parse(**core.run(core.actor().ask(GetCrdtJson{CrdtDocKind::Show})));
}

TEST(OscApi, AnOscSetAndAConcurrentPageEditOfAnotherCueBothSurvive) {
  ApiCore core;
  // Loading and editing come before the API write. In the other order the page would already know
  // that write and the two edits would not be concurrent.
  auto page = load_page(core, CrdtDocKind::Show);
  const Bytes page_edit = page.change([](crdt::Document& d) { set_notes(d, 1, "page notes"); });
  // The API's write lands first; the page's edit was made without it.
  core.client(Json::parse(std::string(R"([["/orvelle/cue/id/)") + kCue1 + R"(/set", [["s", "{\"cueNotes\":\"osc notes\"}"]]]])"), 0);
  // Makes sure that the API write was accepted before the older page edit is delivered.
  ASSERT_EQ(core.last_status(), "success");
  (void)core.run(core.actor().ask(ProcessInternalCrdtUpdate{page_edit, page.doc->state_vv().encode(),
                                                             window_labels::DocumentWindowLabelStruct{1, window_labels::DocumentWindowType::Pdf},
                                                             0, CrdtDocKind::Show}));
  // The page takes what the core broadcast.
  for (const auto& update : core.events_for(kScript, events::crdt_update_event(1))) {
    // Updates of the other document kinds travel in the same event, and this replica can take just
    // those of the show.
    if (update.payload["docKind"] != "show") continue;
    ASSERT_TRUE(page.doc->import(payload_bytes(update.payload["update"])));
  }
  // Both sides are checked: the core must have kept its own write when it merged the page's, and
  // the page must have received the API's.
  for (const Json& show : {core_show(core), page.doc->to_json_value()}) {
    EXPECT_EQ(show["cues"][0]["cueNotes"], "osc notes");
    EXPECT_EQ(show["cues"][1]["cueNotes"], "page notes");
  }
  // Not only the notes but the whole document has to read the same on both sides.
  EXPECT_EQ(page.doc->to_json(), core_show(core).dump());

  // Saving writes the show as the page holds it.
  auto page_show = document_state::show_file_from_doc_json(page.doc->to_json());
  ASSERT_TRUE(page_show);
  const Json args = {{"showFile", file_struct::json_io::write_value(*page_show)}, {"pdfData", Json(Bytes{'%', 'P', 'D', 'F'})}};
  ASSERT_FALSE(core.ask("save_showfile_command", args).failed);
  core.settle();
  auto saved = shw_file::read_shw_file(core.dir / "Show.shw");
  ASSERT_TRUE(saved.has_value());
  // Reading the file back covers the whole way from an OSC message through the page to the disk.
  EXPECT_EQ(saved->show_file.cues.at(0).cue_notes, "osc notes");
  EXPECT_EQ(saved->show_file.cues.at(1).cue_notes, "page notes");
}

// The same addresses are read again after changes that arrive by different routes, so an answer
// kept from an earlier read would show up as stale.
TEST(OscApi, ACueReadAgainAnswersItsRecordAfterEveryKindOfChange) {
  ApiCore core;
  // Two addresses for one cue, by id and by place. They agree until the cue is deleted, and from
  // then on they must part.
  const std::string by_id = std::string("/orvelle/cue/id/") + kCue1 + "/get";
  const std::string first = "/orvelle/cue/index/1/get";
  // A reply is [address, [arguments]] and its first argument is JSON text, hence the second parse.
  // An error text is not JSON, so an unexpected failure throws here instead of passing on a wrong
  // value.
  auto read = [&](const std::string& address) {
    const Json replies = core.client(Json::array({Json::array({address, Json::array()})}), 1);
    return Json::parse(replies.at(0).at(1).at(0).get<std::string>());
  };
  // The argument is a string that itself contains JSON, so the inner object is dumped before it
  // goes into the message.
  auto write_notes = [&](const char* cue, const char* notes) {
    const Json set = Json::array({std::string("/orvelle/cue/id/") + cue + "/set",
                                  Json::array({Json::array({"s", Json{{"cueNotes", notes}}.dump()})})});
    core.client(Json::array({set}), 0);
  };
  // api_show gives the cues no notes, so the first read answers null. It also makes sure that a
  // read came before the first change.
  EXPECT_EQ(read(by_id)["cueNotes"], nullptr);
  EXPECT_EQ(read(first)["id"], kCue1);

  // A page's edit of that cue, then an API write of it, then one of the other cue.
  auto page = load_page(core, CrdtDocKind::Show);
  const Bytes edit = page.change([](crdt::Document& d) { set_notes(d, 0, "page"); });
  (void)core.run(core.actor().ask(ProcessInternalCrdtUpdate{
      edit, page.doc->state_vv().encode(), window_labels::DocumentWindowLabelStruct{1, window_labels::DocumentWindowType::Pdf}, 0,
      CrdtDocKind::Show}));
  EXPECT_EQ(read(by_id)["cueNotes"], "page");
  write_notes(kCue1, "osc");
  // Written after the first cue's notes to show that a change of one cue leaves the other's answer
  // alone.
  write_notes(kCue2, "other");
  EXPECT_EQ(read(by_id)["cueNotes"], "osc");
  EXPECT_EQ(read(first)["cueNotes"], "osc");

  // The first cue deleted: the first place holds the other cue now.
  core.client(Json::parse(std::string(R"([["/orvelle/cue/id/)") + kCue1 + R"(/delete", []]])"), 0);
  // A place is looked up anew with each read: after the deletion, index 1 leads to the second cue
  // with the notes it was given above.
  const Json now_first = read(first);
  EXPECT_EQ(now_first["id"], kCue2);
  EXPECT_EQ(now_first["cueNotes"], "other");
  // The id of the deleted cue must answer with an error and not with its last known record.
  EXPECT_EQ(core.client(Json::array({Json::array({by_id, Json::array()})}), 1).at(0).at(0), "/orvelle/error");
}

TEST(OscApi, OneCueSetSendsASmallUpdateToThePages) {
  ApiCore core;
  // Updates that were sent before the write are counted, so the check below sees just what the
  // write adds.
  const auto before = core.events_for(kScript, events::crdt_update_event(1)).size();
  core.client(Json::parse(std::string(R"([["/orvelle/cue/id/)") + kCue2 + R"(/set", [["s", "{\"cueNumber\":\"2.5\"}"]]]])"), 0);
  const auto updates = core.events_for(kScript, events::crdt_update_event(1));
  // One set gives one update, not one for each field or a second for the whole show.
  ASSERT_EQ(updates.size(), before + 1);
  // The limit checks that the update carries the changed field and not the document over again.
  EXPECT_LT(payload_bytes(updates.back().payload["update"]).size(), 400u);
}

TEST(OscApi, SubscribersHearOnceOfEveryChangeWhateverItsOrigin) {
  ApiCore core;
  // This peer keeps its port open for the whole test, whereas the process behind client() ends
  // after each run and could not receive later notifications.
  Peer subscriber;
  subscriber.send(osc::Message{"/orvelle/cue/index/2/subscribe", {"s2"}}, core.port);
  // The log entry shows that the request was handled before the peer looks for the answer.
  core.wait_until([&] { return core.log().size() == 1; });
  auto first = subscriber.receive();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->address, "/orvelle/reply/cue/index/2/subscribe");

  // Reads until nothing more arrives, so each call returns everything sent since the one before,
  // and a list of one element proves a single notification. Notifications use the address of the
  // matching get, with the subscription id first and the cue's JSON second. The notes are kept as
  // dumped JSON, so the expected values include their quotes.
  auto notifications = [&] {
    std::vector<std::string> notes;
    while (auto message = subscriber.receive()) {
      EXPECT_EQ(message->address, "/orvelle/reply/cue/index/2/get");
      EXPECT_EQ(std::get<std::string>(message->args[0].value), "s2");
      notes.push_back(Json::parse(std::get<std::string>(message->args[1].value))["cueNotes"].dump());
    }
    return notes;
  };

  // A page's edit.
  auto page = load_page(core, CrdtDocKind::Show);
  // Place 1 in the list is the cue subscribed to as index 2.
  const Bytes edit = page.change([](crdt::Document& d) { set_notes(d, 1, "page"); });
  (void)core.run(core.actor().ask(ProcessInternalCrdtUpdate{
      edit, page.doc->state_vv().encode(), window_labels::DocumentWindowLabelStruct{1, window_labels::DocumentWindowType::Pdf}, 0,
      CrdtDocKind::Show}));
  // Notifications may follow the answer to the update, so pending work has to finish before the
  // peer is drained.
  core.settle();
  EXPECT_EQ(notifications(), std::vector<std::string>{"\"page\""});

  // An API write; a change elsewhere sends nothing.
  const std::string writes = std::string(R"([["/orvelle/cue/id/)") + kCue2 +
                             R"(/set", [["s", "{\"cueNotes\":\"osc\"}"]]], ["/orvelle/cue/id/)" + kCue1 +
                             R"(/set", [["s", "{\"cueNotes\":\"other\"}"]]]])";
  // Both writes go out in one run, so a notification for the first cue would stand in the same
  // list as the expected one.
  core.client(Json::parse(writes), 0);
  core.settle();
  EXPECT_EQ(notifications(), std::vector<std::string>{"\"osc\""});

  // A collaboration peer's update.
  auto peer = load_page(core, CrdtDocKind::Show);
  const Bytes remote = peer.change([](crdt::Document& d) { set_notes(d, 1, "peer"); });
  (void)core.run(core.actor().ask(ProcessExternalCrdtUpdate{"Host", remote, peer.doc->state_vv().encode(), CrdtDocKind::Show}));
  core.settle();
  EXPECT_EQ(notifications(), std::vector<std::string>{"\"peer\""});

  // Deleting the cue ends the subscription once.
  core.client(Json::parse(std::string(R"([["/orvelle/cue/id/)") + kCue2 + R"(/delete", []]])"), 0);
  core.settle();
  // The closing message also has the subscription id first, so its content is in the second
  // argument.
  auto end = subscriber.receive();
  ASSERT_TRUE(end);
  EXPECT_EQ(std::get<std::string>(end->args[1].value), R"({"deleted":true,"subscriptionEnded":true})");
  // The end is announced once, and no further message follows it.
  EXPECT_FALSE(subscriber.receive());
}

TEST(OscApi, OnlyTheSubscribingHostCanUnsubscribe) {
  ApiCore core;
  Peer subscriber;
  subscriber.send(osc::Message{"/orvelle/warnings/subscribe", {"mine"}}, core.port);
  core.wait_until([&] { return core.log().size() == 1; });
  // Takes the confirmation off the socket and proves that the subscription exists before anyone
  // tries to end it.
  ASSERT_TRUE(subscriber.receive());
  // The same id from another host is unknown to it.
  osc::Endpoint stranger(ip::make_address_v4("192.0.2.7"), 9000);
  // The packet is handed straight to the actor with a made-up sender, because whatever this
  // machine sends over loopback arrives from the loopback address.
  auto result = core.run(core.actor().ask(HandleOscPackets{{osc::InboundPacket{osc::Message{"/orvelle/unsubscribe", {"mine"}}, stranger}}}));
  ASSERT_TRUE(result);
  // The log says the id was not found, so the stranger isn't told that it exists for someone else.
  EXPECT_EQ(core.last_status(), "Subscription ID was not found");
  // Its own host, from another port, may.
  EXPECT_EQ(core.client(Json::parse(R"([["/orvelle/unsubscribe", [["s", "mine"]]]])"), 1),
            Json::parse(R"([["/orvelle/reply/unsubscribe", ["mine"]]])"));
}

TEST(OscApi, AReplyTooLargeForOneDatagramBecomesAnErrorTheClientReceives) {
  file_struct::ShowFile show;
  // An entry such as {"id":"…","name":"LX-1"} takes 59 to 62 characters, so with commas and
  // brackets 1200 cues make a list of 74494 bytes. An IPv4 UDP datagram holds at most 65507.
  for (int n = 0; n < 1200; ++n) {
    file_struct::CueState cue;
    char id[40];
    // Padding n + 1 to twelve digits gives each cue its own id of 36 characters, from
    // ...000000000001 on, which fits the buffer with its end mark.
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n + 1);
    cue.id = file_struct::CueId::from_literal(id);
    cue.cue_number = std::to_string(n + 1);
    cue.cue_category = file_struct::fixed_ids::lighting;
    show.cues.push_back(cue);
  }
  // OscCore is used directly because the constructor of ApiCore would already have opened the
  // small show.
  OscCore core;
  core.open_show(true, "127.0.0.1", show);
  ASSERT_TRUE(core.wait_until([&] { return core.listening(); }));
  Peer client;
  client.send(osc::Message{"/orvelle/cues/get", {}}, core.port);
  ASSERT_TRUE(core.wait_until([&] { return core.log().size() == 1; }));
  auto reply = client.receive();
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->address, "/orvelle/error");
  const std::string error = std::get<std::string>(reply->args[0].value);
  // The sent log holds the list that could not go, whole, with the error the
  // client got, then the error reply itself; its window gets both.
  ASSERT_TRUE(core.wait_until([&] { return core.log("get_osc_send_log_command").size() == 2; }));
  const Json sent = core.log("get_osc_send_log_command");
  // The log shows a message as its address, a space and the argument in quotes, with the quotes
  // inside escaped. The two checks below look at both ends, so a shortened entry would fail.
  const std::string refused = sent[0]["message"];
  const std::string prefix = "/orvelle/reply/cues/get \"";
  ASSERT_TRUE(refused.starts_with(prefix + "[{\\\"id\\\":\\\"00000000-0000-4000-8000-000000000001\\\"")) << refused.substr(0, 80);
  ASSERT_TRUE(refused.ends_with("\\\"name\\\":\\\"LX-1200\\\"}]\"")) << refused.substr(refused.size() - 80);
  // Cuts off the prefix, which includes the opening quote, and the closing quote at the end.
  std::string list = refused.substr(prefix.size(), refused.size() - prefix.size() - 1);
  // Undoes the escaping in place: erasing the backslash puts the quote at `at`, and ++at steps
  // past it, so \"id\" becomes "id". The list has no other escapes to undo.
  for (std::size_t at = 0; (at = list.find("\\\"", at)) != std::string::npos; ++at) list.erase(at, 1);
  // Encoding the same message again gives the size the error has to name, so the test needs no
  // fixed number and covers address, type tags and padding as well as the list.
  const std::size_t bytes = osc::encode_message(osc::Message{"/orvelle/reply/cues/get", {list}})->size();
  EXPECT_EQ(error, "The reply is too large for one OSC datagram (" + std::to_string(bytes) + " bytes)");
  // The two entries differ in where the error stands: the list that could not go has it as its
  // status, while the error reply did go out and so counts as a success that carries the text in
  // errorMessage.
  EXPECT_EQ(sent[0]["status"], Json({{"error", error}}));
  EXPECT_TRUE(sent[0]["errorMessage"].is_null());
  EXPECT_EQ(sent[1]["message"], "/orvelle/error \"" + error + "\"");
  EXPECT_EQ(sent[1]["status"], "success");
  EXPECT_EQ(sent[1]["errorMessage"], error);
  // The window may get several updates while the log grows, so the test waits until the newest one
  // equals the full log.
  ASSERT_TRUE(core.wait_until([&] {
    const auto updates = core.payloads(kOutgoingLog, "osc_send_log_message");
    return !updates.empty() && updates.back() == sent;
  }));
  // A single cue still reads.
  client.send(osc::Message{"/orvelle/cue/index/1200/get", {}}, core.port);
  // The refused reply must not stop the server: a second request is taken in and answered, here
  // for the last of the 1200 cues.
  ASSERT_TRUE(core.wait_until([&] { return core.log().size() == 2; }));
  auto cue = client.receive();
  ASSERT_TRUE(cue);
  EXPECT_EQ(cue->address, "/orvelle/reply/cue/index/1200/get");
}

}  // namespace
}  // namespace document_test
