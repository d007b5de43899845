/*
 * Checks the functions behind the recent-files list directly, with no actor or event loop. The
 * reducers return a new state together with the effects the caller has to carry out, a reader
 * filters the stored JSON, and a last step pairs each path with its status on disk. The state
 * holds the oldest entry first, and newest_first_with_status turns that order round.
 */
#include "state/global_state/recent_files.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "../logging/temp_folder.hpp"

namespace global_state {
namespace {

using Json = nlohmann::ordered_json;
using Paths = std::vector<std::string>;

TEST(RecentFileReducers, AddMovesToTheNewestPlaceAndDropsOneOldestBeyondFive) {
  struct Case {
    Paths before;
    std::string added;
    Paths after;
  };
  // Adding C again only moves it to the end, so nothing is dropped. Adding F makes six entries,
  // and A, the oldest, goes.
  const std::vector<Case> cases = {
      {{}, "A", {"A"}},
      {{"A", "B", "C", "D", "E"}, "C", {"A", "B", "D", "E", "C"}},
      {{"A", "B", "C", "D", "E"}, "F", {"B", "C", "D", "E", "F"}},
      // A longer stored list loses only its single oldest entry per addition.
      {{"1", "2", "3", "4", "5", "6", "7"}, "8", {"2", "3", "4", "5", "6", "7", "8"}},
      {{"A", "B"}, "a", {"A", "B", "a"}},  // compared byte for byte
  };
  for (const auto& c : cases) {
    auto reduced = reduce_add_recent_file(GlobalStateActorState{c.before}, c.added);
    EXPECT_EQ(reduced.state.recent_files, c.after) << c.added;
    // The comparison includes the order: saving comes before the broadcast and the menus.
    EXPECT_EQ(reduced.effects, (std::vector<GlobalStateEffect>{GlobalStateEffect::PersistRecentFiles,
                                                               GlobalStateEffect::BroadcastRecentFiles,
                                                               GlobalStateEffect::RefreshMenus}));
  }
}

TEST(RecentFileReducers, RemoveDropsEveryCopyAndSetTakesTheListAsItIs) {
  EXPECT_EQ(reduce_remove_recent_file(GlobalStateActorState{{"A", "B", "A"}}, "A").state.recent_files, Paths{"B"});
  EXPECT_EQ(reduce_remove_recent_file(GlobalStateActorState{{"A"}}, "Z").state.recent_files, Paths{"A"});
  const Paths many{"A", "A", "B", "C", "D", "E", "F"};
  auto set = reduce_set_recent_files(GlobalStateActorState{{"X"}}, many);
  // Seven entries with A twice come through untouched: setting neither removes duplicates nor
  // applies the limit.
  EXPECT_EQ(set.state.recent_files, many);
  // No saving effect here, so loading a list does not write it back.
  EXPECT_EQ(set.effects,
            (std::vector<GlobalStateEffect>{GlobalStateEffect::BroadcastRecentFiles, GlobalStateEffect::RefreshMenus}));
}

TEST(RecentFileSetting, OnlyTheStringsOfAnArrayCount) {
  // An empty array is a valid empty list, while a missing value or another type gives no list at
  // all.
  const std::vector<std::pair<std::optional<Json>, std::optional<Paths>>> cases = {
      {Json::parse(R"(["/a.shw", 1, null, "/b.shw"])"), Paths{"/a.shw", "/b.shw"}},
      {Json::array(), Paths{}},
      {Json("/a.shw"), std::nullopt},
      {Json::object(), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [stored, expected] : cases) EXPECT_EQ(recent_files_from_setting(stored), expected);
}

TEST(RecentFileStatus, EachPathIsLookedAtNowAndTheListComesNewestFirst) {
  testing_support::TempFolder folder;
  const auto file = (folder.path() / "here.shw").string();
  std::ofstream(file).put('x');
  const auto gone = (folder.path() / "gone.shw").string();
  // The folder itself is listed too: it counts as existing, so only presence is looked at, not the
  // kind of entry.
  const auto listed = newest_first_with_status({file, gone, folder.path().string()});
  const RecentFiles expected{{folder.path().string(), RecentFileStatus::exists},
                             {gone, RecentFileStatus::missing},
                             {file, RecentFileStatus::exists}};
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(to_json({{"/a", RecentFileStatus::missing}}),
            Json::parse(R"([{"path": "/a", "status": "missing"}])"));
}

}  // namespace
}  // namespace global_state
