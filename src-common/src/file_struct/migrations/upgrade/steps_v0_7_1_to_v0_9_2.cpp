// Steps 0.7.1 to 0.9.2: the container gains OSC settings, the single window
// state splits into show settings and one user's settings, cue positions
// become page points and categories gain page-label flags.
#include "file_struct/migrations/steps_v0_11_0_to_v0_12_4.hpp"
#include "file_struct/migrations/upgrade/cue_conversion.hpp"
#include "file_struct/migrations/upgrade/steps.hpp"

namespace file_struct::migrations {

namespace v0_7_1_to_v0_7_5 {

// Only the container changed.
v0_7_5::ShowFile migrate_v0_7_1_to_v0_7_5(v0_7_1::ShowFile show) { return show; }

}  // namespace v0_7_1_to_v0_7_5

namespace v0_7_5_to_v0_8_3 {
namespace {

// The using line is needed because the operator() declared here would otherwise hide the inherited
// ones, and every kind but the flag relies on those.
struct ExtensionToV0_8_3 : UnchangedExtension<v0_8_3::CueExtensionData> {
  using UnchangedExtension::operator();
  v0_8_3::CueExtensionData operator()(v0_7_1::FlagExtensionData& flag) const {
    return {v0_8_3::FlagExtensionData{flag.flagged, std::nullopt}};
  }
};

// The old single position becomes the second number of a page point whose first is fixed at 10. A
// cue_position of 250 on page 3 gives PagePoint{10, 250, 3}; page_position is carried beside it
// unchanged.
v0_8_3::CueState migrate_cue(v0_7_1::CueState cue) {
  return v0_8_3::CueState{cue.id,
                          std::move(cue.cue_number),
                          cue.cue_category,
                          std::move(cue.cue_notes),
                          cue.page_position,
                          v0_7_1::PagePoint{10.0f, cue.cue_position, cue.page_number},
                          std::move(cue.cue_description),
                          migrate_cue_extension_data(std::move(cue.cue_extensions))};
}

}  // namespace

// Lies outside the unnamed namespace because steps.hpp declares it, which also lets migrate_cue
// call it ahead of this definition.
std::map<std::string, v0_8_3::CueExtensionData> migrate_cue_extension_data(
    std::map<std::string, v0_7_1::CueExtensionData> extensions) {
  return convert_extensions<v0_8_3::CueExtensionData>(std::move(extensions), ExtensionToV0_8_3{});
}

// The cue scale moves from the optional window to the show settings, which exist with or without a
// window. A window scale of 1.5 gives settings {1.5, 1.5}, and a show without a window gets {1.0,
// 1.0}.
v0_8_3::ShowFile migrate_v0_7_5_to_v0_8_3(v0_7_5::ShowFile show) {
  std::optional<v0_8_3::WindowPersistentState> window;
  double cue_scale = 1.0;
  if (show.window) {
    v0_7_1::WindowPersistentState& old = *show.window;
    cue_scale = old.cue_scale;
    window = v0_8_3::WindowPersistentState{old.current_window,
                                           old.scroll_on_go_next_cue,
                                           old.zoom_level,
                                           old.independant_numbers_for_cue_categories,
                                           old.table_view_options,
                                           std::move(old.performance_layout),
                                           std::move(old.destination_ip_address),
                                           old.destination_port};
  }
  // The one old scale seeds both the cue scale and the destination scale, so the two start out
  // equal.
  return v0_8_3::ShowFile{convert_all<v0_8_3::CueState>(std::move(show.cues), &migrate_cue),
                          std::move(show.cue_categories), std::move(window),
                          v0_8_3::ShowFileSettings{cue_scale, cue_scale}};
}

}  // namespace v0_7_5_to_v0_8_3

namespace v0_8_3_to_v0_8_5 {
namespace {

// The GO button pair and the stopwatch of a show saved without a window.
v0_7_1::PerformanceLayout default_layout() {
  using v0_7_1::HorizontalAnchor;
  using v0_7_1::VerticalAnchor;
  v0_7_1::PerformanceLayout layout;
  layout.widgets.push_back({1,
                            {older::WidgetKind::goButtonPair, std::nullopt},
                            {HorizontalAnchor::right, VerticalAnchor::bottom, 330.0f, 280.0f},
                            {300.0f, 200.0f}});
  // The two widgets carry different ids, 1 and 2, within the layout.
  layout.widgets.push_back({2,
                            {older::WidgetKind::stopwatch, std::nullopt},
                            {HorizontalAnchor::right, VerticalAnchor::top, 250.0f, 50.0f},
                            {0.0f, 0.0f}});
  return layout;
}

}  // namespace

// From here on the window is gone: its contents are split between one user's settings and the show
// settings.
v0_8_5::ShowFile migrate_v0_8_3_to_v0_8_5(v0_8_3::ShowFile show) {
  // These defaults last only when the show has no window; otherwise the whole value is replaced
  // below, default layout included.
  v0_8_5::UserSettings user{v0_7_1::WindowType::pdf, 0.0, v0_7_1::TableViewOptions{1.0}, default_layout()};
  // The scales already sit in the settings since the step before, so they survive even without a
  // window. The other four values are starting points that a window overwrites.
  v0_8_5::ShowFileSettings settings{
      show.settings.cue_scale, show.settings.cue_destination_scale, false, true, std::nullopt, std::nullopt};
  if (show.window) {
    v0_8_3::WindowPersistentState& window = *show.window;
    user = v0_8_5::UserSettings{window.current_window, window.zoom_level, window.table_view_options,
                                std::move(window.performance_layout)};
    settings.independant_numbers_for_cue_categories = window.independant_numbers_for_cue_categories;
    // The window may lack this choice while the new settings need a definite value. An absent
    // choice becomes true, and a stored false stays false.
    settings.scroll_on_go_next_cue = window.scroll_on_go_next_cue.value_or(true);
    settings.destination_ip_address = std::move(window.destination_ip_address);
    settings.destination_port = window.destination_port;
  }
  return v0_8_5::ShowFile{std::move(show.cues), std::move(show.cue_categories), std::move(user), std::move(settings)};
}

}  // namespace v0_8_3_to_v0_8_5

namespace v0_8_5_to_v0_9_2 {
namespace {

// Three flags are carried over and the last two, new in this version, start as true. The reference
// into the category stays usable throughout because only its other members are moved from.
v0_9_2::CueCategory migrate_category(v0_7_1::CueCategory category) {
  const v0_7_1::CueCategorySettings& old = category.settings;
  return v0_9_2::CueCategory{
      category.id,
      std::move(category.full_name),
      std::move(category.short_hand),
      std::move(category.color),
      category.visible,
      v0_9_2::CueCategorySettings{old.arrows_hidden, old.hide_page_label, old.notes_hidden, true, true},
      std::move(category.default_cue_extensions)};
}

}  // namespace

// Only categories change shape here; cues, user settings and show settings are moved on as they
// are.
v0_9_2::ShowFile migrate_v0_8_5_to_v0_9_2(v0_8_5::ShowFile show) {
  return v0_9_2::ShowFile{std::move(show.cues),
                          convert_all<v0_9_2::CueCategory>(std::move(show.cue_categories), &migrate_category),
                          std::move(show.user_settings), std::move(show.settings)};
}

}  // namespace v0_8_5_to_v0_9_2

}  // namespace file_struct::migrations
