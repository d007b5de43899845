// The shared table of hand-made layouts (tests/cases/cue_migration.json),
// natively; web/src/common/pdf_migration.test.ts runs it in WebAssembly.
#include <gtest/gtest.h>

#include "layout_notation.hpp"
#include "pdf_migration/migrate_cue_positions.hpp"

namespace {

using json = nlohmann::json;

// [x, y, page] or null against a written position or null; coordinates
// compare as the 32-bit floats both sides hold.
void expect_position(const json& expected, const json& actual, const std::string& what) {
  // Names the position in the message of a failure, since the same checks run for three positions
  // of each cue.
  SCOPED_TRACE(what);
  if (expected.is_null()) {
    EXPECT_TRUE(actual.is_null()) << actual.dump();
    return;
  }
  // A failed ASSERT leaves only this helper, before the lookups below would fail on a null; the
  // caller goes on with the next position.
  ASSERT_TRUE(actual.is_object()) << actual.dump();
  // Both sides are narrowed to float and compared exactly. As doubles, a 0.1 from the table and a
  // 0.1 that had been held as a float could differ.
  EXPECT_EQ(expected[0].get<float>(), actual["x"].get<float>());
  EXPECT_EQ(expected[1].get<float>(), actual["y"].get<float>());
  EXPECT_EQ(expected[2].get<uint32_t>(), actual["page"].get<uint32_t>());
}

// Checks the cues one by one in order, then the totals, which are worked out from the table's own
// expectations: three cues, two of them fullyMigrated, must give totalCues 3 and
// successfullyMapped 2.
void expect_report(const json& test_case, const json& report) {
  const json& expected = test_case.at("expect");
  ASSERT_EQ(report["cues"].size(), expected.size());
  size_t mapped = 0;
  for (size_t k = 0; k < expected.size(); ++k) {
    const json& want = expected[k];
    const json& got = report["cues"][k];
    SCOPED_TRACE("cue " + want["cueNumber"].get<std::string>());
    EXPECT_EQ(got["cueNumber"], want["cueNumber"]);
    expect_position(want["cuePosition"], got["cuePosition"], "cuePosition");
    // A case may leave out the two page positions, which then means null; cuePosition has to be
    // written out.
    expect_position(want.value("pagePosition", json()), got["pagePosition"], "pagePosition");
    expect_position(want.value("pagePosition2", json()), got["pagePosition2"], "pagePosition2");
    EXPECT_EQ(got["fullyMigrated"], want["fullyMigrated"]);
    if (want["fullyMigrated"].get<bool>()) ++mapped;
  }
  EXPECT_EQ(report["totalCues"], expected.size());
  EXPECT_EQ(report["successfullyMapped"], mapped);
  EXPECT_EQ(report["nulledCueNumbers"], test_case.at("nulledCueNumbers"));
}

TEST(CueMigrationCases, EveryCaseOfTheSharedTableGivesItsPositionsOrItsError) {
  for (const json& test_case : layout_notation::load_cases()) {
    SCOPED_TRACE(test_case.at("name").get<std::string>());
    const auto texts = layout_notation::case_texts(test_case);
    const std::string answer = pdf_migration::migrate_cue_positions_answer(texts.old_model, texts.new_model, texts.cues);
    // Compares the exact text, including key order and number format, which the parsed checks
    // below cannot see.
    if (test_case.contains("answer")) {
      EXPECT_EQ(answer, test_case["answer"].get<std::string>());
    }
    const json parsed = json::parse(answer);
    if (test_case.contains("error")) {
      // An answer without an error reads as "" here, so it fails the comparison and prints the
      // whole answer.
      EXPECT_EQ(parsed.value("error", ""), test_case["error"].get<std::string>()) << answer;
    } else if (test_case.contains("expect")) {
      ASSERT_TRUE(parsed.contains("ok")) << answer;
      expect_report(test_case, parsed["ok"]);
    }
  }
}

}  // namespace
