#pragma once
// The shared merge table (tests/cases/merge.json): its cases expanded into
// the texts the merge takes, and the check of a merged show against a
// case's expectations. Used by the native test and by the tool that hands
// the same texts to the pages' test.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace merge_cases {

using Json = nlohmann::ordered_json;

struct MergeTexts {
  std::string current_show;
  std::string incoming_show;
  std::string category_ids;
  std::string category_options;
  std::string timer_ids;
  std::string timer_options;
  std::string destination_ids;
  std::string destination_options;
  std::string warning_ignores;
  std::string display_settings;
};

struct Case {
  std::string name;
  MergeTexts texts;
  Json expect;
  std::optional<std::string> error;  // the start of the expected error text
};

std::vector<Case> load_cases();

// Test reports name the case.
inline void PrintTo(const Case& test_case, std::ostream* out) { *out << test_case.name; }

// Ids that appear in neither show become "new:1", "new:2", ... by first
// appearance (values and keys alike) in "cues", "cueCategories",
// "settings" and then "userSettingsByUsername".
Json with_new_ids_named(const Json& merged, const MergeTexts& texts);

// The first difference between the merged show and the case's expectations.
std::optional<std::string> mismatch(const Json& merged, const Case& test_case);

Json texts_json(const MergeTexts& texts);

}  // namespace merge_cases
