/*
 * Asks the feed for a newer release and, in a separate call, downloads, verifies and installs its
 * package. The download streams each chunk to a file beside the installation and into a hasher at
 * once, so the signature is checked without reading the file again. Installing starts only after
 * the file is synced, the signature verifies and the signed comment names the offered version.
 * Every early return deletes the download through the destructor of `DownloadFile`.
 */
#include "updates/updater.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "logging/log.hpp"
#include "updates/package_install.hpp"
#include "updates/synced_file_writer.hpp"
#include "updates/update_texts.hpp"

namespace updates {
namespace {

namespace fs = std::filesystem;

const logging::Target log_target("orvelle::updates::updater");

util::Unexpected<InstallError> failure(InstallError::Kind kind, std::string text) {
  return util::unexpected(InstallError{kind, std::move(text)});
}

// Only the exact lowercase prefix passes. Text shorter than eight characters gives a shorter view,
// which cannot match.
bool is_https(std::string_view url) { return url.substr(0, 8) == "https://"; }

// The package file beside the installed one; removed when this goes unless kept.
class DownloadFile {
 public:
  explicit DownloadFile(fs::path path) : path_(std::move(path)) {}
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  // Runs before `writer_` is destroyed, so on an early return the name is removed first and the
  // descriptor closed after it, which POSIX allows.
  ~DownloadFile() { ::unlink(path_.c_str()); }

  // Only the owner may read or write the package while it is being downloaded.
  int open() { return writer_.open(path_, 0600); }
  int write(std::span<const uint8_t> bytes) { return writer_.write(bytes); }
  int close() { return writer_.finish(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  SyncedFileWriter writer_;
};

std::string file_error(const std::string& what, const fs::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}


}  // namespace

// An empty optional means there is nothing to offer; errors are kept for a feed that could not be
// reached or understood.
CheckResult check_for_update(const UpdaterConfig& config, const TransferSettings& transfer) {
  auto answer = fetch_feed(transfer, config.endpoint, kMaxFeedBytes);
  if (!answer) {
    log_target.error("update feed request failed: {}", answer.error().text);
    const auto kind = answer.error().kind == TransferError::Kind::Request ? CheckError::Kind::Request
                                                                           : CheckError::Kind::Other;
    return util::unexpected(CheckError{kind, answer.error().text});
  }
  // Must come before the range test: 204 is a success status too, but it has no body to parse.
  if (answer->status == 204) return std::optional<FeedRelease>{};
  if (answer->status < 200 || answer->status > 299) {
    log_target.error("update feed answered with status {}", answer->status);
    return util::unexpected(CheckError{CheckError::Kind::NoReleaseFound, "no release found"});
  }
  auto release = read_feed(answer->body, config.platform_key);
  if (!release) return util::unexpected(CheckError{CheckError::Kind::Other, release.error()});
  auto offered = parse_semantic_version(release->version);
  if (!offered) {
    return util::unexpected(
        CheckError{CheckError::Kind::Other, "the offered version `" + release->version + "` is not a semantic version"});
  }
  // Equal and older versions are both dropped. Running 1.4.0, an offered 1.4.0-beta.2 compares as
  // -1 and is ignored, while 1.4.0+build.7 compares as 1 and is offered.
  if (compare(*offered, config.current_version) <= 0) return std::optional<FeedRelease>{};
  return std::optional<FeedRelease>(std::move(*release));
}

util::Expected<std::monostate, InstallError> download_and_install(
    const UpdaterConfig& config, const TransferSettings& transfer, const FeedRelease& release,
    const std::function<void(const ChunkProgress&)>& on_progress) {
  using Kind = InstallError::Kind;
  // The address and the signature's form are checked before any file is created or request sent,
  // as their refusal texts say that nothing was downloaded.
  if (!is_https(release.url)) return failure(Kind::Refused, texts::refused_address());
  auto signature = parse_signature(release.signature);
  if (!signature) return failure(Kind::Refused, texts::refused_unreadable_signature(signature.error()));

  DownloadFile file(download_path_in(config.install.folder));
  if (int error = file.open()) return failure(Kind::FileSystem, file_error("Could not create", file.path(), error));

  PackageHasher hasher;
  ChunkProgress progress;
  // Carries the precise reason out of `on_chunk`, which can itself only return false to stop the
  // transfer.
  std::optional<InstallError> receiver_failure;
  auto on_start = [&](std::optional<uint64_t> announced) { progress.total_size = announced; };
  auto on_chunk = [&](std::span<const uint8_t> chunk) {
    // An announced length over the limit is refused at its first bytes.
    const uint64_t expected = std::max(progress.total_size.value_or(0), progress.progressed_size + chunk.size());
    // Takes the larger of the announced length and the bytes so far including this chunk, so a
    // missing or understated length does not get round the limit. With 10 bytes left below 1 GiB,
    // a 20-byte chunk is refused before it is written; exactly 1 GiB is still accepted.
    if (expected > kMaxPackageBytes) {
      receiver_failure = InstallError{Kind::Refused, texts::refused_oversize(config.product_name)};
      return false;
    }
    if (int error = file.write(chunk)) {
      receiver_failure = InstallError{Kind::FileSystem, file_error("Could not write", file.path(), error)};
      return false;
    }
    // Hashes just the bytes that were written, in the same order; the signature check depends on
    // the hash matching the file.
    hasher.update(chunk);
    progress.progressed_size += chunk.size();
    on_progress(progress);
    return true;
  };
  auto downloaded = download(transfer, release.url, on_start, on_chunk);
  if (!downloaded) {
    const auto& error = downloaded.error();
    switch (error.kind) {
      case TransferError::Kind::Request: return failure(Kind::Request, error.text);
      case TransferError::Kind::Status: return failure(Kind::Other, "`" + error.text + "`");
      case TransferError::Kind::Refused:
        // When `on_chunk` stopped the transfer, its own error says more than the transfer's and is
        // returned instead.
        if (receiver_failure) return util::unexpected(std::move(*receiver_failure));
        return failure(Kind::Other, error.text);
    }
  }
  // Closing comes before verification because it syncs the file, and a late write error such as a
  // full disk may only show up here.
  if (int error = file.close()) return failure(Kind::FileSystem, file_error("Could not write", file.path(), error));

  const Blake2bHash hash = hasher.finish();
  auto comment = verify_prehashed(config.public_key, *signature, hash);
  if (!comment) return failure(Kind::Refused, texts::refused_signature(config.product_name, comment.error()));
  // A package signed for another release (an older one replayed) is refused.
  if (!trusted_comment_names_version(*comment, release.version)) {
    return failure(Kind::Refused, texts::refused_version(release.version));
  }

  // The verified hash is passed along with the path, and a signature error from this step is
  // reported to the user like a failed check above.
  auto installed = install_package(file.path(), hash, config.install);
  if (!installed) {
    const auto& error = installed.error();
    switch (error.kind) {
      case PackageError::Kind::FileSystem: return failure(Kind::FileSystem, error.text);
      case PackageError::Kind::Signature: return failure(Kind::Refused, texts::refused_signature(config.product_name, error.text));
      case PackageError::Kind::Malformed: return failure(Kind::Refused, texts::refused_package(config.product_name, error.text));
    }
  }
  log_target.info("installed version {} in {}", release.version, config.install.folder.string());
  return std::monostate{};
}

}  // namespace updates
