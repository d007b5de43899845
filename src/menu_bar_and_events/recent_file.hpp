#pragma once
// A recent file as the welcome page and the menus see it: its path and
// whether the file was there when the list was made. Lists are newest first.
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

}  // namespace menus
