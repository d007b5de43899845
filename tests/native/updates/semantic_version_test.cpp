/*
 * Checks which texts parse as versions and how parsed versions are ordered, using pairs that must
 * compare strictly in both directions.
 */
#include "updates/semantic_version.hpp"

#include <gtest/gtest.h>

namespace updates {
namespace {

// Passes on the result of compare. A text that does not parse fails the test and gives 0, so an
// empty result is not dereferenced.
int order(const char* a, const char* b) {
  auto left = parse_semantic_version(a);
  auto right = parse_semantic_version(b);
  EXPECT_TRUE(left && right) << a << " / " << b;
  return left && right ? compare(*left, *right) : 0;
}

TEST(SemanticVersion, OrdersReleasesPreReleasesAndBuilds) {
  struct Case {
    const char* lower;
    const char* higher;
  };
  // Numeric parts compare as numbers, so 0.9.0 is below 0.10.0 and beta.2 below beta.11. Build
  // metadata counts as well, unlike in the precedence rules of Semantic Versioning: 1.0.0 is below
  // 1.0.0+build.1.
  for (const auto& [lower, higher] : std::initializer_list<Case>{
           {"0.13.2", "0.13.3"},
           {"0.13.2", "0.14.0"},
           {"0.13.2", "1.0.0"},
           {"0.9.0", "0.10.0"},
           {"1.0.0-alpha", "1.0.0"},
           {"1.0.0-alpha", "1.0.0-alpha.1"},
           {"1.0.0-alpha.1", "1.0.0-alpha.beta"},
           {"1.0.0-beta.2", "1.0.0-beta.11"},
           {"1.0.0-rc.1", "1.0.0"},
           {"1.0.0", "1.0.0+build.1"},
           {"1.0.0+build.1", "1.0.0+build.2"},
       }) {
    EXPECT_LT(order(lower, higher), 0) << lower << " < " << higher;
    EXPECT_GT(order(higher, lower), 0) << higher << " > " << lower;
  }
  EXPECT_EQ(order("0.13.2", "v0.13.2"), 0);
}

TEST(SemanticVersion, RefusesWhatIsNotAVersion) {
  // The last text has a major number of 20 nines, more than 64 bits can hold.
  for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+", "1..3", "a.b.c",
                           "1.2.3-beta!", "1.2.x", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_semantic_version(text)) << text;
  }
}

}  // namespace
}  // namespace updates
