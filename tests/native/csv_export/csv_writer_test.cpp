// The CSV writer, from the table that the pages' WebAssembly module is also
// checked against, and the quoting of single fields.
#include <gtest/gtest.h>

#include <fstream>

#include "csv_export/writer/csv_writer.hpp"

namespace csv_export {
namespace {

// The path starts from ORVELLE_SOURCE_DIR, so the test does not depend on the directory it is run
// from.
nlohmann::ordered_json cases() {
  std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/tests/cases/csv_export.json");
  return nlohmann::ordered_json::parse(in)["cases"];
}

TEST(CsvWriter, FollowsTheCaseTable) {
  for (const auto& c : cases()) {
    const auto name = c["name"].get<std::string>();
    auto csv = cues_to_csv_string(c["cues"], c["categories"], c["visible"], c["options"]);
    if (c.contains("errorPrefix")) {
      ASSERT_FALSE(csv) << name;
      // A search from the end limited to position 0 can match at the very start and nowhere else,
      // which makes this a prefix test.
      EXPECT_EQ(csv.error().rfind(c["errorPrefix"].get<std::string>(), 0), 0u) << name << ": " << csv.error();
      // The reader's own message follows the prefix.
      EXPECT_GT(csv.error().size(), c["errorPrefix"].get<std::string>().size()) << name;
    } else {
      ASSERT_TRUE(csv) << name << ": " << csv.error();
      EXPECT_EQ(*csv, c["csv"].get<std::string>()) << name;
    }
  }
}

TEST(CsvWriter, QuotesOnlyFieldsThatNeedIt) {
  // `plain` is the expected result of escape_csv_field and `table` that of
  // escape_table_text_field. The second also puts an apostrophe before a leading =, +, - or @,
  // inside the quotes if the field needs them. A sign further in, as in "a=b" or " =1", gets none.
  const struct {
    std::string_view field, plain, table;
  } rows[] = {
      {"", "", ""},
      {"Blackout", "Blackout", "Blackout"},
      {"a,b", "\"a,b\"", "\"a,b\""},
      {"say \"go\"", "\"say \"\"go\"\"\"", "\"say \"\"go\"\"\""},
      {"\"", "\"\"\"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\"", "\"two\nlines\""},
      {"cr\r", "\"cr\r\"", "\"cr\r\""},
      {"=1+1", "=1+1", "'=1+1"},
      {"+44 20", "+44 20", "'+44 20"},
      {"-", "-", "'-"},
      {"@SUM(1)", "@SUM(1)", "'@SUM(1)"},
      {"=HYPERLINK(\"x\",\"y\")", "\"=HYPERLINK(\"\"x\"\",\"\"y\"\")\"", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
      {"a=b", "a=b", "a=b"},
      {" =1", " =1", " =1"},
      {"Ünïcödé, „quotes“", "\"Ünïcödé, „quotes“\"", "\"Ünïcödé, „quotes“\""},
  };
  // Commas, double quotes and line breaks cause quoting, and inner double quotes are doubled. The
  // typographic quotes in the last row stay single; its comma is what gets it quoted.
  for (const auto& row : rows) {
    EXPECT_EQ(escape_csv_field(row.field), row.plain) << row.field;
    EXPECT_EQ(escape_table_text_field(row.field), row.table) << row.field;
  }
}

}  // namespace
}  // namespace csv_export
