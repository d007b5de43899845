// The shared table of transform cases, run natively: every case gives the
// error text or the document the table expects, and a failed call leaves
// the document exactly as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "case_runner.hpp"
#include "transforms/new_ids.hpp"
#include "transforms/transforms.hpp"

namespace transform_cases {
namespace {

// A file that can't be opened leaves the text empty, and parsing empty text throws, so a wrong
// path can't pass as a table without cases.
Json load_table() {
  std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/tests/cases/transforms.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

// Pairs each input with its raw case by index, which relies on read_cases keeping the table's
// order and giving one input per case. It throws on a bad table because ASSERT macros need a
// function returning void.
std::vector<std::pair<CaseInput, Json>> load_cases() {
  const Json table = load_table();
  auto inputs = read_cases(table);
  if (!inputs) throw std::runtime_error(inputs.error());
  std::vector<std::pair<CaseInput, Json>> cases;
  for (size_t i = 0; i < inputs->size(); ++i) cases.emplace_back(std::move((*inputs)[i]), table["cases"][i]);
  return cases;
}

// Uses the apply functions, which change the given state, where answer uses the dispatch
// functions, which return a new document. Both start the ids at first_id.
transforms::Status apply_in_place(const CaseInput& input, Json& state) {
  transforms::ScopedIdSource ids(transforms::counting_id_source(input.first_id));
  const auto& list = input.args.get_ref<const Json::array_t&>();
  const transforms::Args args(list.data(), list.size());
  if (input.family == "session") return transforms::apply_session_transform(input.transform, state, args);
  if (input.family == "showUi") return transforms::apply_show_ui_transform(input.transform, state, args);
  return transforms::apply_show_transform(input.transform, state, args);
}

// An ASSERT here ends this helper alone, so the calling loop goes on to the next case. A case with
// "error" is checked for its text and nothing else.
void check_expectations(const CaseInput& input, const Json& expected, const Json& answer) {
  if (expected.contains("error")) {
    ASSERT_TRUE(answer.contains("error")) << "succeeded: " << answer.dump();
    EXPECT_EQ(answer["error"], expected["error"]);
    return;
  }
  ASSERT_TRUE(answer.contains("ok")) << answer["error"];
  const Json& result = answer["ok"];
  const Json expect_list = expected.value("expect", Json::object());
  const Json texts_list = expected.value("texts", Json::object());
  const Json absent_list = expected.value("absent", Json::array());
  const Json ids_list = expected.value("ids", Json::object());
  if (expected.value("unchanged", false)) {
    EXPECT_EQ(result, input.state) << result.dump();
  }
  for (const auto& [pointer, value] : expect_list.items()) {
    const Json::json_pointer path(pointer);
    ASSERT_TRUE(result.contains(path)) << pointer << " is missing";
    // Json compares numbers by value, so an expected 1 also accepts 1.0. The "texts" check below
    // tells them apart, as dump gives "1" for one and "1.0" for the other.
    EXPECT_EQ(result.at(path), value) << pointer << " is " << result.at(path).dump();
  }
  // A value's exact text, where the kind of number matters.
  for (const auto& [pointer, text] : texts_list.items()) {
    const Json::json_pointer path(pointer);
    ASSERT_TRUE(result.contains(path)) << pointer << " is missing";
    EXPECT_EQ(result.at(path).dump(), text.get<std::string>()) << pointer;
  }
  for (const Json& pointer : absent_list) {
    EXPECT_FALSE(result.contains(Json::json_pointer(pointer.get<std::string>()))) << pointer << " is present";
  }
  for (const auto& [pointer, ids] : ids_list.items()) {
    // Compares the whole list in order, so an extra, missing or moved record fails. A record
    // without an id counts as null.
    Json found = Json::array();
    for (const Json& record : result.at(Json::json_pointer(pointer))) found.push_back(record.value("id", Json()));
    EXPECT_EQ(found, ids) << pointer;
  }
}

TEST(TransformCases, EveryCaseAnswersAsTheTableSays) {
  for (const auto& [input, expected] : load_cases()) {
    SCOPED_TRACE(input.family + " " + input.transform + ": " + input.title);
    check_expectations(input, expected, Json::parse(answer(input)));
  }
}

TEST(TransformCases, AFailedCallLeavesTheDocumentAsItWas) {
  size_t failures = 0;
  for (const auto& [input, expected] : load_cases()) {
    SCOPED_TRACE(input.family + " " + input.transform + ": " + input.title);
    Json state = input.state;
    const auto status = apply_in_place(input, state);
    if (status) continue;
    ++failures;
    // Comparing texts also catches a changed key order or an integer turned into a float.
    EXPECT_EQ(state.dump(), input.state.dump());
  }
  // Without this the test would pass if no case failed at all.
  EXPECT_GT(failures, 0u);
}

TEST(TransformCases, EveryTransformHasACase) {
  std::set<std::pair<std::string, std::string>> covered;
  for (const auto& [input, expected] : load_cases()) {
    // Names from both show lists are looked up under "show" below, so a case of either family
    // covers them.
    const std::string family = input.family == "showUi" ? "show" : input.family;
    covered.insert({family, input.transform});
  }
  for (const auto names : {transforms::show_transform_names(), transforms::show_ui_transform_names()}) {
    for (const std::string_view name : names) EXPECT_TRUE(covered.contains({"show", std::string(name)})) << name;
  }
  for (const std::string_view name : transforms::session_transform_names()) {
    EXPECT_TRUE(covered.contains({"session", std::string(name)})) << name;
  }
  // Pins the total, so adding or removing a transform fails here until the number is changed too.
  EXPECT_EQ(transforms::show_transform_names().size() + transforms::show_ui_transform_names().size() +
                transforms::session_transform_names().size(),
            78u);
}

}  // namespace
}  // namespace transform_cases
