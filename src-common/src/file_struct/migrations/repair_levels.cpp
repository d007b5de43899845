/*
 * Each `sanitize_references` overload keeps copies of some fields, converts its show down, calls
 * the overload one level lower, migrates the result back up and writes the kept copies over it.
 * The chain starts at whichever level the caller's show has and ends at the 0.11.0 overload, which
 * repairs in place. Keeping must come before the descent and restoring after the climb, because
 * the upgrade steps fill fields with defaults. Kept values find their way back by user name or cue
 * id.
 */
#include "file_struct/migrations/repair_levels.hpp"

#include <unordered_map>
#include <unordered_set>

#include "file_struct/migrations/down_conversions.hpp"
#include "file_struct/migrations/steps_v0_11_0_to_v0_12_4.hpp"

namespace file_struct::migrations::repair {
namespace {

// Timers and categories count unsigned, destinations signed: both fit.
using IdSet = std::unordered_set<int64_t>;

// Records sharing an id collapse into one entry, so a reference to a shared id counts as valid. An
// empty list gives an empty set, which makes every reference checked against it dangling.
template <class Records>
IdSet ids_of(const Records& records) {
  IdSet ids;
  for (const auto& record : records) ids.insert(static_cast<int64_t>(record.id));
  return ids;
}

// A value per user, taken before the show goes down a level.
template <class Show, class Take>
auto keep_per_user(const Show& show, Take&& take) {
  using Kept = decltype(take(show.user_settings_by_username.begin()->second));
  // The type above comes from an unevaluated `decltype`, so `begin()` is not really dereferenced
  // and a show without users simply gives an empty map.
  std::unordered_map<std::string, Kept> kept;
  for (const auto& [name, user] : show.user_settings_by_username) kept.emplace(name, take(user));
  return kept;
}

// Puts a kept value back into every user that has one.
template <class Show, class Kept, class Put>
void restore_per_user(Show& show, std::unordered_map<std::string, Kept>& kept, Put&& put) {
  // Walks the users of the rebuilt show, so a user without a kept value stays as the upgrade left
  // it.
  for (auto& [name, user] : show.user_settings_by_username) {
    const auto found = kept.find(name);
    if (found != kept.end()) put(user, found->second);
  }
}

// A value per cue id; of two cues with one id the later one decides.
template <class Cues, class Take>
auto keep_per_cue(const Cues& cues, Take&& take) {
  using Kept = decltype(take(cues.front()));
  std::unordered_map<uint32_t, Kept> kept;
  // Lookup is by id alone: if two cues both have id 7, each of them later receives the value of
  // the second.
  for (const auto& cue : cues) kept.insert_or_assign(cue.id, take(cue));
  return kept;
}

template <class Show, class Kept>
void restore_csv_export_settings(Show& show, std::unordered_map<std::string, Kept>& kept) {
  // Replaces the whole record, discarding what the upgrade built from the lower level's export
  // settings.
  restore_per_user(show, kept, [](auto& user, const Kept& csv) { user.csv_export_settings = csv; });
}

// A timer id is a plain number and is set to 0 when dangling, while a network destination is
// optional and is cleared. With timers 1 and 2, a timer extension naming 5 ends with 0.
void repair_cue_extensions(v0_11_0::CueState& cue, const IdSet& timers, const IdSet& destinations) {
  for (auto& [group, extensions] : cue.cue_extensions) {
    for (v0_10_2::CueExtensionData& row : extensions) {
      if (auto* timer = std::get_if<v0_9_4::TimerExtensionData>(&row.extension)) {
        if (!timers.contains(timer->timer_id)) timer->timer_id = 0;
      } else if (auto* osc = std::get_if<v0_9_6::OscExtensionData>(&row.extension)) {
        const auto& destination = osc->network_destination_id;
        // An extension without a destination is valid and stays so; the test for a value must come
        // before the dereference.
        if (destination && !destinations.contains(*destination)) osc->network_destination_id.reset();
      }
    }
  }
}

// Both the kind and the stopwatch data must be present: stopwatch data on a widget of another kind
// is left alone.
void repair_stopwatches(v0_11_0::PerformanceLayout& layout, const IdSet& timers) {
  for (v0_11_0::WidgetInstance& widget : layout.widgets) {
    auto& stopwatch = widget.widget_type.stopwatch;
    if (widget.widget_type.kind == older::WidgetKind::stopwatch && stopwatch && !timers.contains(stopwatch->timer_id)) {
      stopwatch->timer_id = 0;
    }
  }
}

// Destinations the 0.11.0 form could not hold come back from the kept
// values; a link survives only to another cue that still exists.
void restore_cue_destinations(v0_12_0::ShowFile& show,
                              const std::unordered_map<uint32_t, std::optional<v0_12_0::CueDestination>>& kept) {
  // Taken from the rebuilt show, so links are checked against the cues that came back up.
  const IdSet cue_ids = ids_of(show.cues);
  for (v0_12_0::CueState& cue : show.cues) {
    const auto found = kept.find(cue.id);
    std::optional<v0_12_0::CueDestination> destination;
    if (found != kept.end()) destination = found->second;
    if (destination) {
      if (const auto* link = std::get_if<v0_12_0::CueIdDestination>(&*destination)) {
        // With cues 1, 2 and 3, a link from cue 2 to 3 stays, while links from cue 2 to 9 or to
        // itself are cleared.
        if (!cue_ids.contains(link->cue_id) || link->cue_id == cue.id) destination.reset();
      }
    }
    // Assigned even when empty, so the kept value, not the page destination derived by the
    // upgrade, decides.
    cue.cue_destination = std::move(destination);
  }
}

}  // namespace

void sanitize_references(v0_12_4::ShowFile& show) {
  auto print_with_cues = keep_per_user(show, [](const auto& user) { return user.pdf_export_settings.print_with_cues; });
  // Kept because the step up from 0.11.0 gives each cue an empty list of ignored warnings and each
  // user default PDF settings.
  auto ignored_warning_types = keep_per_cue(show.cues, [](const auto& cue) { return cue.ignored_warning_types; });

  v0_12_2::ShowFile lower = down::to_v0_12_2(show);
  sanitize_references(lower);
  // Replaces the whole show, so restoring any earlier would be lost. The kept values are copies
  // and survive this.
  show = v0_12_2_to_v0_12_4::migrate_v0_12_2_to_v0_12_4(std::move(lower));

  restore_per_user(show, print_with_cues, [](auto& user, v0_12_4::PrintCueOptions print) {
    user.pdf_export_settings.print_with_cues = print;
  });
  for (v0_12_0::CueState& cue : show.cues) {
    const auto found = ignored_warning_types.find(cue.id);
    if (found != ignored_warning_types.end()) cue.ignored_warning_types = found->second;
  }
}

void sanitize_references(v0_12_2::ShowFile& show) {
  auto csv = keep_per_user(show, [](const auto& user) { return user.csv_export_settings; });
  auto disabled_warning_types = show.settings.disabled_warning_types;
  // The upgrade writes false for both snapping flags, `alwaysFollow` and 0.0 for every user.
  // Without these two maps, a user's jump position of 0.3 would come back as 0.0.
  auto snapping = keep_per_user(show, [](const auto& user) {
    return std::make_pair(user.disable_horizontal_snapping, user.disable_vertical_snapping);
  });
  auto follow = keep_per_user(show, [](const auto& user) {
    return std::make_pair(user.performance_cue_follow_mode, user.performance_cue_jump_position);
  });

  v0_12_1::ShowFile lower = down::to_v0_12_1(show);
  sanitize_references(lower);
  show = v0_12_1_to_v0_12_2::migrate_v0_12_1_to_v0_12_2(std::move(lower));

  show.settings.disabled_warning_types = std::move(disabled_warning_types);
  restore_csv_export_settings(show, csv);
  restore_per_user(show, snapping, [](auto& user, const std::pair<bool, bool>& kept) {
    user.disable_horizontal_snapping = kept.first;
    user.disable_vertical_snapping = kept.second;
  });
  restore_per_user(show, follow, [](auto& user, const auto& kept) {
    user.performance_cue_follow_mode = kept.first;
    user.performance_cue_jump_position = kept.second;
  });
}

void sanitize_references(v0_12_1::ShowFile& show) {
  // At this level the jump position belongs to the show, not to a user. The upgrade takes the
  // follow mode from the lower settings but writes 0.0 here, so only the position needs keeping.
  const double jump_position = show.settings.performance_cue_jump_position;
  auto csv = keep_per_user(show, [](const auto& user) { return user.csv_export_settings; });

  v0_12_0::ShowFile lower = down::to_v0_12_0(show);
  sanitize_references(lower);
  show = v0_12_0_to_v0_12_1::migrate_v0_12_0_to_v0_12_1(std::move(lower));

  show.settings.performance_cue_jump_position = jump_position;
  restore_csv_export_settings(show, csv);
}

void sanitize_references(v0_12_0::ShowFile& show) {
  // Page destinations are kept along with links, as the whole optional value is copied.
  const auto destinations = keep_per_cue(show.cues, [](const auto& cue) { return cue.cue_destination; });

  v0_11_0::ShowFile lower = down::to_v0_11_0(show);
  sanitize_references(lower);
  // Back up as the schema step does: the export settings take that step's
  // defaults, which the levels above put back.
  show = v0_11_0_to_v0_12_0::migrate_v0_11_0_to_v0_12_0(std::move(lower));

  restore_cue_destinations(show, destinations);
  ensure_cue_category_visibility_defaults(show);
}

void sanitize_references(v0_11_0::ShowFile& show) {
  // The three sets are built once, before the loops; the repairs below change references and never
  // the ids of records.
  const IdSet categories = ids_of(show.cue_categories);
  const IdSet timers = ids_of(show.settings.timers);
  const IdSet destinations = ids_of(show.settings.network_destinations);

  for (v0_11_0::CueState& cue : show.cues) {
    // With categories 2 and 5 in that order, a cue in category 9 moves to 2. Without categories
    // there is nothing to fall back on and `front()` would be undefined, so the cue keeps its
    // number.
    if (!show.cue_categories.empty() && !categories.contains(cue.cue_category)) {
      cue.cue_category = show.cue_categories.front().id;
    }
    repair_cue_extensions(cue, timers, destinations);
  }
  for (auto& [name, user] : show.user_settings_by_username) {
    repair_stopwatches(user.performance_layout, timers);
    repair_stopwatches(user.widgets_window_layout, timers);
  }
  // With categories 1 and 2, a user holding entries for 1 and 7 loses 7, keeps 1 with its value
  // and gains a visible entry for 2.
  remove_dangling_cue_category_visibility_references(show);
  ensure_cue_category_visibility_defaults(show);
}

// In a show without categories this empties every user's visibility map.
void remove_dangling_cue_category_visibility_references(v0_11_0::ShowFile& show) {
  const IdSet categories = ids_of(show.cue_categories);
  for (auto& [name, user] : show.user_settings_by_username) {
    std::erase_if(user.cue_category_visibility, [&](const auto& entry) { return !categories.contains(entry.first); });
  }
}

}  // namespace file_struct::migrations::repair
