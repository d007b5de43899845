#include "file_struct/older/legacy/v0_9_6.hpp"

namespace file_struct::v0_9_6 {

const json_io::Record<UserSettings>& describe(json_io::Type<UserSettings>) {
  using F = json_io::Field<UserSettings>;
  static constexpr F fields[] = {
      F::required<&UserSettings::current_window>("currentWindow"),
      F::required<&UserSettings::zoom_level>("zoomLevel"),
      F::required<&UserSettings::table_view_options>("tableViewOptions"),
      F::required<&UserSettings::performance_layout>("performanceLayout"),
      F::defaulted<&UserSettings::widgets_window_layout>("widgetsWindowLayout"),
      F::defaulted<&UserSettings::widgets_window_state>("widgetsWindowState"),
  };
  static constexpr json_io::Record<UserSettings> record{"UserSettings", fields};
  return record;
}

}  // namespace file_struct::v0_9_6
