// The cue order: the shared cases (which the pages' own order passes as
// well, element for element), a plain stable sort's order wherever the
// comparison is consistent, and a complete order for any positions.
#include "transforms/show_state/cue_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>

namespace transforms::show_state {
namespace {

Json load_cases() {
  std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/tests/cases/cue_order.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

Json ids_in_order(const Json& cues, const std::vector<size_t>& order) {
  Json ids = Json::array();
  for (const size_t index : order) ids.push_back(cues[index]["id"]);
  return ids;
}

// The core's expectation: "coreOrder" where the pages read a cue otherwise.
const Json& expected_order(const Json& c) { return c.contains("coreOrder") ? c["coreOrder"] : c["order"]; }

TEST(CueOrder, SharedCases) {
  for (const Json& c : load_cases()) {
    SCOPED_TRACE(c["title"].get<std::string>());
    EXPECT_EQ(ids_in_order(c["cues"], cue_order(c["cues"])), expected_order(c));
    Json sorted = c["cues"];
    sort_cues(sorted);
    std::vector<size_t> identity(sorted.size());
    std::iota(identity.begin(), identity.end(), size_t{0});
    EXPECT_EQ(ids_in_order(sorted, identity), expected_order(c));
  }
}

TEST(CueOrder, ComparesByPageThenByHeightBeyondTheToleranceThenByX) {
  struct Row {
    Json a;
    Json b;
    int sign;
  };
  const Row rows[] = {
      {Json{{"cuePosition", {{"x", 0}, {"y", 0}, {"page", 1}}}}, Json{{"cuePosition", {{"x", 0}, {"y", 900}, {"page", 2}}}}, -1},
      {Json{{"cuePosition", {{"x", 300}, {"y", 500}, {"page", 2}}}}, Json{{"cuePosition", {{"x", 100}, {"y", 480}, {"page", 2}}}}, -1},
      {Json{{"cuePosition", {{"x", 300}, {"y", 500}, {"page", 2}}}}, Json{{"cuePosition", {{"x", 100}, {"y", 485}, {"page", 2}}}}, 1},
      {Json{{"cuePosition", {{"x", 5}, {"y", 500}, {"page", 2}}}}, Json{{"cuePosition", {{"x", 5}, {"y", 490}, {"page", 2}}}}, 0},
      // Read as page 0, x 0, y 0: before page 1.
      {Json{{"id", "a"}}, Json{{"cuePosition", {{"x", 0}, {"y", 0}, {"page", 1}}}}, -1},
      {Json{{"cuePosition", {{"x", "1"}, {"y", nullptr}, {"page", "3"}}}}, Json{{"cuePosition", {{"page", 0}}}}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.a.dump() + " vs " + row.b.dump());
    const int forward = compare_cues_by_position(row.a, row.b);
    EXPECT_EQ((forward > 0) - (forward < 0), row.sign);
    const int backward = compare_cues_by_position(row.b, row.a);
    EXPECT_EQ((backward > 0) - (backward < 0), -row.sign);
  }
}

Json cue_at(double x, double y, double page) {
  return Json{{"cuePosition", Json{{"x", x}, {"y", y}, {"page", page}}}};
}

double y_of(const Json& cue) { return cue["cuePosition"]["y"].get<double>(); }
double x_of(const Json& cue) { return cue["cuePosition"]["x"].get<double>(); }
double page_of(const Json& cue) { return cue["cuePosition"]["page"].get<double>(); }

// The comparison, written out again: consistent when rows are clearly apart.
bool pairwise_before(const Json& a, const Json& b) {
  if (page_of(a) != page_of(b)) return page_of(a) < page_of(b);
  const double dy = y_of(b) - y_of(a);
  if (std::abs(dy) > 15.0) return y_of(a) > y_of(b);
  return x_of(a) < x_of(b);
}

TEST(CueOrder, IsAStableSortWhereRowsAreClearlyApart) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    // Rows at least 40 apart, each cue within 7 of its row's line.
    Json cues = Json::array();
    const int rows = 1 + static_cast<int>(random() % 6);
    for (int row = 0; row < rows; ++row) {
      const double line = 800.0 - 40.0 * row - static_cast<double>(random() % 10);
      for (unsigned n = random() % 4; n > 0; --n) {
        cues.push_back(cue_at(static_cast<double>(random() % 50), line + static_cast<double>(random() % 15) - 7.0,
                              static_cast<double>(1 + random() % 2)));
      }
    }
    std::shuffle(cues.begin(), cues.end(), random);
    std::vector<size_t> expected(cues.size());
    std::iota(expected.begin(), expected.end(), size_t{0});
    std::stable_sort(expected.begin(), expected.end(),
                     [&](size_t a, size_t b) { return pairwise_before(cues[a], cues[b]); });
    EXPECT_EQ(cue_order(cues), expected) << cues.dump();
  }
}

// Crowded positions compare in cycles; the sort still takes every cue once
// and keeps the pages ascending, the part of the order that is consistent.
TEST(CueOrder, AnyPositionsSortIntoEveryCueOnceWithThePagesAscending) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    Json cues = Json::array();
    for (unsigned n = random() % 40; n > 0; --n) {
      cues.push_back(cue_at(static_cast<double>(random() % 30), static_cast<double>(random() % 60),
                            static_cast<double>(1 + random() % 3)));
      cues.back()["n"] = cues.size();
    }
    const std::vector<size_t> order = cue_order(cues);
    std::vector<size_t> taken = order;
    std::sort(taken.begin(), taken.end());
    std::vector<size_t> every(cues.size());
    std::iota(every.begin(), every.end(), size_t{0});
    ASSERT_EQ(taken, every) << cues.dump();
    Json sorted = cues;
    sort_cues(sorted);
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(sorted[i], cues[order[i]]);
    for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(page_of(sorted[i - 1]), page_of(sorted[i])) << cues.dump();
  }
}

}  // namespace
}  // namespace transforms::show_state
