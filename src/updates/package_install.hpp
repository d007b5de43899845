#pragma once
// Putting a verified package in place of the installed application: the
// files are unpacked beside the installed ones, checked, then renamed into
// place one by one, so each installed file is at every moment either the
// old one or the new one. The replaced files are kept (hard links in a
// folder beside them) until the new version has started; a failure part
// way puts every replaced file back.
#include <filesystem>
#include <string>

#include "updates/minisign.hpp"
#include "updates/package_error.hpp"
#include "util/expected.hpp"

namespace updates {

// Names inside the application's folder that belong to the updater.
inline constexpr const char* kPreviousFolderName = ".orvelle-previous";
inline constexpr const char* kUpdateFilePrefix = ".orvelle-update-";

struct InstallTarget {
  std::filesystem::path folder;  // the application's folder
  std::string executable_name;   // the program file the package must carry
};

// A fresh path in the folder for a download beside the installed files.
std::filesystem::path download_path_in(const std::filesystem::path& folder);

// Installs the package at `archive`, whose bytes must hash to `verified`.
util::Expected<std::monostate, PackageError> install_package(const std::filesystem::path& archive,
                                                            const Blake2bHash& verified, const InstallTarget& target);

// At start-up: the copy of the version before the last update goes once
// the new version runs, and downloads or unpacked files that a stopped
// update left behind go too.
void remove_update_leftovers(const std::filesystem::path& folder);

}  // namespace updates
