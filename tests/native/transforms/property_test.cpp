// Random shows and session documents, changed by random valid calls of every
// transform: each result still reads as a current show (or session
// document) whose written form reads back equal, and a call that fails
// leaves the document exactly as it was.
#include <gtest/gtest.h>

#include <random>

#include "../migrations/random_show.hpp"
#include "crdt_state/session_doc.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "file_struct/show_file.hpp"
#include "transforms/transforms.hpp"

namespace transforms {
namespace {

namespace json_io = file_struct::json_io;

// One seeded engine feeds every draw of a run, so a failing seed can be repeated. Adding, removing
// or moving a draw shifts the draws after it and so changes the calls that a seed stands for. The
// distribution's results may also differ between standard libraries.
class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  // Gives 0 to bound - 1. A bound of 0 is answered without a draw, since bound - 1 would wrap
  // round to the largest size_t.
  size_t below(size_t bound) { return bound == 0 ? 0 : std::uniform_int_distribution<size_t>(0, bound - 1)(engine_); }
  bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }
  // Gives multiples of an eighth from 0 to just under limit: for 4 it draws 0 to 31, so the
  // largest is 31 / 8 = 3.875. Eighths are exact in binary, so writing and reading them back loses
  // nothing.
  double number(int limit) { return static_cast<double>(static_cast<int>(below(8 * limit))) / 8.0; }
  template <size_t N>
  const char* one_of(const char* const (&values)[N]) {
    return values[below(N)];
  }
  // The list must not be empty: below(0) gives 0 and at(0) then throws. ids_at keeps to this by
  // starting with one id, and list_of checks before it picks.
  const Json& pick(const Json& list) { return list.at(below(list.size())); }

 private:
  std::mt19937 engine_;
};

// Covers an empty text, quotes and a line break that JSON must escape, and characters of several
// bytes.
constexpr const char* kTexts[] = {"", "Go", "Fade \"slow\"", "Ä é 🎭", "line\nbreak"};
constexpr const char* kWarnings[] = {"duplicateCueNumber", "unassignedOscDestination", "cueNumberOutOfOrder",
                                     "incompatibleLinkedCueExtensions", "obscuredCue"};
constexpr const char* kVisibilities[] = {"visible", "hidden", "skipped"};
constexpr const char* kColumns[] = {"cueNumber", "category", "notes", "description", "pageNumber"};
constexpr const char* kWindows[] = {"Pdf", "Widgets", "OscLog", "OutgoingOscLog"};
constexpr const char* kFollowModes[] = {"manualScrolling", "jumpWhenOffScreen", "pageByPage", "alwaysFollow"};
// session_document gives starting selections to the first two at most, so session calls for the
// others also meet users without an entry.
constexpr const char* kUsers[] = {"__default__", "Sam", "Alex", "Newcomer"};
constexpr const char* kExtensions[] = {"flag", "timer", "osc", "clock"};

// The ids of the records under a JSON pointer, with one unknown id beside.
Json ids_at(const Json& state, const char* pointer) {
  // Keeps the list from being empty, which pick needs, and lets some calls name a record that
  // isn't there. With three records, one pick in four takes this id.
  Json ids = Json::array({"ee000000-0000-4000-8000-00000000000e"});
  const Json::json_pointer path(pointer);
  if (!state.contains(path)) return ids;
  for (const Json& record : state.at(path)) {
    if (record.is_object() && record.contains("id")) ids.push_back(record["id"]);
  }
  return ids;
}

Json point(Random& random) {
  return {{"x", random.number(600)}, {"y", random.number(800)}, {"page", 1 + random.below(5)}};
}

Json widget_position(Random& random) {
  return {{"horizontalAnchor", random.chance(50) ? "left" : "right"},
          {"verticalAnchor", random.chance(50) ? "top" : "bottom"},
          {"x", random.number(400)},
          {"y", random.number(400)}};
}

Json widget_size(Random& random) { return {{"width", random.number(300)}, {"height", random.number(300)}}; }

// Draws up to `most` entries with repeats allowed, so the calls also get empty lists and lists
// naming the same id twice.
Json list_of(Random& random, const Json& from, size_t most) {
  Json list = Json::array();
  for (size_t n = random.below(most + 1); n > 0 && !from.empty(); --n) list.push_back(random.pick(from));
  return list;
}

