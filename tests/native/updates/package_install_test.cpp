/*
 * Installs tar packages into a temporary application folder and checks what is on disk afterwards.
 * A test describes its package as JSON entries; install() builds the archive, hashes the finished
 * file and hands path, hash and target to install_package. A successful install is judged by the
 * new files and by the old ones kept in the previous folder, a refused one by its error and by the
 * folder having the same contents as before. The hash usually comes from the very file being
 * installed, so that the checks behind the hash comparison are reached.
 */
#include "updates/package_install.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "update_fixture.hpp"

namespace updates {
namespace {

using namespace update_tests;

// Hashes what the file holds at the moment of the call, so a call after a rewrite gives a hash
// that fits the new bytes.
Blake2bHash hash_of_file(const fs::path& path) {
  const std::string bytes = read_text(path);
  PackageHasher hasher;
  hasher.update({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  return hasher.finish();
}

class PackageInstall : public ::testing::Test {
 protected:
  testing_support::TempFolder scratch;
  // The members below are built from scratch and app, so scratch has to be declared first and app
  // before target.
  fs::path app = scratch.path() / "opt/orvelle";
  fs::path package = scratch.path() / "package.tar.gz";
  InstallTarget target{app, "orvelle"};

  void SetUp() override {
    fs::create_directories(app / "share");
    write_text(app / "orvelle", "old program");
    fs::permissions(app / "orvelle", fs::perms(0755));
    write_text(app / "share/notices.txt", "old notices");
    write_text(app / "settings-beside.txt", "not in the package");
  }

  util::Expected<std::monostate, PackageError> install(const Json& entries) {
    make_package(package, entries);
    return install_package(package, hash_of_file(package), target);
  }

  // Nothing of the updater's own is left in the application's folder.
  std::vector<std::string> updater_leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(app)) {
      const auto name = entry.path().filename().string();
      // rfind with position 0 tries a match only at the start of the name, which makes this a
      // prefix test. It sees files and folders, but only at the top level.
      if (name.rfind(kUpdateFilePrefix, 0) == 0) found.push_back(name);
    }
    return found;
  }
};

TEST_F(PackageInstall, ReplacesTheInstalledFilesAndKeepsThePreviousOnes) {
  // The inode number identifies the file itself: a rename keeps it, while a copy beside the
  // original would have another. Comparing it after the install shows that the old program was
  // moved and not copied.
  struct stat before{};
  ::stat((app / "orvelle").c_str(), &before);
  // share/icons has no folder entry of its own, so the installer has to create it from the path of
  // the file inside.
  auto installed = install(Json::array({
      {{"name", "orvelle"}, {"data", "new program"}, {"mode", 0755}},
      {{"name", "share"}, {"type", "dir"}},
      {{"name", "share/notices.txt"}, {"data", "new notices"}},
      {{"name", "share/icons/orvelle.svg"}, {"data", "<svg/>"}},
  }));
  ASSERT_TRUE(installed) << installed.error().text;
  EXPECT_EQ(read_text(app / "orvelle"), "new program");
  EXPECT_EQ(read_text(app / "share/notices.txt"), "new notices");
  EXPECT_EQ(read_text(app / "share/icons/orvelle.svg"), "<svg/>");
  EXPECT_EQ(read_text(app / "settings-beside.txt"), "not in the package");
  EXPECT_EQ(fs::status(app / "orvelle").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  // The old program is the same file, kept beside until the new one starts.
  struct stat kept{};
  ::stat((app / kPreviousFolderName / "orvelle").c_str(), &kept);
  EXPECT_EQ(kept.st_ino, before.st_ino);
  EXPECT_EQ(read_text(app / kPreviousFolderName / "share/notices.txt"), "old notices");
  EXPECT_TRUE(updater_leftovers().empty());

  // This deletes the folder with the previous files, so it can only come after they have been
  // checked.
  remove_update_leftovers(app);
  EXPECT_FALSE(fs::exists(app / kPreviousFolderName));
  EXPECT_EQ(read_text(app / "orvelle"), "new program");
}

TEST_F(PackageInstall, ReadsTheTarFormatsReleaseToolsWrite) {
  // The rounds share one application folder, so from the second one on the install also meets the
  // previous folder that the last round left.
  for (const char* format : {"gnu", "pax", "ustar"}) {
    // The last part of this name has 124 characters. A ustar name field holds 100 bytes and longer
    // paths can be split only at a slash, so ustar cannot store it and skips this entry; gnu and
    // pax have extensions for long names.
    const std::string long_name = "share/" + std::string(120, 'n') + ".txt";
    Json entries = Json::array({{{"name", "orvelle"}, {"data", format}, {"mode", 0755}, {"format", format}},
                                {{"name", "share/big.bin"}, {"data", "0123456789abcdef"}, {"repeat", 70000}}});
    if (std::string(format) != "ustar") entries.push_back({{"name", long_name}, {"data", "long"}});
    auto installed = install(entries);
    ASSERT_TRUE(installed) << format << ": " << installed.error().text;
    EXPECT_EQ(read_text(app / "orvelle"), format);
    // 16 bytes repeated 70000 times are 1120000 bytes, or 2187.5 tar blocks of 512 bytes, so the
    // padding of the last block must not end up in the file.
    EXPECT_EQ(fs::file_size(app / "share/big.bin"), 16u * 70000);
    if (std::string(format) != "ustar") {
      EXPECT_EQ(read_text(app / long_name), "long");
    }
  }
}

TEST_F(PackageInstall, RefusesUnsafeOrIncompletePackagesAndChangesNothing) {
  struct Case {
    const char* what;
    Json entries;
    const char* error;
  };
  // Apart from the two cases about the program itself, each package also has a runnable program,
  // which leaves the one bad entry as the reason for the refusal. In the last case "orvelle" and
  // "./orvelle" name the same file.
  const std::vector<Case> cases{
      {"a path that climbs out", Json::array({{{"name", "orvelle"}, {"mode", 0755}}, {{"name", "../evil"}}}),
       "leaves the application's folder"},
      {"an absolute path", Json::array({{{"name", "orvelle"}, {"mode", 0755}}, {{"name", "/tmp/evil"}}}),
       "leaves the application's folder"},
      {"a symbolic link", Json::array({{{"name", "orvelle"}, {"mode", 0755}},
                                       {{"name", "lib"}, {"type", "symlink"}, {"target", "/etc"}}}),
       "is a link or a special file"},
      {"no program", Json::array({{{"name", "share/notices.txt"}}}), "does not contain the program"},
      {"a program that cannot run", Json::array({{{"name", "orvelle"}, {"mode", 0644}}}),
       "does not contain the program"},
      {"the updater's own names", Json::array({{{"name", "orvelle"}, {"mode", 0755}},
                                               {{"name", ".orvelle-previous/orvelle"}}}),
       "reserved name"},
      {"a file twice", Json::array({{{"name", "orvelle"}, {"mode", 0755}}, {{"name", "./orvelle"}, {"mode", 0755}}}),
       "appears twice"},
  };
  const auto before = folder_contents(app);
  for (const auto& [what, entries, error] : cases) {
    auto installed = install(entries);
    ASSERT_FALSE(installed) << what;
    EXPECT_EQ(installed.error().kind, PackageError::Kind::Malformed) << what;
    EXPECT_NE(installed.error().text.find(error), std::string::npos) << what << ": " << installed.error().text;
    EXPECT_EQ(folder_contents(app), before) << what;
    // folder_contents lists regular files only, so an empty working folder would escape the
    // comparison above; this check finds it by its name.
    EXPECT_TRUE(updater_leftovers().empty()) << what;
  }
  EXPECT_FALSE(fs::exists(scratch.path() / "evil"));
}

TEST_F(PackageInstall, RefusesDamagedArchivesAndBytesOtherThanTheVerifiedOnes) {
  make_package(package, Json::array({{{"name", "orvelle"}, {"data", "new"}, {"mode", 0755}}}));
  const auto verified = hash_of_file(package);
  const std::string bytes = read_text(package);
  const auto before = folder_contents(app);

  write_text(package, bytes.substr(0, bytes.size() / 2));
  // The hash is taken from the shortened file, so it matches and the refusal has to come from
  // unpacking.
  auto cut = install_package(package, hash_of_file(package), target);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error().kind, PackageError::Kind::Malformed);

  write_text(package, "this is not gzip data at all");
  EXPECT_FALSE(install_package(package, hash_of_file(package), target));

  // Swapped on disk after the download was verified.
  make_package(package, Json::array({{{"name", "orvelle"}, {"data", "other"}, {"mode", 0755}}}));
  // The archive is intact this time and only the hash belongs to the earlier package, hence the
  // kind Signature and not Malformed.
  auto swapped = install_package(package, verified, target);
  ASSERT_FALSE(swapped);
  EXPECT_EQ(swapped.error().kind, PackageError::Kind::Signature);
  EXPECT_EQ(folder_contents(app), before);
  EXPECT_TRUE(updater_leftovers().empty());
}

TEST_F(PackageInstall, PutsEveryReplacedFileBackWhenOneCannotBeReplaced) {
  // A folder where the package has a file: found before anything moves.
  fs::create_directories(app / "plugins");
  auto refused = install(Json::array({{{"name", "orvelle"}, {"data", "new"}, {"mode", 0755}},
                                      {{"name", "plugins"}, {"data", "a file now"}}}));
  ASSERT_FALSE(refused);
  // The package itself is well formed; the conflict lies in the installed folder, which is why the
  // kind is FileSystem.
  EXPECT_EQ(refused.error().kind, PackageError::Kind::FileSystem);

  // A file that cannot be put in place once others have been: its folder
  // is a file in the installed application.
  write_text(app / "blocker", "a file, not a folder");
  const auto before = folder_contents(app);
  // Beside the entry that fails there are files to replace, a new file and a file in a new folder,
  // so the outcome is checked for each of these kinds.
  auto installed = install(Json::array({{{"name", "orvelle"}, {"data", "new"}, {"mode", 0755}},
                                        {{"name", "a-new-file.txt"}, {"data", "new"}},
                                        {{"name", "share/notices.txt"}, {"data", "new"}},
                                        {{"name", "share/new/deeper.txt"}, {"data", "new"}},
                                        {{"name", "blocker/file.txt"}, {"data", "new"}}}));
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error().kind, PackageError::Kind::FileSystem);
  EXPECT_EQ(folder_contents(app), before);
  EXPECT_FALSE(fs::exists(app / "a-new-file.txt"));
  // A folder left empty would not show in folder_contents, so it is looked for by name.
  EXPECT_FALSE(fs::exists(app / "share/new"));
  EXPECT_FALSE(fs::exists(app / kPreviousFolderName));
  EXPECT_TRUE(updater_leftovers().empty());
}

TEST_F(PackageInstall, StartUpLeavesRecentDownloadsOfAnotherInstanceAlone) {
  // The test relies on download_path_in giving a new name on each call; with equal names the two
  // files would be one.
  const fs::path recent = download_path_in(app);
  const fs::path stale = download_path_in(app);
  write_text(recent, "still downloading");
  write_text(stale, "left behind");
  // Set after the write, which would otherwise renew the time. A file 48 hours old counts as left
  // behind and one just written does not; where the limit lies between them is not tested.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(48));
  fs::create_directories(app / kPreviousFolderName);
  remove_update_leftovers(app);
  EXPECT_TRUE(fs::exists(recent));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(app / kPreviousFolderName));
}

}  // namespace
}  // namespace updates
