#pragma once
// HTTPS requests of the updater over libcurl: the feed as one small body,
// the package as a stream of chunks. Only HTTPS is spoken, redirects
// included, with the peer's certificate checked.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "util/expected.hpp"

namespace updates {

struct TransferSettings {
  std::string user_agent;
  // Trust anchors other than the system's (tests with their own authority).
  std::optional<std::filesystem::path> ca_file;
  // Set to end a transfer early (the application is quitting).
  const std::atomic<bool>* stop = nullptr;
};

struct TransferError {
  enum class Kind {
    Request,   // the request failed: set-up, name, connection, TLS, transfer
    Status,    // the answer's status is outside 200-299
    Refused,   // the receiver declined the data (too large, or a write failed)
  };
  Kind kind;
  std::string text;
  long status = 0;  // Status
};

struct FeedAnswer {
  long status = 0;
  std::string body;
};

// GET of the feed; any status is an answer. A body over `max_bytes` is refused.
util::Expected<FeedAnswer, TransferError> fetch_feed(const TransferSettings& settings, const std::string& url,
                                                      size_t max_bytes);

// The announced length: the Content-Length of the answer, when it is a plain
// decimal number.
using OnStart = std::function<void(std::optional<uint64_t> announced)>;
// One received chunk; false ends the download (kind Refused).
using OnChunk = std::function<bool(std::span<const uint8_t> chunk)>;

// GET of the package; a status outside 200-299 fails with kind Status and
// the text "Download request failed with status: " with the code and reason.
util::Expected<std::monostate, TransferError> download(const TransferSettings& settings, const std::string& url,
                                                        const OnStart& on_start, const OnChunk& on_chunk);

}  // namespace updates
