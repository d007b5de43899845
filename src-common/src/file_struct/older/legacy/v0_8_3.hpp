#pragma once
// Schema 0.8.3: camelCase container keys; show-wide settings take the cue
// scale from the window state; a cue's position becomes a page point (its
// page number goes) and a flag may carry a note.
#include <optional>
#include <string>
#include <vector>

#include "file_struct/older/containers.hpp"
#include "file_struct/older/cues.hpp"
#include "file_struct/older/legacy/v0_7_1.hpp"

namespace file_struct::v0_8_3 {

using CueExtensionData = older::CueExtension<FlagExtensionData, v0_7_1::TimerExtensionData, v0_7_1::OscExtensionData,
                                             v0_7_1::ClockExtensionData>;
using CueState = older::CueWithPagePoint<CueExtensionData>;

struct ShowFileSettings {
  double cue_scale = 0;
  double cue_destination_scale = 0;
  bool operator==(const ShowFileSettings&) const = default;
};
const json_io::Record<ShowFileSettings>& describe(json_io::Type<ShowFileSettings>);

// The 0.7.1 window state without the cue scale.
struct WindowPersistentState {
  v0_7_1::WindowType current_window{};
  std::optional<bool> scroll_on_go_next_cue;
  double zoom_level = 0;
  bool independant_numbers_for_cue_categories = false;
  v0_7_1::TableViewOptions table_view_options{};
  v0_7_1::PerformanceLayout performance_layout;
  std::optional<std::string> destination_ip_address;
  std::optional<uint16_t> destination_port;
  bool operator==(const WindowPersistentState&) const = default;
};
const json_io::Record<WindowPersistentState>& describe(json_io::Type<WindowPersistentState>);

struct ShowFile {
  std::vector<CueState> cues;
  std::vector<v0_7_1::CueCategory> cue_categories;
  std::optional<WindowPersistentState> window;
  ShowFileSettings settings{};
  bool operator==(const ShowFile&) const = default;
};
const json_io::Record<ShowFile>& describe(json_io::Type<ShowFile>);

using EncodedShwFile = older::EncodedShwFile<ShowFile>;

}  // namespace file_struct::v0_8_3
