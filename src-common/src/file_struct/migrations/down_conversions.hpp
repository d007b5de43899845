#pragma once
// Conversions of a show one schema level down, 0.12.4 to 0.11.0, for
// reference repair only: files are never written in an older schema. What
// the lower form cannot hold is dropped (the level above keeps and restores
// it); what it needs is filled with a fixed value. None can fail.
#include "file_struct/older/v0_12_4.hpp"

namespace file_struct::migrations::down {

// "landscapePages" becomes "seperatePageOdd"; everything else moves over.
v0_12_2::ShowFile to_v0_12_2(v0_12_4::ShowFile show);

// Users take the flat 0.12.1 layout (the "Widgets" window state becomes the
// widgets window geometry, other window states and column widths go); the
// show gets "alwaysFollow" and jump position 0.0; disabled warnings go.
v0_12_1::UserSettings to_v0_12_1(v0_12_2::UserSettings user);
v0_12_1::ShowFile to_v0_12_1(v0_12_2::ShowFile show);

// The CSV settings keep the selected format's part: all five columns for an
// Eos list; the jump position goes.
v0_12_0::CsvExportSettings to_v0_12_0(v0_12_1::CsvExportSettings csv);
v0_12_0::UserSettings to_v0_12_0(v0_12_1::UserSettings user);
v0_12_0::ShowFile to_v0_12_0(v0_12_1::ShowFile show);

// A page-form destination goes into the two page positions; a link to
// another cue cannot be held. Ignored warnings and export settings go.
v0_11_0::CueState to_v0_11_0(v0_12_0::CueState cue);
v0_11_0::UserSettings to_v0_11_0(v0_12_0::UserSettings user);
v0_11_0::ShowFile to_v0_11_0(v0_12_0::ShowFile show);

}  // namespace file_struct::migrations::down
