#pragma once
// The updater's two blocking steps: asking the feed for a newer release,
// and downloading, verifying and installing its package.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "updates/https_transfer.hpp"
#include "updates/update_feed.hpp"
#include "updates/updater_config.hpp"
#include "util/expected.hpp"

namespace updates {

// The feed's answer is read into memory; a larger one is not a feed.
inline constexpr size_t kMaxFeedBytes = 1 << 20;
inline constexpr uint64_t kMaxPackageBytes = 1ull << 30;

struct CheckError {
  enum class Kind {
    NoReleaseFound,  // the feed answered with a status outside 200-299
    Request,         // the request itself failed
    Other,           // the answer could not be used
  };
  Kind kind;
  std::string text;
};

// A newer release, or nothing when the running version is the newest.
using CheckResult = util::Expected<std::optional<FeedRelease>, CheckError>;

CheckResult check_for_update(const UpdaterConfig& config, const TransferSettings& transfer);

// `ChunkProgress`: bytes received so far, and the announced length.
struct ChunkProgress {
  uint64_t progressed_size = 0;
  std::optional<uint64_t> total_size;
};

struct InstallError {
  enum class Kind {
    FileSystem,  // the application's folder could not be read or written
    Request,     // the download's request failed
    Refused,     // the update itself was turned away; `text` says why, for the user
    Other,       // a bad status, or anything else the user should report
  };
  Kind kind;
  std::string text;
};

// Downloads the release's package beside the installed files (one progress
// call per chunk), verifies its signature and the version its trusted
// comment names, and installs it. The download is removed afterwards
// whatever the outcome.
util::Expected<std::monostate, InstallError> download_and_install(
    const UpdaterConfig& config, const TransferSettings& transfer, const FeedRelease& release,
    const std::function<void(const ChunkProgress&)>& on_progress);

}  // namespace updates