// Up to `most` names drawn from `values`, repeats allowed.
template <size_t N>
Json names(Random& random, const char* const (&values)[N], size_t most) {
  Json list = Json::array();
  for (size_t n = random.below(most + 1); n > 0; --n) list.push_back(random.one_of(values));
  return list;
}

// Valid arguments for a show or show-interface transform on `state`.
Json show_args(std::string_view name, Random& random, const Json& state) {
  // The shared values below are drawn before the name is looked at, so a call uses up random
  // numbers even for payloads it doesn't send. The ids come from the current state, so records
  // added by earlier calls can be picked by later ones.
  const Json cues = ids_at(state, "/cues");
  const Json categories = ids_at(state, "/cueCategories");
  const Json timers = ids_at(state, "/settings/timers");
  const Json destinations = ids_at(state, "/settings/networkDestinations");
  const std::string user = random.one_of(kUsers);
  const Json text = random.one_of(kTexts);
  const Json cue_payload = {{"cueNumber", std::to_string(random.below(50))},
                            {"cueCategory", random.pick(categories)},
                            {"cueNotes", random.chance(50) ? Json(text) : Json()},
                            {"cueDestination", random.chance(30)   ? Json{{"cueId", random.pick(cues)}}
                                               : random.chance(50) ? Json{{"pagePosition", point(random)}}
                                                                   : Json()},
                            {"cuePosition", point(random)},
                            {"cueDescription", text},
                            {"cueExtensions", Json::array({Json{{"flag", {{"flagged", true}, {"note", nullptr}}}}})},
                            {"ignoredWarningTypes", names(random, kWarnings, 5)}};
  const Json timer_payload = {{"name", text},
                              {"color", "#445566"},
                              {"direction", random.chance(50) ? "countUp" : "countDown"},
                              {"startingAt", random.below(100000)},
                              {"allowNegative", random.chance(50)}};
  const Json category_payload = {{"fullName", text}, {"shortHand", "ABCDEFGH"}, {"color", "#010203"},
                                 {"settings", {{"arrowsHidden", true}, {"hidePageLabel", false}, {"notesHidden", true},
                                               {"pageLabelNumber", false}, {"pageLabelCategory", true}}},
                                 {"defaultCueExtensions", names(random, kExtensions, 3)}};
  const Json destination_payload = {{"name", text}, {"ipAddress", "10.0.0.7"}, {"port", random.below(65536)}};
  const Json target = random.chance(50) ? "widgetsWindow" : "performance";
  // The id is that of the user's first widget in performanceLayout, whichever target was drawn. If
  // the user, the layout or the widget is missing, the pointer doesn't resolve and the fallback id
  // is used.
  const Json widget = state.value(Json::json_pointer("/userSettingsByUsername/" + user + "/performanceLayout/widgets/0/id"),
                                  Json("ee000000-0000-4000-8000-00000000000e"));
  auto with_id = [](Json payload, const Json& id) {
    payload["id"] = id;
    return payload;
  };
  // Runs from 0 to 5 whatever the length of the list, so a move can name a place past the end of a
  // short one.
  const Json index = Json(random.below(6));
  if (name == "setCue") {
    // Sends a partial change: each of the eight fields is included with a chance of 30%, so about
    // 6% of the calls (0.7 to the eighth power) carry the id alone.
    Json payload = {{"id", random.pick(cues)}};
    for (const auto& [key, value] : cue_payload.items()) {
      if (random.chance(30)) payload[key] = value;
    }
    return Json::array({payload});
  }
  // The result is the list of positional arguments, here with one entry. Json::array keeps it a
  // list, where plain braces around pairs that start with a string would make an object.
  if (name == "addCue") return Json::array({cue_payload});
  if (name == "deleteCue") return Json::array({Json{{"id", random.pick(cues)}}});
  if (name == "deleteCues") return Json::array({list_of(random, cues, 3)});
  if (name == "setTimer") return Json::array({with_id(Json{{"name", text}}, random.pick(timers))});
  if (name == "addTimer") return Json::array({timer_payload});
  if (name == "deleteTimer") return Json::array({Json{{"id", random.pick(timers)}}});
  if (name == "setWarnings") return Json::array({Json{{"disabledWarningTypes", names(random, kWarnings, 5)}}});
  if (name == "setVisibility") {
    return Json::array({user, Json{{"categoryId", random.pick(categories)}, {"visibility", random.one_of(kVisibilities)}}});
  }
  if (name == "setCueCategory") return Json::array({with_id(Json{{"fullName", text}}, random.pick(categories))});
  if (name == "addCueCategory") return Json::array({category_payload});
  if (name == "deleteCueCategory") return Json::array({Json{{"id", random.pick(categories)}}});
  if (name == "setGlobalSettings") return Json::array({Json{{"cueScale", random.number(4)}}});
  if (name == "setNetworkDestination") {
    // Half of these send a null port instead of a number from 0 to 65535.
    return Json::array({with_id(Json{{"port", random.chance(50) ? Json(random.below(65536)) : Json()}},
                                random.pick(destinations))});
  }
  if (name == "addNetworkDestination") return Json::array({destination_payload});
  if (name == "deleteNetworkDestination") return Json::array({Json{{"id", random.pick(destinations)}}});
  if (name == "setDisplaySettingsForUser") {
    return Json::array({user, random.chance(50) ? Json{{"zoomLevel", random.number(4)}}
                                                : Json{{"performanceLayout", {{"widgets", Json::array()}}}}});
  }
  if (name == "addWidget") {
    return Json::array({user, random.chance(50) ? Json("goButton") : Json{{"stopwatch", {{"timerId", random.pick(timers)}}}},
                        nullptr, widget_position(random), widget_size(random), target});
  }
  if (name == "deleteWidget" || name == "bringWidgetToFront") return Json::array({user, widget, target});
  if (name == "resetWidgets") return Json::array({user});
  if (name == "setWidgetSize") return Json::array({user, widget, widget_size(random), target});
  if (name == "setWidgetType") return Json::array({user, widget, "digitalClock", target});
  if (name == "setWidgetPosition") return Json::array({user, widget, widget_position(random), target});
  if (name == "moveCueCategory" || name == "moveTimerDefinition" || name == "moveNetworkDestination") {
    return Json::array({random.below(6), index});
  }
  if (name == "createCueCategory") return Json::array({category_payload});
  if (name == "reassignCueCategory") return Json::array({list_of(random, cues, 3), random.pick(categories)});
  if (name == "updateCueCategoryName" || name == "updateCueCategoryColor" || name == "updateCueCategoryShortName") {
    return Json::array({random.pick(categories), text});
  }
  if (name == "updateCueCategorySettings") return Json::array({random.pick(categories), category_payload["settings"]});
  if (name == "setCueCategoryVisibility") return Json::array({user, random.pick(categories), random.one_of(kVisibilities)});
  if (name == "setCueCategoryDefaultExtension") {
    return Json::array({random.pick(categories), random.one_of(kExtensions), random.chance(50)});
  }
  if (name == "ignoreCueWarning" || name == "unignoreCueWarning") return Json::array({random.pick(cues), random.one_of(kWarnings)});
  if (name == "setWarningTypeDisabled") return Json::array({random.one_of(kWarnings), random.chance(50)});
  if (name == "claimDefaultUser") return Json::array({random.chance(50) ? " Sam " : "Robin"});
  // Half of these calls send an empty object, so creation is tried without any of the fields as
  // well as with all of timer_payload.
  if (name == "createTimerDefinition") return Json::array({random.chance(50) ? timer_payload : Json::object()});
  if (name == "updateTimerDefinition") return Json::array({random.pick(timers), timer_payload});
  if (name == "createNetworkDestination") return Json::array({random.chance(50) ? destination_payload : Json::object()});
  if (name == "updateNetworkDestination") return Json::array({random.pick(destinations), destination_payload});
  if (name == "setDocumentWindowState") {
    return Json::array({user, random.one_of(kWindows),
                        Json{{"x", 10}, {"y", -20}, {"width", 800}, {"height", 600}, {"isOpen", random.chance(50)}}});
  }
  if (name == "setTableViewZoomLevel") return Json::array({user, random.number(3)});
  if (name == "setTableViewColumnWidths") return Json::array({user, Json{{"notes", random.below(400)}}});
  if (name == "setActiveSettingsSection") return Json::array({user, random.chance(50) ? Json(text) : Json(3)});
  if (name == "setPdfExportSettings") {
    return Json::array({user, Json{{"printWithCues", "none"}, {"generateTitlePage", random.chance(50)}}});
  }
  if (name == "setCsvExportSettings") {
    return Json::array({user, Json{{"selectedColumns", names(random, kColumns, 5)}, {"visibilityOption", "allCues"}}});
  }
  if (name == "setCsvExportFormat") return Json::array({user, random.chance(50) ? "etcEos" : "standardTable"});
  if (name == "setCsvExportVisibilityOption") return Json::array({user, "onlyVisibleCues"});
  // Up to six names from five columns, so a list of six is certain to repeat one.
  if (name == "setCsvExportSelectedColumns") return Json::array({user, names(random, kColumns, 6)});
  if (name == "setCsvExportCueListNumber") return Json::array({user, std::to_string(random.below(9))});
  if (name == "toggleCsvExportColumn") return Json::array({user, random.one_of(kColumns)});
  if (name == "setVerticalSnappingDisabled" || name == "setHorizontalSnappingDisabled") {
    return Json::array({user, random.chance(50)});
  }
  if (name == "setPerformanceCueFollowMode") return Json::array({user, random.one_of(kFollowModes)});
  // Gives -0.5 to 1.375 in steps of an eighth, so the position falls below 0 and above 1 as well
  // as between them.
  if (name == "setPerformanceCueJumpPosition") return Json::array({user, random.number(2) - 0.5});
  // Reached when a listed name has no branch above. The test is marked as failed but the run goes
  // on with an empty list, so a new show transform needs its arguments added here.
  ADD_FAILURE() << "no arguments for " << name;
  return Json::array();
}

