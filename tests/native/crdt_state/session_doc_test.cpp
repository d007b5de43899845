/*
 * Checks the path a session takes from a SessionDocRoot through to_json into a CRDT document, out
 * again as JSON text, and back through session_from_json_text. The first two tests go the whole
 * way round and compare for equality, so a field lost on either side shows up. The others hand the
 * reader literal JSON to pin down what it accepts, converts and refuses. Failures come back as an
 * error value with a message and are checked without exceptions.
 */
#include "crdt_state/session_doc.hpp"

#include <gtest/gtest.h>

#include "crdt_state/crdt_doc_type.hpp"

namespace crdt_state {
namespace {

TEST(SessionDocRoot, ANewSessionDocumentHoldsEmptyTimersInRoot) {
  auto doc = CrdtDocType::initialize_top_level_from_serializable(to_json(SessionDocRoot{}));
  ASSERT_TRUE(doc);
  const auto value = (*doc)->to_json_value();
  EXPECT_EQ(value["root"], nlohmann::ordered_json::parse(R"({"timers": {}})"));
  // Empty maps are written out as `{}` and not left out, so the members exist in a new document.
  EXPECT_EQ(value["selectedCuesEditByUsername"], nlohmann::ordered_json::object());
  EXPECT_EQ(value["cueStandbyStates"], nlohmann::ordered_json::object());
  // Reads back whole from the document's own JSON.
  auto read = session_from_json_text((*doc)->to_json());
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(*read, SessionDocRoot{});
}

TEST(SessionDocRoot, RoundTripsThroughTheDocument) {
  SessionDocRoot session;
  session.selected_cues_edit_by_username["anna"] = {{"c1"}, {"c2"}};
  // A user with an empty selection has to come back as a present key with an empty list, not
  // vanish.
  session.selected_cues_performance_by_username["__default__"] = {};
  session.cue_standby_states["c1"] = CueStandbyState::standby;
  // The half in the start time would be lost if the value passed through an integer on its way.
  session.root.timers["t1"] = TimerStruct{true, 1700000000000.5, 250.0};
  auto doc = CrdtDocType::initialize_top_level_from_serializable(to_json(session));
  ASSERT_TRUE(doc);
  auto read = session_from_json_text((*doc)->to_json());
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(*read, session);
}

TEST(SessionDocRoot, SelectionEntriesBecomeCueIdStrings) {
  // Whole numbers are turned into their decimal text: 3 and 3.0 both give "3". The largest
  // unsigned 64-bit value keeps all its digits, which it would not if it went through a double or
  // a signed integer.
  auto read = session_from_json_text(
      R"({"selectedCuesEditByUsername": {"anna": [3, "b1", 3.0, -2, 18446744073709551615]},
          "selectedCuesPerformanceByUsername": {}})");
  ASSERT_TRUE(read) << read.error().text();
  std::vector<std::string> ids;
  for (const auto& id : read->selected_cues_edit_by_username.at("anna")) ids.push_back(id.value);
  EXPECT_EQ(ids, (std::vector<std::string>{"3", "b1", "3", "-2", "18446744073709551615"}));
  // The input has neither of these members, and the reader leaves both maps empty instead of
  // failing.
  EXPECT_TRUE(read->cue_standby_states.empty());
  EXPECT_TRUE(read->root.timers.empty());
}

TEST(SessionDocRoot, RefusesWhatIsNotACueId) {
  // 3.5 is refused although 3.0 is accepted above, because it has no whole-number form.
  const struct {
    const char* entry;
    const char* message;
  } cases[] = {
      {"3.5", "cue ID must be a string, got 3.5"},
      {"true", "cue ID must be a string, got true"},
      {"null", "cue ID must be a string, got null"},
      {"[1]", "cue ID must be a string, got [1]"},
      {R"({"a":1})", "cue ID must be a string, got {\"a\":1}"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"selectedCuesEditByUsername": {"u": [)") + c.entry +
                             R"(]}, "selectedCuesPerformanceByUsername": {}})";
    auto read = session_from_json_text(text);
    ASSERT_FALSE(read) << c.entry;
    EXPECT_EQ(read.error().message, c.message);
  }
}

TEST(SessionDocRoot, ReportsMissingAndRepeatedMembers) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"selectedCuesEditByUsername": {}})", "missing field `selectedCuesPerformanceByUsername`"},
      {R"({"selectedCuesEditByUsername": {}, "selectedCuesPerformanceByUsername": {},
           "root": {"timers": {"t": {"running": true, "startTime": 1}}}})",
       "missing field `stashedTime`"},
      {R"({"selectedCuesEditByUsername": {}, "selectedCuesEditByUsername": {}, "selectedCuesPerformanceByUsername": {}})",
       "duplicate field `selectedCuesEditByUsername`"},
  };
  for (const auto& c : cases) {
    auto read = session_from_json_text(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message, c.message);
    // Whether a member is missing or repeated, the error also carries a position in the text.
    EXPECT_TRUE(read.error().position.has_value());
  }
}

TEST(SessionDocRoot, AcceptsTheArrayFormAndSkipsUnknownMembers) {
  // Array elements are matched by place: the first is the edit selections, the second the
  // performance selections.
  auto array_form = session_from_json_text(R"([{"u": ["a"]}, {}])");
  ASSERT_TRUE(array_form) << array_form.error().text();
  EXPECT_EQ(array_form->selected_cues_edit_by_username.at("u").front().value, "a");
  auto unknown = session_from_json_text(
      R"({"selectedCuesEditByUsername": {}, "selectedCuesPerformanceByUsername": {}, "extra": [1, {"x": 2}]})");
  EXPECT_TRUE(unknown);
  auto timer_array = session_from_json_text(
      R"({"selectedCuesEditByUsername": {}, "selectedCuesPerformanceByUsername": {},
          "root": {"timers": {"t": [false, 1.5, 2]}}})");
  ASSERT_TRUE(timer_array) << timer_array.error().text();
  // A timer array is read as running, start time, stashed time, and the integer 2 becomes 2.0.
  EXPECT_EQ(timer_array->root.timers.at("t"), (TimerStruct{false, 1.5, 2.0}));
}

TEST(SessionDocRoot, StandbyStatesAreOneOfThreeNames) {
  auto bad = session_from_json_text(
      R"({"selectedCuesEditByUsername": {}, "selectedCuesPerformanceByUsername": {}, "cueStandbyStates": {"c": "busy"}})");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.error().message.find("unknown variant `busy`"), std::string::npos) << bad.error().message;
}

}  // namespace
}  // namespace crdt_state
