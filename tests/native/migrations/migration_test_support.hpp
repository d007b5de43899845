#pragma once
// Helpers shared by the migration tests.
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/show_file.hpp"

namespace test_support {

inline bool is_v7(const nlohmann::ordered_json& value) {
  static const std::regex pattern("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  return value.is_string() && std::regex_match(value.get<std::string>(), pattern);
}

inline std::string read_source_file(const std::string& relative) {
  std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/" + relative, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + relative);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A current show from JSON text; the test fails on a text the reader refuses.
inline file_struct::ShowFile show_from_text(const std::string& text) {
  auto show = file_struct::json_io::read_text<file_struct::ShowFile>(text);
  if (!show) throw std::runtime_error("show does not read: " + show.error().message);
  return std::move(*show);
}

// The clean show of the repair tests: every reference resolves and every
// user sees every category, with every field the repair must carry across.
inline file_struct::ShowFile clean_show() {
  return show_from_text(read_source_file("tests/native/migrations/shows/clean_show.json"));
}

// The show as indented JSON text, for readable differences.
inline std::string show_text(const file_struct::ShowFile& show) {
  return file_struct::json_io::write_value(show).dump(1);
}

// Where two texts first differ, line by line, with a line of context.
inline std::string first_difference(const std::string& actual, const std::string& expected) {
  std::istringstream a(actual), b(expected);
  std::string line_a, line_b, previous;
  for (size_t line = 1;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, line_a));
    const bool more_b = static_cast<bool>(std::getline(b, line_b));
    if (!more_a && !more_b) return {};
    if (!more_a || !more_b || line_a != line_b) {
      return "line " + std::to_string(line) + " after `" + previous + "`:\n  actual:   " + (more_a ? line_a : "<end>") +
             "\n  expected: " + (more_b ? line_b : "<end>");
    }
    previous = line_a;
  }
}

}  // namespace test_support

// Equal shows; when they differ, where their JSON texts first differ.
#define EXPECT_SAME_SHOW(actual, expected)                                                                  \
  do {                                                                                                      \
    const std::string difference =                                                                          \
        test_support::first_difference(test_support::show_text(actual), test_support::show_text(expected)); \
    EXPECT_TRUE(difference.empty()) << difference;                                                          \
    EXPECT_TRUE((actual) == (expected));                                                                    \
  } while (false)
