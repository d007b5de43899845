#pragma once
// The recent files: a short list of saved show files, oldest first, changed
// only by the pure reducers below. Each reducer returns the new state and the
// effects the global actor then carries out in order. Every list that leaves
// the actor is newest first, each path with whether the file is there now,
// and holds only the newest that are shown: a stored list of any length
// is kept whole but never handed round.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "menu_bar_and_events/recent_file.hpp"

namespace global_state {

inline constexpr std::size_t kRecentFilesKept = 5;

using menus::RecentFile;
using menus::RecentFiles;
using menus::RecentFileStatus;

// [{"path": ..., "status": "exists" | "missing"}, ...]
nlohmann::ordered_json to_json(const RecentFiles& files);

struct GlobalStateActorState {
  std::vector<std::string> recent_files;  // oldest first
  bool operator==(const GlobalStateActorState&) const = default;
};

enum class GlobalStateEffect { RefreshMenus, PersistRecentFiles, BroadcastRecentFiles };

struct Reduction {
  GlobalStateActorState state;
  std::vector<GlobalStateEffect> effects;
};

// Moves the path to the newest place; beyond five entries drops the oldest one.
Reduction reduce_add_recent_file(const GlobalStateActorState& state, const std::string& path);
Reduction reduce_remove_recent_file(const GlobalStateActorState& state, const std::string& path);
// Exactly the given list: no de-duplication, no limit.
Reduction reduce_set_recent_files(const GlobalStateActorState& state, std::vector<std::string> paths);

// The stored "recent_files" value: the strings of an array, others skipped;
// nothing when the value is missing or not an array.
std::optional<std::vector<std::string>> recent_files_from_setting(const std::optional<nlohmann::ordered_json>& stored);
nlohmann::ordered_json recent_files_setting(const GlobalStateActorState& state);

// The newest `menus::kRecentFilesShown`, newest first, with each file's
// status at this moment (older entries are not looked at).
RecentFiles newest_first_with_status(const std::vector<std::string>& oldest_first);

}  // namespace global_state