// Valid arguments for a session transform.
Json session_args(std::string_view name, Random& random) {
  // Fixed ids rather than ids read from the state. session_document doesn't use "c4" or "t3", so
  // calls also name cues and timers the starting document knows nothing about.
  static const Json cues = Json::array({"c1", "c2", "c3", "c4"});
  static const Json timers = Json::array({"00000000-0000-4000-8000-000000000001", "t2", "t3"});
  const Json user = random.one_of(kUsers);
  const Json timer = random.pick(timers);
  const Json time = random.number(100000);
  if (name == "startTimer" || name == "stopTimer" || name == "resetTimer") return Json::array({timer, time});
  if (name == "setTimerTime") return Json::array({timer, time, random.number(1000)});
  if (name == "setTimerRuntime") {
    return Json::array({timer, Json{{"running", random.chance(50)}, {"startTime", time}, {"stashedTime", 5}}});
  }
  if (name == "deleteTimerRuntime") return Json::array({timer});
  if (name == "stopAndResetAllTimers") return Json::array({time});
  if (name == "setCueStandbyState") {
    constexpr const char* states[] = {"ready", "standby", "complete"};
    return Json::array({list_of(random, cues, 3), random.one_of(states)});
  }
  if (name == "deleteCueStandbyStates" || name == "pruneCueReferences") return Json::array({list_of(random, cues, 3)});
  if (name == "toggleSelectCueEdit" || name == "toggleSelectCuePerformance") return Json::array({random.pick(cues), user});
  if (name == "clearAllCueSelections" || name == "ensureActiveSessionSelections") return Json::array({user});
  // The remaining names take a list of cues and a user. There is no failure for an unlisted name
  // as in show_args, so a session transform with other arguments needs its own branch above this
  // line.
  return Json::array({list_of(random, cues, 3), user});
}

