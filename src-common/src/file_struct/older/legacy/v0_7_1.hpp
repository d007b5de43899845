#pragma once
// Schema 0.7.1, the oldest show-file schema: a show of cues, cue categories
// and the saved state of its one window, in a container with snake_case
// keys and no OSC settings. A cue's position is a single number beside its
// page number.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_struct/older/extensions.hpp"
#include "file_struct/older/kept_v0_7_1.hpp"
#include "file_struct/older/widgets.hpp"

namespace file_struct::older {

// A cue category with its own visibility flag (0.7.1 to 0.9.6); 0.9.2 gives
// it more display flags, with another default.
template <class Settings, auto default_settings>
struct VisibleCueCategory {
  uint32_t id = 0;
  std::string full_name;
  std::string short_hand;
  std::string color;
  bool visible = true;
  Settings settings = default_settings();
  std::vector<std::string> default_cue_extensions;
  bool operator==(const VisibleCueCategory&) const = default;
};

template <class Settings, auto default_settings>
const json_io::Record<VisibleCueCategory<Settings, default_settings>>& describe(
    json_io::Type<VisibleCueCategory<Settings, default_settings>>) {
  using R = VisibleCueCategory<Settings, default_settings>;
  using F = json_io::Field<R>;
  static constexpr F fields[] = {
      F::template required<&R::id>("id"),
      F::template required<&R::full_name>("fullName"),
      F::template required<&R::short_hand>("shortHand"),
      F::template required<&R::color>("color"),
      F::template required<&R::visible>("visible"),
      F::template defaulted<&R::settings, default_settings>("settings"),
      F::template defaulted<&R::default_cue_extensions>("defaultCueExtensions"),
  };
  static constexpr json_io::Record<R> record{"CueCategory", fields};
  return record;
}

}  // namespace file_struct::older

namespace file_struct::v0_7_1 {

struct FlagExtensionData {
  bool flagged = false;
  bool operator==(const FlagExtensionData&) const = default;
};
const json_io::Record<FlagExtensionData>& describe(json_io::Type<FlagExtensionData>);

struct TimerExtensionData {
  TimerCommand command{};
  std::optional<uint32_t> display_time;
  bool operator==(const TimerExtensionData&) const = default;
};
const json_io::Record<TimerExtensionData>& describe(json_io::Type<TimerExtensionData>);

struct OscExtensionData {
  std::string send_string;
  bool operator==(const OscExtensionData&) const = default;
};
const json_io::Record<OscExtensionData>& describe(json_io::Type<OscExtensionData>);

struct ClockExtensionData {
  std::optional<uint32_t> display_time;
  bool operator==(const ClockExtensionData&) const = default;
};
const json_io::Record<ClockExtensionData>& describe(json_io::Type<ClockExtensionData>);

using CueExtensionData =
    older::CueExtension<FlagExtensionData, TimerExtensionData, OscExtensionData, ClockExtensionData>;

struct CueState {
  uint32_t id = 0;
  std::string cue_number;
  uint32_t cue_category = 0;  // a category's "id"
  std::optional<std::string> cue_notes;
  std::optional<PagePoint> page_position;
  float cue_position = 0;
  uint32_t page_number = 0;
  std::string cue_description;
  std::map<std::string, CueExtensionData> cue_extensions;
  bool operator==(const CueState&) const = default;
};
const json_io::Record<CueState>& describe(json_io::Type<CueState>);

// Three display flags, all false unless set.
struct CueCategorySettings {
  bool arrows_hidden = false;
  bool hide_page_label = false;
  bool notes_hidden = false;
  bool operator==(const CueCategorySettings&) const = default;
};
const json_io::Record<CueCategorySettings>& describe(json_io::Type<CueCategorySettings>);
CueCategorySettings default_cue_category_settings();

using CueCategory = older::VisibleCueCategory<CueCategorySettings, &default_cue_category_settings>;

using WidgetType = older::WidgetType<older::kWidgetsV0_7_1>;
using WidgetInstance = older::WidgetInstance<WidgetType>;
using PerformanceLayout = older::PerformanceLayout<WidgetType>;

// The saved state of the show's one window, with the show-wide cue scale
// and OSC destination.
struct WindowPersistentState {
  WindowType current_window{};
  std::optional<bool> scroll_on_go_next_cue;
  double cue_scale = 0;
  double zoom_level = 0;
  bool independant_numbers_for_cue_categories = false;
  TableViewOptions table_view_options{};
  PerformanceLayout performance_layout;
  std::optional<std::string> destination_ip_address;
  std::optional<uint16_t> destination_port;
  bool operator==(const WindowPersistentState&) const = default;
};
const json_io::Record<WindowPersistentState>& describe(json_io::Type<WindowPersistentState>);

struct ShowFile {
  std::vector<CueState> cues;
  std::vector<CueCategory> cue_categories;
  std::optional<WindowPersistentState> window;
  bool operator==(const ShowFile&) const = default;
};
const json_io::Record<ShowFile>& describe(json_io::Type<ShowFile>);

// No OSC settings yet; a missing application version reads as empty text.
struct EncodedShwFile {
  ShowFile show_file;
  std::string pdf;
  std::string app_version;
  FileSchemaVersion schema_version{};
  bool operator==(const EncodedShwFile&) const = default;
};
const json_io::Record<EncodedShwFile>& describe(json_io::Type<EncodedShwFile>);

}  // namespace file_struct::v0_7_1
