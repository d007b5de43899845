#pragma once
// The records and enumerations that the current schema still uses, under the
// names of the older schema modules that first declared them. The older
// records hold them as fields; they are read and written by the current
// schema's own descriptors.
#include "file_struct/container.hpp"
#include "file_struct/cue.hpp"
#include "file_struct/cue_category.hpp"
#include "file_struct/cue_extensions.hpp"
#include "file_struct/export_settings.hpp"
#include "file_struct/show_settings.hpp"
#include "file_struct/user_settings.hpp"
#include "file_struct/view_settings.hpp"
#include "file_struct/warning_type.hpp"
#include "file_struct/widgets.hpp"

namespace file_struct::v0_7_1 {
using file_struct::HorizontalAnchor;
using file_struct::PagePoint;
using file_struct::TimerCommand;
using file_struct::VerticalAnchor;
using file_struct::WidgetPosition;
using file_struct::WidgetSize;
using file_struct::WindowType;
}  // namespace file_struct::v0_7_1

namespace file_struct::v0_7_5 {
using file_struct::BackendData;
using file_struct::Networking;
using file_struct::OscServerActiveState;
}  // namespace file_struct::v0_7_5

namespace file_struct::v0_8_3 {
using file_struct::FlagExtensionData;
}  // namespace file_struct::v0_8_3

namespace file_struct::v0_9_2 {
using file_struct::CueCategorySettings;
// No flag hidden, page labels with number and category.
inline CueCategorySettings default_cue_category_settings() { return CueCategorySettings{}; }
}  // namespace file_struct::v0_9_2

namespace file_struct::v0_9_4 {
using file_struct::PerformanceCueFollowMode;
using file_struct::TimerDirection;
}  // namespace file_struct::v0_9_4

namespace file_struct::v0_9_6 {
using file_struct::default_network_destination_name;
using file_struct::WidgetsWindowState;
}  // namespace file_struct::v0_9_6

namespace file_struct::v0_10_2 {
using file_struct::ClockExtensionData;
using file_struct::ShowViewMode;
}  // namespace file_struct::v0_10_2

namespace file_struct::v0_11_0 {
using file_struct::CueCategoryVisibility;
}  // namespace file_struct::v0_11_0

namespace file_struct::v0_12_0 {
using file_struct::CsvColumn;
using file_struct::CsvVisbilityOption;
using file_struct::WarningType;
using CsvExportSettings = file_struct::SingleTableCsvExportSettings;
}  // namespace file_struct::v0_12_0

namespace file_struct::v0_12_1 {
using file_struct::CsvExportSettings;
using file_struct::default_cue_list_number;
using file_struct::EtcEosCsvExportSettings;
using file_struct::StandardTableCsvExportSettings;
}  // namespace file_struct::v0_12_1

namespace file_struct::v0_12_2 {
using file_struct::DocumentWindowState;
using file_struct::DocumentWindowType;
using file_struct::TableViewOptions;
}  // namespace file_struct::v0_12_2

namespace file_struct::v0_12_4 {
using file_struct::PdfExportSettings;
using file_struct::PrintCueOptions;
}  // namespace file_struct::v0_12_4