Json show_document(uint32_t seed) {
  Json show = json_io::write_value(test_support::random_clean_show(seed));
  // The name is copied before the erase. After it, operator[] would insert a null under the
  // missing key, and root would hold that instead of the show's own name.
  Json root = {{"defaultUsername", show["defaultUsername"]}};
  show.erase("defaultUsername");
  show["root"] = std::move(root);
  return show;
}

// Each part is present or absent by its own draw, so the runs start from full, partial and nearly
// empty documents. The draws come from the same Random as the calls that follow.
Json session_document(Random& random) {
  crdt_state::SessionDocRoot session;
  for (const char* user : {"__default__", "Sam"}) {
    if (random.chance(70)) session.selected_cues_edit_by_username[user] = {{"c1"}, {"c3"}};
    if (random.chance(70)) session.selected_cues_performance_by_username[user] = {{"c2"}};
  }
  if (random.chance(50)) session.cue_standby_states["c1"] = crdt_state::CueStandbyState::standby;
  if (random.chance(50)) session.root.timers["t2"] = {true, 1000, 20};
  return crdt_state::to_json(session);
}

// The document reads as R, and R written reads back equal.
template <class R>
void expect_reads_and_round_trips(const Json& document, std::string_view call) {
  // Compares the two values read, not the JSON texts, so a document may be written in another form
  // as long as it reads the same. The first ASSERT also guards the dereference of a failed read.
  auto read = json_io::read_value<R>(document);
  ASSERT_TRUE(read) << call << ": " << read.error().message;
  auto back = json_io::read_value<R>(json_io::write_value(*read));
  ASSERT_TRUE(back) << call;
  EXPECT_TRUE(*back == *read) << call;
}

