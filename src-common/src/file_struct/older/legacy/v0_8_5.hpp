#pragma once
// Schema 0.8.5: the 0.8.3 window state is split between the settings of the
// file's one user and wider show settings, which now hold the OSC
// destination.
#include <optional>
#include <string>

#include "file_struct/older/field_runs.hpp"
#include "file_struct/older/legacy/v0_8_3.hpp"
#include "file_struct/older/shows.hpp"

namespace file_struct::older {

// The one user's settings of 0.8.5 to 0.9.5, which change only their widget
// layout.
template <class Layout>
struct SingleUserSettings {
  v0_7_1::WindowType current_window{};
  double zoom_level = 0;
  v0_7_1::TableViewOptions table_view_options{};
  Layout performance_layout;
  bool operator==(const SingleUserSettings&) const = default;
};

template <class Layout>
const json_io::Record<SingleUserSettings<Layout>>& describe(json_io::Type<SingleUserSettings<Layout>>) {
  using R = SingleUserSettings<Layout>;
  static constexpr auto fields = runs::user_view<R>();
  static constexpr json_io::Record<R> record{"UserSettings", fields};
  return record;
}

}  // namespace file_struct::older

namespace file_struct::v0_8_5 {

using UserSettings = older::SingleUserSettings<v0_7_1::PerformanceLayout>;

struct ShowFileSettings {
  double cue_scale = 0;
  double cue_destination_scale = 0;
  bool independant_numbers_for_cue_categories = false;
  bool scroll_on_go_next_cue = false;
  std::optional<std::string> destination_ip_address;
  std::optional<uint16_t> destination_port;
  bool operator==(const ShowFileSettings&) const = default;
};
const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>);

using ShowFile = older::ShowWithUser<v0_8_3::CueState, v0_7_1::CueCategory, UserSettings, ShowFileSettings>;
using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_8_5
