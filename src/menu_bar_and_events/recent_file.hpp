#pragma once
// A recent file as the welcome page and the menus see it: its path and
// whether the file was there when the list was made. Lists are newest first.
#include <cstddef>
#include <string>
#include <vector>

namespace menus {

enum class RecentFileStatus { exists, missing };

struct RecentFile {
  std::string path;
  RecentFileStatus status = RecentFileStatus::exists;
  bool operator==(const RecentFile&) const = default;
};

using RecentFiles = std::vector<RecentFile>;

// How many of the newest recent files the menus and the welcome page show:
// as many as a menu holds on a small screen. The stored list keeps any
// number; only what is shown is cut, so that a long list costs nothing to
// show.
inline constexpr std::size_t kRecentFilesShown = 20;

}  // namespace menus