// Makes 40 calls in a row on one document, each starting from what the last one left, so a bad
// result can also show up in a later call. A refused call is no failure in itself; the number that
// succeeded is returned for the caller to judge.
template <class R, class MakeArgs>
size_t run_calls(Json& state, std::span<const std::string_view> names, Random& random, MakeArgs make_args,
                 Status (*apply)(std::string_view, Json&, Args)) {
  size_t succeeded = 0;
  for (int step = 0; step < 40; ++step) {
    const std::string_view name = names[random.below(names.size())];
    const Json args = make_args(name, random, state);
    const std::string call = std::string(name) + " " + args.dump();
    // A full copy taken before the call, as apply changes state in place and the failure branch
    // needs something to compare with.
    const Json before = state;
    const auto& list = args.get_ref<const Json::array_t&>();
    if (auto status = apply(name, state, {list.data(), list.size()}); !status) {
      EXPECT_EQ(state, before) << call << " failed with " << status.error() << " and changed the document";
      // A call may be refused, for example for an unknown id, but not with an error text that
      // speaks of an internal error.
      EXPECT_EQ(status.error().find("internal error"), std::string::npos) << call << ": " << status.error();
      continue;
    }
    ++succeeded;
    expect_reads_and_round_trips<R>(state, call);
  }
  return succeeded;
}

// Show and interface names are mixed in one run, so each kind works on documents the other has
// changed. Both go through apply_show_transform here, while the case table sends its "showUi"
// cases through apply_show_ui_transform.
TEST(TransformProperties, RandomValidShowCallsKeepACurrentShow) {
  std::vector<std::string_view> names(show_transform_names().begin(), show_transform_names().end());
  names.insert(names.end(), show_ui_transform_names().begin(), show_ui_transform_names().end());
  size_t succeeded = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    Random random(seed);
    Json state = show_document(seed);
    // Checks the starting document first, so a fault in the random show isn't blamed on the first
    // call.
    expect_reads_and_round_trips<file_struct::ShowFile>(state, "the random show");
    succeeded += run_calls<file_struct::ShowFile>(
        state, names, random, [](std::string_view name, Random& r, const Json& s) { return show_args(name, r, s); },
        &apply_show_transform);
  }
  // Of 60 * 40 = 2400 calls more than 1800 must succeed. Some are expected to fail, as the
  // arguments include unknown ids, but a run of mostly refused calls would test little.
  EXPECT_GT(succeeded, 60u * 40u * 3u / 4u);
}

TEST(TransformProperties, RandomValidSessionCallsKeepASessionDocument) {
  size_t succeeded = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    Random random(seed);
    Json state = session_document(random);
    succeeded += run_calls<crdt_state::SessionDocRoot>(
        state, session_transform_names(), random,
        [](std::string_view name, Random& r, const Json&) { return session_args(name, r); }, &apply_session_transform);
  }
  // All 2400 calls must succeed, unlike the show test, so a session transform has to accept cues,
  // timers and users the document doesn't hold.
  EXPECT_EQ(succeeded, 60u * 40u);
}

}  // namespace
}  // namespace transforms
