/*
 * Gives literal JSON bodies and a platform key to read_feed and checks the release or the error
 * text that comes back. A body either lists packages under platforms, where the key picks one, or
 * has a single url and signature at its top level.
 */
#include "updates/update_feed.hpp"

#include <gtest/gtest.h>

namespace updates {
namespace {

TEST(UpdateFeed, PicksThisComputersPackageFromThePlatforms) {
  // The package for the other platform is listed first, so taking the first entry without
  // comparing keys would fail here.
  auto release = read_feed(R"({"version":"0.14.0","notes":"Faster GO.\nNew widgets.","pub_date":"2025-01-02T03:04:05Z",
      "platforms":{"darwin-aarch64":{"url":"https://x/mac","signature":"m"},
                   "linux-x86_64":{"url":"https://x/linux","signature":"l"}}})",
                           "linux-x86_64");
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release->version, "0.14.0");
  EXPECT_EQ(release->notes, "Faster GO.\nNew widgets.");
  EXPECT_EQ(release->pub_date, "2025-01-02T03:04:05Z");
  EXPECT_EQ(release->url, "https://x/linux");
  EXPECT_EQ(release->signature, "l");
}

TEST(UpdateFeed, ReadsAFeedWithOnePackageAndTheNameForTheVersion) {
  // Without a version field the name takes its place, with the leading v kept. The unknown field
  // is ignored, and absent notes stay empty instead of causing an error.
  auto release = read_feed(R"({"name":"v1.0.0","url":"https://x/p","signature":"s","extra":1})", "linux-x86_64");
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release->version, "v1.0.0");
  EXPECT_FALSE(release->notes);
  EXPECT_EQ(release->url, "https://x/p");
}

TEST(UpdateFeed, SaysWhatIsMissing) {
  struct Case {
    const char* body;
    const char* error;
  };
  // The texts are compared whole because an update run shows them to the user, as the tests of the
  // run expect.
  for (const auto& [body, error] : std::initializer_list<Case>{
           {R"({"version":"1.0.0","signature":"s"})", "the `url` field was not set on the updater response"},
           {R"({"version":"1.0.0","url":"https://x"})", "the `signature` field was not set on the updater response"},
           {R"({"url":"https://x","signature":"s"})", "the `version` field was not set on the updater response"},
           {R"({"version":"1.0.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
            "the platform `linux-x86_64` was not found in the response `platforms` object"},
           {R"({"version":"1.0.0",)", "the updater response is not valid JSON"},
           {R"([1,2])", "the updater response is not a JSON object"},
       }) {
    auto release = read_feed(body, "linux-x86_64");
    ASSERT_FALSE(release) << body;
    EXPECT_EQ(release.error(), error);
  }
}

}  // namespace
}  // namespace updates
