// Steps 0.9.6 to 0.11.0: settings per user name with a list of visible
// categories, wider clock and timer numbers, lists of extensions per name,
// and per-user category visibility as a map.
#include <unordered_set>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/migrations/steps_v0_11_0_to_v0_12_4.hpp"
#include "file_struct/migrations/upgrade/cue_conversion.hpp"
#include "file_struct/migrations/upgrade/steps.hpp"
#include "file_struct/migrations/upgrade/widget_kinds.hpp"

namespace file_struct::migrations {
namespace {

// A layout carried to the 0.10.2 widget records through its JSON form; a
// layout that does not read back becomes the default one.
v0_10_2::PerformanceLayout relayout_for_v0_10_2(const v0_10_0::PerformanceLayout& layout) {
  // Writing and reading back puts the layout through the reader's checks, so a failure here means
  // the layout does not fit the 0.10.2 records. That case costs the user the stored layout but
  // does not fail the upgrade.
  auto read = json_io::read_value<v0_10_2::PerformanceLayout>(json_io::write_value(layout));
  if (read) return std::move(*read);
  return older::default_performance_layout<v0_10_2::WidgetType>();
}

// Replaces both layouts of each user in place. They are handled separately, so when one falls back
// to the default the other is still kept.
void relayout_users_for_v0_10_2(std::map<std::string, v0_10_2::UserSettings>& users) {
  for (auto& [name, user] : users) {
    user.performance_layout = relayout_for_v0_10_2(user.performance_layout);
    user.widgets_window_layout = relayout_for_v0_10_2(user.widgets_window_layout);
  }
}

}  // namespace

namespace v0_9_6_to_v0_10_0 {

v0_10_0::ShowFile migrate_v0_9_6_to_v0_10_0(v0_9_6::ShowFile show) {
  // The visible ids have to be collected before the categories are moved from below, because the
  // new category record has no visible flag. Categories 1 and 3 shown and 2 hidden give the list
  // {1, 3}.
  std::vector<uint32_t> visible_category_ids;
  for (const v0_9_2::CueCategory& category : show.cue_categories) {
    if (category.visible) visible_category_ids.push_back(category.id);
  }
  auto categories = convert_all<v0_10_0::CueCategory>(std::move(show.cue_categories), [](v0_9_2::CueCategory old) {
    return v0_10_0::CueCategory{old.id,
                                std::move(old.full_name),
                                std::move(old.short_hand),
                                std::move(old.color),
                                old.settings,
                                std::move(old.default_cue_extensions)};
  });
  v0_9_6::UserSettings& old = show.user_settings;
  // The one user takes over the list of visible categories, and the view mode, new here, starts as
  // editMode.
  v0_10_0::UserSettings user{old.current_window,
                             old.zoom_level,
                             old.table_view_options,
                             convert_layout<v0_10_0::WidgetType>(std::move(old.performance_layout)),
                             convert_layout<v0_10_0::WidgetType>(std::move(old.widgets_window_layout)),
                             old.widgets_window_state,
                             std::move(visible_category_ids),
                             v0_10_0::ShowViewMode::editMode};
  // A show of one user becomes a show with settings by user name. The old show had no default user
  // name to carry over, so that member stays absent.
  return v0_10_0::ShowFile{std::move(show.cues), std::move(categories), std::nullopt,
                           older::single_default_user(std::move(user)), std::move(show.settings)};
}

}  // namespace v0_9_6_to_v0_10_0

namespace v0_10_0_to_v0_10_2 {
namespace {

struct ExtensionToV0_10_2 : UnchangedExtension<v0_10_2::CueExtensionData> {
  using UnchangedExtension::operator();
  v0_10_2::CueExtensionData operator()(v0_7_1::ClockExtensionData& clock) const {
    return {v0_10_2::ClockExtensionData{widened(clock.display_time)}};
  }
};

// Copied member by member because the two versions use separate types; the id stays the same, so
// extensions still find their timer.
v0_10_2::TimerDefinition migrate_timer(v0_9_4::TimerDefinition timer) {
  return v0_10_2::TimerDefinition{timer.id,        std::move(timer.name), std::move(timer.color),
                                  timer.direction, timer.starting_at,     timer.allow_negative};
}

}  // namespace

v0_10_2::ShowFile migrate_v0_10_0_to_v0_10_2(v0_10_0::ShowFile show) {
  auto cues = convert_all<v0_10_2::CueState>(std::move(show.cues), [](v0_9_6::CueState cue) {
    return with_each_extension_converted<v0_10_2::CueState>(std::move(cue), ExtensionToV0_10_2{});
  });
  v0_9_6::ShowFileSettings& old = show.settings;
  v0_10_2::ShowFileSettings settings{old.cue_scale,
                                     old.cue_destination_scale,
                                     old.independant_numbers_for_cue_categories,
                                     old.performance_cue_follow_mode,
                                     std::move(old.network_destinations),
                                     convert_all<v0_10_2::TimerDefinition>(std::move(old.timers), &migrate_timer)};
  v0_10_2::ShowFile out{std::move(cues), std::move(show.cue_categories), std::move(show.default_username),
                        std::move(show.user_settings_by_username), std::move(settings)};
  // Runs on the finished show, whose user map already has the new type and can be changed in
  // place.
  relayout_users_for_v0_10_2(out.user_settings_by_username);
  return out;
}

}  // namespace v0_10_0_to_v0_10_2

namespace v0_10_2_to_v0_10_3 {

v0_10_3::ShowFile migrate_v0_10_2_to_v0_10_3(v0_10_2::ShowFile show) {
  auto cues = convert_all<v0_10_3::CueState>(std::move(show.cues), [](v0_10_2::CueState cue) {
    // Each name now holds a list, so a single extension x stored under a name becomes the list [x]
    // under that name. A cue without extensions gives an empty map. The map is taken by value,
    // which lets its elements be moved out.
    return with_converted_extensions<v0_10_3::CueState>(std::move(cue), [](auto map) {
      std::map<std::string, std::vector<v0_10_2::CueExtensionData>> lists;
      for (auto& [name, extension] : map) lists[name].push_back(std::move(extension));
      return lists;
    });
  });
  v0_10_3::ShowFile out{std::move(cues), std::move(show.cue_categories), std::move(show.default_username),
                        std::move(show.user_settings_by_username), std::move(show.settings)};
  // Repeated here although the step before already does it, because a 0.10.2 file enters the chain
  // at this step and would otherwise miss it.
  relayout_users_for_v0_10_2(out.user_settings_by_username);
  return out;
}

}  // namespace v0_10_2_to_v0_10_3

namespace v0_10_3_to_v0_11_0 {

// Turns the list of visible ids into a map that also records what is hidden. With categories 1, 2
// and 3 and the list {1, 3, 9}, the map holds 1 visible, 2 hidden and 3 visible; 9 is dropped
// because no category has it. An empty list hides every category.
v0_11_0::UserSettings migrate_user_settings(v0_10_2::UserSettings user,
                                            const std::vector<v0_10_2::CueCategory>& categories) {
  // A set makes each lookup quick however long the list is, and repeated ids do no harm.
  const std::unordered_set<uint32_t> visible(user.visible_cue_category_ids.begin(),
                                             user.visible_cue_category_ids.end());
  v0_11_0::CueCategoryVisibilityMap visibility;
  for (const v0_10_2::CueCategory& category : categories) {
    const bool seen = visible.contains(category.id);
    // Should two categories share an id, one entry remains, and its value is the same either way
    // because it depends on the id alone.
    visibility.insert_or_assign(
        category.id, seen ? v0_11_0::CueCategoryVisibility::visible : v0_11_0::CueCategoryVisibility::hidden);
  }
  return v0_11_0::UserSettings{user.current_window,
                               user.zoom_level,
                               user.table_view_options,
                               convert_layout<v0_11_0::WidgetType>(std::move(user.performance_layout)),
                               convert_layout<v0_11_0::WidgetType>(std::move(user.widgets_window_layout)),
                               user.widgets_window_state,
                               std::move(visibility),
                               user.show_view_mode};
}

v0_11_0::ShowFile migrate_v0_10_3_to_v0_11_0(v0_10_3::ShowFile show) {
  // The lambda below reads the categories through this reference for each user, so the list must
  // stay intact in the show until the users are converted.
  const auto& categories = show.cue_categories;
  // Cues and settings keep their types and are handed over directly; the user settings are what
  // this step converts.
  return rebuild_show<v0_11_0::ShowFile>(
      show, std::move(show.cues),
      [&categories](v0_10_2::UserSettings user) { return migrate_user_settings(std::move(user), categories); },
      std::move(show.settings));
}

}  // namespace v0_10_3_to_v0_11_0

}  // namespace file_struct::migrations
