// The merge table, natively: each case's merged show checked field by field.
#include <gtest/gtest.h>

#include <set>

#include "merge/show_merge.hpp"
#include "merge_cases.hpp"

namespace {

using merge_cases::Json;

// Fields are matched by place, so this order has to follow the request's own.
merge::MergeRequestText request_of(const merge_cases::MergeTexts& t) {
  return {t.current_show,    t.incoming_show, t.category_ids,        t.category_options, t.timer_ids,
          t.timer_options,   t.destination_ids, t.destination_options, t.warning_ignores,  t.display_settings};
}

// Every id the merge made is a version-7 UUID, and no list holds one id twice.
void expect_fresh_ids_sound(const Json& raw, const merge_cases::MergeTexts& texts) {
  auto check_list = [](const Json& list, const char* what) {
    std::set<std::string> seen;
    for (const Json& item : list) {
      const std::string id = item.at("id").get<std::string>();
      // insert reports false in `second` when the id is already in the set. EXPECT rather than
      // ASSERT lets the remaining items and lists be checked as well.
      EXPECT_TRUE(seen.insert(id).second) << what << " holds " << id << " twice";
    }
  };
  check_list(raw.at("cues"), "cues");
  check_list(raw.at("cueCategories"), "categories");
  check_list(raw.at("settings").at("timers"), "timers");
  check_list(raw.at("settings").at("networkDestinations"), "destinations");
  for (const Json& cue : raw.at("cues")) {
    const std::string id = cue.at("id").get<std::string>();
    const bool made_here = texts.current_show.find(id) == std::string::npos && texts.incoming_show.find(id) == std::string::npos;
    if (made_here) {
      // Groups of 8 and 4 digits with their hyphens fill positions 0 to 13, so position 14 is the
      // first digit of the third group, which holds the UUID version.
      EXPECT_EQ(id.at(14), '7') << id;
    }
  }
}

class MergeCases : public testing::TestWithParam<merge_cases::Case> {};

TEST_P(MergeCases, MergedShowMatches) {
  const merge_cases::Case& test_case = GetParam();
  auto merged = merge::apply_merge(request_of(test_case.texts));
  if (test_case.error) {
    // ASSERT ends the test here, so error() below is not read from a merge that succeeded.
    ASSERT_FALSE(merged) << "merged although an error was expected";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check: the rest of the message may vary.
    EXPECT_EQ(merged.error().rfind(*test_case.error, 0), 0u) << merged.error();
    return;
  }
  ASSERT_TRUE(merged) << merged.error();
  const Json raw = Json::parse(*merged);
  const Json named = merge_cases::with_new_ids_named(raw, test_case.texts);
  if (auto found = merge_cases::mismatch(named, test_case)) ADD_FAILURE() << *found << "\nmerged: " << named.dump();
  // Takes `raw`, not `named`: a name such as "new:1" no longer shows the version digit.
  expect_fresh_ids_sound(raw, test_case.texts);
}

// GoogleTest allows only letters, digits and underscores in these names, so the index is used, and
// PrintTo supplies the case's readable name in reports.
std::string case_name(const testing::TestParamInfo<merge_cases::Case>& info) { return "case_" + std::to_string(info.index); }

// The table is loaded while tests are being registered, so an exception from load_cases stops the
// run before any test starts.
INSTANTIATE_TEST_SUITE_P(Table, MergeCases, testing::ValuesIn(merge_cases::load_cases()), case_name);

// Merging reads each argument with its own message, so the page can say which part was wrong.
TEST(MergeArguments, EachArgumentNamesItselfWhenUnreadable) {
  const std::string show = R"({"cues":[],"settings":{"cueScale":1,"cueDestinationScale":1,)"
                           R"("independantNumbersForCueCategories":true,"networkDestinations":[],"timers":[]}})";
  const struct {
    int argument;
    const char* prefix;
  } rows[] = {
      {0, "Failed to parse current show: "},
      {2, "Failed to parse selected category IDs: "},
      {3, "Failed to parse merge options: "},
      {4, "Failed to parse selected timer IDs: "},
      {5, "Failed to parse timer merge options: "},
      {6, "Failed to parse selected network destination IDs: "},
      {7, "Failed to parse network destination merge options: "},
      {8, "Failed to parse merge warning ignores flag: "},
      {9, "Failed to parse merge display settings flag: "},
  };
  for (const auto& row : rows) {
    // Everything except the row's argument is readable, so the message must come from that one.
    std::string texts[10] = {show, show, "[]", "[]", "[]", "[]", "[]", "[]", "false", "false"};
    // An array that is never closed can't be parsed as a list, a show or a flag, so one text
    // serves all rows.
    texts[row.argument] = "[\"x\"";
    auto merged = merge::apply_merge({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6], texts[7],
                                      texts[8], texts[9]});
    ASSERT_FALSE(merged) << row.prefix;
    EXPECT_EQ(merged.error().rfind(row.prefix, 0), 0u) << merged.error();
  }
}

}  // namespace
