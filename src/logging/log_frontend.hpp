#pragma once
// Log lines forwarded by pages ("log_frontend"). A message is cut at 8,192
// bytes on a character boundary and marked "… [truncated]"; control
// characters are written as escapes, so a page cannot start a forged record
// on a new line of the log.
#include <cstddef>
#include <string>
#include <string_view>

#include <spdlog/common.h>

namespace logging {

inline constexpr std::size_t kForwardedMessageLimit = 8192;
inline constexpr std::string_view kTruncationMark = "\u2026 [truncated]";
inline constexpr std::string_view kFrontendTarget = "orvelle::logging";

// "error", "warn" and "debug" keep their level; every other text is info.
spdlog::level::level_enum frontend_level(std::string_view level);

// The message cut to the limit (whole characters only), with the mark.
std::string truncate_forwarded_message(std::string_view message);

// Control characters, backslashes and line separators as visible escapes.
std::string escape_control_characters(std::string_view text);

// The record text: "frontend: " and the cut, escaped message.
std::string frontend_record_text(std::string_view message);

void log_frontend(std::string_view level, std::string_view message);

}  // namespace logging
