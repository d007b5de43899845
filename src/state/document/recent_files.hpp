#pragma once
// Recent files as documents see them: newest first, each with whether the
// file was there when the list was made.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace document_state {

enum class RecentFileStatus { exists, missing };

struct RecentFile {
  std::string path;
  RecentFileStatus status = RecentFileStatus::exists;
  bool operator==(const RecentFile&) const = default;
};

using RecentFiles = std::vector<RecentFile>;

}  // namespace document_state
