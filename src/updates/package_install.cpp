/*
 * Replaces an application's installed files with those of a package and undoes the change if a
 * step fails. install_package unpacks into a scratch folder inside the application's folder,
 * compares the hash, checks the file list, and only then starts to change installed files.
 * move_into_place notes each change in a Journal, which roll_back reads to restore the old state.
 * Both scratch folders are removed on return unless kept, so after a success the folder of
 * replaced files stays until remove_update_leftovers deletes it.
 */
#include "updates/package_install.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "logging/log.hpp"
#include "updates/package_archive.hpp"

namespace updates {
namespace {

namespace fs = std::filesystem;

const logging::Target log_target("orvelle::updates::package_install");

// Leftovers younger than this may belong to an update another instance is running.
constexpr auto kLeftoverAge = std::chrono::hours(24);

util::Unexpected<PackageError> file_system(std::string what, const fs::path& path, int error) {
  return util::unexpected(
      PackageError{PackageError::Kind::FileSystem, what + " " + path.string() + ": " + std::strerror(error)});
}

// Sixteen hex digits make 64 bits, so two instances updating at the same time get different names
// in practice.
std::string random_suffix() {
  static constexpr char digits[] = "0123456789abcdef";
  std::random_device random;
  std::string text;
  for (int i = 0; i < 16; ++i) text += digits[random() % 16];
  return text;
}

// Flushes the folder's own entries, so that renames in it outlast a power failure. Best effort:
// the files are already in place by then, and an error here does not fail the install.
void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// A folder the updater made for this install and removes afterwards.
class ScratchFolder {
 public:
  explicit ScratchFolder(fs::path path) : path_(std::move(path)) {}
  // A copy's destructor would remove the folder while the other object still relies on it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    if (!keep_) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  void keep() { keep_ = true; }

 private:
  fs::path path_;
  bool keep_ = false;
};

// What has been changed in the application's folder, so it can be undone.
struct Journal {
  std::vector<fs::path> replaced;         // relative; the old file is in the previous folder
  std::vector<fs::path> added;            // relative; there was no file before
  std::vector<fs::path> created_folders;  // absolute, in creation order
};

// Creates the missing folders above `path`, noting which were new.
std::error_code create_parents(const fs::path& path, std::vector<fs::path>& created) {
  // Collected from the inside out, created from the outside in. For /app/a/b/c.txt with only /app
  // present, `missing` is /app/a/b, /app/a, and `created` gets /app/a first.
  std::vector<fs::path> missing;
  for (fs::path parent = path.parent_path(); !parent.empty() && !fs::exists(parent); parent = parent.parent_path())
    missing.push_back(parent);
  std::error_code error;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // False without an error means the folder has appeared since the check, which is no failure.
    if (!fs::create_directory(*it, error) && error) return error;
    created.push_back(*it);
  }
  return {};
}

// Keeps the installed file under the previous folder: a hard link, or a copy
// where the file system has none.
util::Expected<std::monostate, PackageError> keep_previous(const fs::path& installed, const fs::path& kept) {
  // Not needed for undoing: these folders lie in the previous folder, which is removed as a whole
  // when an install fails.
  std::vector<fs::path> ignored;
  if (auto error = create_parents(kept, ignored)) return file_system("Could not create", kept.parent_path(), error.value());
  // Both names now lead to the same file. The later rename replaces only the installed name, so
  // the old content lives on under the kept one.
  if (::link(installed.c_str(), kept.c_str()) == 0) return std::monostate{};
  std::error_code error;
  fs::copy_file(installed, kept, fs::copy_options::overwrite_existing, error);
  if (error) return file_system("Could not keep a copy of", installed, error.value());
  return std::monostate{};
}

// Must run while the previous folder still exists, as the old files are moved back out of it. A
// file that cannot be put back is logged and the others are still tried.
void roll_back(const Journal& journal, const fs::path& folder, const fs::path& previous) {
  for (auto it = journal.replaced.rbegin(); it != journal.replaced.rend(); ++it) {
    if (::rename((previous / *it).c_str(), (folder / *it).c_str()) != 0)
      log_target.error("Could not put back {}: {}", (folder / *it).string(), std::strerror(errno));
  }
  for (const auto& relative : journal.added) ::unlink((folder / relative).c_str());
  // Inner folders were created last, so they go first. rmdir refuses a folder that is not empty,
  // so one that has gained other files stays.
  for (auto it = journal.created_folders.rbegin(); it != journal.created_folders.rend(); ++it) ::rmdir(it->c_str());
}

// Goes through the whole list before any installed file is touched, so a refusal here needs no
// undoing.
util::Expected<std::monostate, PackageError> check_contents(const std::vector<UnpackedFile>& files,
                                                            const InstallTarget& target) {
  auto program = std::find_if(files.begin(), files.end(),
                              [&](const UnpackedFile& file) { return file.relative == target.executable_name; });
  if (program == files.end() || !program->executable) {
    return util::unexpected(PackageError{PackageError::Kind::Malformed,
                                         "the update package does not contain the program \"" +
                                             target.executable_name + "\""});
  }
  for (const auto& file : files) {
    // Only the first part of the path counts, as the updater's names lie directly in the folder:
    // ".orvelle-previous/a" is refused, "data/.orvelle-previous" is not.
    const auto name = file.relative.begin()->string();
    if (name == kPreviousFolderName || name.rfind(kUpdateFilePrefix, 0) == 0)
      return util::unexpected(PackageError{PackageError::Kind::Malformed,
                                           "the update package contains the reserved name \"" + name + "\""});
    std::error_code error;
    // symlink_status looks at the link itself, so an installed symbolic link is refused like a
    // folder. A path with nothing there passes.
    const auto installed = fs::symlink_status(target.folder / file.relative, error);
    if (!error && fs::exists(installed) && !fs::is_regular_file(installed))
      return file_system("Cannot replace", target.folder / file.relative, EISDIR);
  }
  return std::monostate{};
}

// The program goes last, so it changes only once everything beside it has.
std::vector<UnpackedFile> in_install_order(std::vector<UnpackedFile> files, const std::string& executable) {
  // With the program "app", the list app, a, b becomes a, b, app.
  std::stable_partition(files.begin(), files.end(),
                        [&](const UnpackedFile& file) { return file.relative != executable; });
  return files;
}

// Stops at the first failure and leaves the undoing to the caller; the journal then holds what was
// done so far.
util::Expected<std::monostate, PackageError> move_into_place(const std::vector<UnpackedFile>& files,
                                                             const fs::path& staged, const fs::path& folder,
                                                             const fs::path& previous, Journal& journal) {
  for (const auto& file : files) {
    const fs::path installed = folder / file.relative;
    if (auto error = create_parents(installed, journal.created_folders))
      return file_system("Could not create", installed.parent_path(), error.value());
    // Asked before the rename, after which the path exists in either case. The answer decides
    // whether undoing puts a file back or deletes one.
    const bool existed = fs::exists(fs::symlink_status(installed));
    if (existed) {
      auto kept = keep_previous(installed, previous / file.relative);
      if (!kept) return kept;
    }
    // The file is journaled only after the rename succeeds; where it fails, the installed file is
    // still the old one and needs no undoing.
    if (::rename((staged / file.relative).c_str(), installed.c_str()) != 0)
      return file_system("Could not replace", installed, errno);
    (existed ? journal.replaced : journal.added).push_back(file.relative);
  }
  return std::monostate{};
}

}  // namespace

