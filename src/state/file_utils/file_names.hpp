#pragma once
// File names as documents show them, and the show-file extension that paths
// chosen in save dialogs are given.
#include <filesystem>
#include <string>

namespace file_utils {

inline constexpr const char* kUntitledScriptName = "Script 1";

// The path's last component with its extension; "Script 1" when the path has
// none (empty, a root, ending in "..") or it is not valid UTF-8.
std::string get_file_name_from_path(const std::filesystem::path& path);

// Gives the last component the extension "shw" unless it already has it in
// any letter case: an existing extension is replaced (of .tar.gz only .gz),
// a name without one gets ".shw" appended.
void ensure_shw_extension(std::filesystem::path& path);

}  // namespace file_utils
