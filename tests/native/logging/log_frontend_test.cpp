/*
 * Checks how text from the frontend becomes a log record: the level name is mapped, the message is
 * cut to a byte limit, control characters are escaped and a prefix is added. The first three steps
 * are tested as separate functions, and the last test sends messages through log_frontend into a
 * capturing sink to see the combined result.
 */
#include "logging/log_frontend.hpp"

#include <memory>
#include <mutex>

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include "logging/log.hpp"

namespace logging {
namespace {

TEST(LogFrontend, LevelsMapAndEverythingElseIsInfo) {
  // Matching is exact and case-sensitive: "ERROR" and "warning" fall back to info just as an empty
  // or unknown name does.
  const std::vector<std::pair<std::string, spdlog::level::level_enum>> cases = {
      {"error", spdlog::level::err}, {"warn", spdlog::level::warn},   {"debug", spdlog::level::debug},
      {"info", spdlog::level::info}, {"ERROR", spdlog::level::info},  {"warning", spdlog::level::info},
      {"", spdlog::level::info},     {"trace", spdlog::level::info},
  };
  for (const auto& [text, level] : cases) EXPECT_EQ(frontend_level(text), level) << text;
}

TEST(LogFrontend, MessagesAreCutAtTheLimitOnCharacterBoundaries) {
  const std::string exact(kForwardedMessageLimit, 'a');
  EXPECT_EQ(truncate_forwarded_message(exact), exact);

  const std::string one_over(kForwardedMessageLimit + 1, 'a');
  // The marker is added after the cut, so a truncated message ends up longer than the limit
  // itself.
  EXPECT_EQ(truncate_forwarded_message(one_over), std::string(kForwardedMessageLimit, 'a') + "\u2026 [truncated]");

  // "é" is two bytes; the limit falls between them, so the whole character goes.
  const std::string split = std::string(kForwardedMessageLimit - 1, 'a') + "\xC3\xA9" + "tail";
  EXPECT_EQ(truncate_forwarded_message(split), std::string(kForwardedMessageLimit - 1, 'a') + "\u2026 [truncated]");

  // A four-byte character ending exactly at the limit stays.
  const std::string fits = std::string(kForwardedMessageLimit - 4, 'a') + "\xF0\x9F\x8E\xAD" + "x";
  EXPECT_EQ(truncate_forwarded_message(fits),
            std::string(kForwardedMessageLimit - 4, 'a') + "\xF0\x9F\x8E\xAD" + "\u2026 [truncated]");
}

TEST(LogFrontend, ControlCharactersCannotStartAForgedRecord) {
  // Backslashes are doubled so that an escaped line break stays distinct from a backslash and an n
  // typed in the message. The last case shares its first two bytes, E2 80, with the escaped
  // U+2028, so the whole sequence has to be examined. The literal after \x07 is split because the
  // following "e" would otherwise be read as another hex digit.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain text", "plain text"},
      {"one\n[2024-01-01 00:00:00.000] [error] [forged] x", "one\\n[2024-01-01 00:00:00.000] [error] [forged] x"},
      {"cr\rlf\n", "cr\\rlf\\n"},
      {"tab\tbell\x07" "esc\x1b[31m", "tab\\tbell\\u0007esc\\u001b[31m"},
      {"back\\slash", "back\\\\slash"},
      {"del\x7f", "del\\u007f"},
      {"c1\xC2\x85next", "c1\\u0085next"},
      {"sep\xE2\x80\xA8para\xE2\x80\xA9", "sep\\u2028para\\u2029"},
      {"unicode \xC3\xA9 \xE2\x80\xA6 stays", "unicode \xC3\xA9 \xE2\x80\xA6 stays"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(escape_control_characters(input), expected) << input;
}

// Collects the records written through the facade.
class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::pair<spdlog::level::level_enum, std::string>> records;

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override {
    // The payload is a view that does not own its text, so it is copied for use after the call. It
    // is the message without the pattern's time or level.
    records.emplace_back(message.level, std::string(message.payload.data(), message.payload.size()));
  }
  void flush_() override {}
};

TEST(LogFrontend, WritesOneRecordWithThePrefixAtTheMappedLevel) {
  auto sink = std::make_shared<CaptureSink>();
  add_sink(sink);
  log_frontend("warn", "Failed to load\nsecond line");
  log_frontend("debug", "dropped at the info level");
  // The sink is removed before the assertions, because a failing ASSERT returns at once and would
  // leave it registered for later tests.
  remove_sink(sink);
  // Two messages went in, so a count of one also proves that the debug message was not delivered.
  ASSERT_EQ(sink->records.size(), 1u);
  EXPECT_EQ(sink->records[0].first, spdlog::level::warn);
  EXPECT_EQ(sink->records[0].second, "frontend: Failed to load\\nsecond line");
}

}  // namespace
}  // namespace logging