// Only makes up a name; nothing is created. The prefix lets remove_update_leftovers find an
// abandoned download.
fs::path download_path_in(const fs::path& folder) {
  return folder / (std::string(kUpdateFilePrefix) + random_suffix() + ".download");
}

util::Expected<std::monostate, PackageError> install_package(const fs::path& archive, const Blake2bHash& verified,
                                                            const InstallTarget& target) {
  const fs::path& folder = target.folder;
  ScratchFolder staged(folder / (std::string(kUpdateFilePrefix) + random_suffix()));
  std::error_code error;
  if (!fs::create_directory(staged.path(), error)) return file_system("Could not create", staged.path(), error.value());

  PackageHasher rehash;
  auto files = unpack_package(archive, staged.path(), rehash);
  if (!files) return util::unexpected(std::move(files.error()));
  // What is unpacked must be what was verified, byte for byte.
  if (rehash.finish() != verified)
    return util::unexpected(
        PackageError{PackageError::Kind::Signature, "the package changed on disk after it was verified"});
  if (auto checked = check_contents(*files, target); !checked) return checked;

  // The copy kept from an earlier update is replaced by the one of this.
  const fs::path previous = folder / kPreviousFolderName;
  // Comes after the checks, so a refused package leaves the earlier copy alone. A folder that does
  // not exist is no error for remove_all.
  fs::remove_all(previous, error);
  if (error) return file_system("Could not remove", previous, error.value());
  // From here on, a failed return removes this folder, but only after roll_back has taken the old
  // files out of it.
  ScratchFolder kept(previous);
  if (!fs::create_directory(previous, error)) return file_system("Could not create", previous, error.value());

  Journal journal;
  auto moved = move_into_place(in_install_order(std::move(*files), target.executable_name), staged.path(), folder,
                               previous, journal);
  if (!moved) {
    roll_back(journal, folder, previous);
    return moved;
  }
  sync_folder(folder);
  // Without this the destructor would delete the replaced files on return.
  kept.keep();
  return std::monostate{};
}

void remove_update_leftovers(const fs::path& folder) {
  std::error_code error;
  fs::remove_all(folder / kPreviousFolderName, error);
  if (error) log_target.warn("Could not remove the previous version's files: {}", error.message());
  const auto now = fs::file_time_type::clock::now();
  // Constructing the iterator sets `error` anew, so a failed removal above does not stop the loop.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const auto name = it->path().filename().string();
    if (name.rfind(kUpdateFilePrefix, 0) != 0) continue;
    std::error_code time_error;
    const auto written = fs::last_write_time(it->path(), time_error);
    // An entry written 3 hours ago stays and one written 30 hours ago goes. One whose time cannot
    // be read stays too.
    if (time_error || now - written < kLeftoverAge) continue;
    std::error_code removal;
    fs::remove_all(it->path(), removal);
  }
}

}  // namespace updates
