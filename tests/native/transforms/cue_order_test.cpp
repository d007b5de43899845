// The cue order: the shared cases (which the pages' own order passes as
// well), the pairwise "same row within 15, else higher first" order wherever
// cues sit on clearly separate rows, and one well-defined order for any
// positions.
#include "transforms/show_state/cue_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(CueOrder, SharedCases) {
  for (const Json& c : load_cases()) {
    SCOPED_TRACE(c["title"].get<std::string>());
    EXPECT_EQ(ids_in_order(c["cues"], cue_order(c["cues"])), c["order"]);
    Json sorted = c["cues"];
    sort_cues(sorted);
    EXPECT_EQ(ids_in_order(sorted, std::vector<size_t>(cue_order(sorted))), c["order"]);
  }
}

Json cue_at(double x, double y, double page) {
  return Json{{"cuePosition", Json{{"x", x}, {"y", y}, {"page", page}}}};
}

double y_of(const Json& cue) { return cue["cuePosition"]["y"].get<double>(); }
double x_of(const Json& cue) { return cue["cuePosition"]["x"].get<double>(); }
double page_of(const Json& cue) { return cue["cuePosition"]["page"].get<double>(); }

// The pairwise comparison: consistent only when rows are clearly apart.
bool pairwise_before(const Json& a, const Json& b) {
  if (page_of(a) != page_of(b)) return page_of(a) < page_of(b);
  const double dy = y_of(b) - y_of(a);
  if (std::abs(dy) > kSameRowTolerance) return y_of(a) > y_of(b);
  return x_of(a) < x_of(b);
}

TEST(CueOrder, AgreesWithThePairwiseOrderWhereRowsAreClearlyApart) {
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

TEST(CueOrder, AnyPositionsSortIntoOneOrderThatSortingAgainKeeps) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    Json cues = Json::array();
    for (unsigned n = random() % 40; n > 0; --n) {
      cues.push_back(cue_at(static_cast<double>(random() % 30), static_cast<double>(random() % 60), 1));
      cues.back()["n"] = cues.size();
    }
    Json sorted = cues;
    sort_cues(sorted);
    std::vector<size_t> identity(sorted.size());
    std::iota(identity.begin(), identity.end(), size_t{0});
    EXPECT_EQ(cue_order(sorted), identity) << cues.dump();
    EXPECT_EQ(sorted.size(), cues.size());
  }
}

}  // namespace
}  // namespace transforms::show_state
