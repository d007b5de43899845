/*
 * Turns changes to the recent files list into new states with effects, and converts the list to
 * and from JSON. The reducers work on a copy of the state and do no input or output themselves;
 * the disk is touched just where newest_first_with_status looks up each path. State is held oldest
 * first, so that function reverses the order before to_json can write out its result.
 */
#include "state/global_state/recent_files.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace global_state {

nlohmann::ordered_json to_json(const RecentFiles& files) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& file : files) {
    list.push_back({{"path", file.path}, {"status", file.status == RecentFileStatus::exists ? "exists" : "missing"}});
  }
  return list;
}

// Erasing before appending moves a known path instead of doubling it. With a, b, c, d, e stored,
// adding b gives a, c, d, e, b; adding f then makes six, and a is dropped.
Reduction reduce_add_recent_file(const GlobalStateActorState& state, const std::string& path) {
  GlobalStateActorState next = state;
  std::erase(next.recent_files, path);
  next.recent_files.push_back(path);
  // One entry at most: a longer list loaded from the file shortens one add at a time.
  if (next.recent_files.size() > kRecentFilesKept) next.recent_files.erase(next.recent_files.begin());
  return {std::move(next), {GlobalStateEffect::PersistRecentFiles, GlobalStateEffect::BroadcastRecentFiles,
                            GlobalStateEffect::RefreshMenus}};
}

// A path that is not in the list leaves it unchanged, yet the same three effects are returned.
Reduction reduce_remove_recent_file(const GlobalStateActorState& state, const std::string& path) {
  GlobalStateActorState next = state;
  std::erase(next.recent_files, path);
  return {std::move(next), {GlobalStateEffect::PersistRecentFiles, GlobalStateEffect::BroadcastRecentFiles,
                            GlobalStateEffect::RefreshMenus}};
}

// No PersistRecentFiles here, unlike the other two reducers: setting the list does not ask for it
// to be stored.
Reduction reduce_set_recent_files(const GlobalStateActorState& state, std::vector<std::string> paths) {
  GlobalStateActorState next = state;
  next.recent_files = std::move(paths);
  return {std::move(next), {GlobalStateEffect::BroadcastRecentFiles, GlobalStateEffect::RefreshMenus}};
}

std::optional<std::vector<std::string>> recent_files_from_setting(const std::optional<nlohmann::ordered_json>& stored) {
  // An empty array passes this check and gives an empty list, which callers can tell apart from
  // nothing.
  if (!stored || !stored->is_array()) return std::nullopt;
  std::vector<std::string> paths;
  for (const auto& entry : *stored) {
    if (entry.is_string()) paths.push_back(entry.get<std::string>());
  }
  return paths;
}

nlohmann::ordered_json recent_files_setting(const GlobalStateActorState& state) { return state.recent_files; }

RecentFiles newest_first_with_status(const std::vector<std::string>& oldest_first) {
  RecentFiles files;
  const std::size_t shown = std::min(oldest_first.size(), menus::kRecentFilesShown);
  files.reserve(shown);
  // The count is capped by the list's size, so the end never passes rend(); an empty list skips
  // the loop.
  for (auto it = oldest_first.rbegin(); it != oldest_first.rbegin() + static_cast<std::ptrdiff_t>(shown); ++it) {
    std::error_code ec;
    // Links are followed; a folder counts as there; any failure is "missing".
    const bool exists = std::filesystem::exists(*it, ec) && !ec;
    files.push_back({*it, exists ? RecentFileStatus::exists : RecentFileStatus::missing});
  }
  return files;
}

}  // namespace global_state
