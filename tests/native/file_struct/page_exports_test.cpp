// The page operations of the show-file model, from the table that the
// WebAssembly module is also checked against.
#include <gtest/gtest.h>

#include <fstream>

#include "file_struct/page_exports.hpp"

namespace file_struct::page_exports {
namespace {

nlohmann::ordered_json cases() {
  std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/tests/native/file_struct/page_exports_cases.json");
  return nlohmann::ordered_json::parse(in);
}

TEST(PageExports, DefaultsAreTheTablesValues) {
  const auto table = cases()["defaults"];
  // Compared as plain JSON values: 330.0 and 330 are the same number to a page.
  auto same = [](const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
    return nlohmann::json::parse(a.dump()) == nlohmann::json::parse(b.dump());
  };
  EXPECT_TRUE(same(default_cue_categories(), table["get_default_cue_categories"]));
  EXPECT_TRUE(same(default_cue_category_settings(), table["get_default_cue_category_settings"]));
  EXPECT_TRUE(same(default_widgets(), table["get_default_widgets"]));
  EXPECT_TRUE(same(default_pdf_export_settings(), table["get_default_pdf_export_settings"]));
  EXPECT_TRUE(same(default_csv_export_settings(), table["get_default_csv_export_settings"]));
  // Keys come in the written order.
  const auto categories = default_cue_categories();
  std::vector<std::string> keys;
  for (const auto& [key, _] : categories[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "fullName", "shortHand", "color", "visible", "settings",
                                             "defaultCueExtensions"}));
}

TEST(PageExports, ValidateCueStateFollowsTheTable) {
  const auto table = cases();
  for (const auto& c : table["validate_cue_state"]) {
    const auto error = validate_cue_state(c["cue"].dump());
    if (c["error"].is_null()) {
      EXPECT_FALSE(error) << c["name"] << ": " << *error;
    } else {
      ASSERT_TRUE(error) << c["name"];
      EXPECT_EQ(*error, c["error"].get<std::string>()) << c["name"];
    }
  }
  EXPECT_EQ(validate_cue_state("{").value(), "EOF while parsing an object");
}

}  // namespace
}  // namespace file_struct::page_exports
