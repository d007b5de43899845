/*
 * Maps the type names used by the reading cases to pairs of functions that read that type from
 * JSON text and from a parsed value. A test looks a name up once, then calls both functions of the
 * pair on the same input and compares the two outcomes. The table erases the C++ type, so one test
 * body can serve records, enumerations and ids alike. A type can appear in a case only after it
 * has an entry here.
 */
#include "read_helpers.hpp"

#include <stdexcept>

namespace file_struct::testing {

const Readers& readers(const std::string& type) {
  // Built on the first call and kept until the program ends, so the returned references stay
  // valid. The names are plain labels: DocumentWindowStates stands for a std::map, not for a type
  // of that name.
  static const std::map<std::string, Readers> all = {
      {"CueState", readers_of<CueState>()},
      {"PagePoint", readers_of<PagePoint>()},
      {"CueDestination", readers_of<CueDestination>()},
      {"CueDestinationShape", readers_of<CueDestinationShape>()},
      {"CueExtensionData", readers_of<CueExtensionData>()},
      {"TimerCommand", readers_of<TimerCommand>()},
      {"CueCategory", readers_of<CueCategory>()},
      {"CueCategorySettings", readers_of<CueCategorySettings>()},
      {"CueCategoryVisibility", readers_of<CueCategoryVisibility>()},
      {"ShowFileSettings", readers_of<ShowFileSettings>()},
      {"TimerDefinition", readers_of<TimerDefinition>()},
      {"NetworkDestination", readers_of<NetworkDestination>()},
      {"TimerDirection", readers_of<TimerDirection>()},
      {"WarningType", readers_of<WarningType>()},
      {"UserSettings", readers_of<UserSettings>()},
      {"UserSettingsByUsername", readers_of<UserSettingsByUsername>()},
      {"PerformanceCueFollowMode", readers_of<PerformanceCueFollowMode>()},
      {"CsvExportSettings", readers_of<CsvExportSettings>()},
      {"StandardTableCsvExportSettings", readers_of<StandardTableCsvExportSettings>()},
      {"EtcEosCsvExportSettings", readers_of<EtcEosCsvExportSettings>()},
      {"PdfExportSettings", readers_of<PdfExportSettings>()},
      {"PrintCueOptions", readers_of<PrintCueOptions>()},
      {"ViewSettings", readers_of<ViewSettings>()},
      {"TableViewOptions", readers_of<TableViewOptions>()},
      {"DocumentWindowState", readers_of<DocumentWindowState>()},
      {"DocumentWindowStates", readers_of<std::map<DocumentWindowType, DocumentWindowState>>()},
      {"WindowType", readers_of<WindowType>()},
      {"ShowViewMode", readers_of<ShowViewMode>()},
      {"PerformanceLayout", readers_of<PerformanceLayout>()},
      {"WidgetInstance", readers_of<WidgetInstance>()},
      {"WidgetType", readers_of<WidgetType>()},
      {"WidgetPosition", readers_of<WidgetPosition>()},
      {"WidgetSize", readers_of<WidgetSize>()},
      {"OscLogMode", readers_of<OscLogMode>()},
      {"ShowFile", readers_of<ShowFile>()},
      {"EncodedShwFile", readers_of<EncodedShwFile>()},
      {"BackendData", readers_of<BackendData>()},
      {"Networking", readers_of<Networking>()},
      {"OscServerActiveState", readers_of<OscServerActiveState>()},
      {"FileSchemaVersion", readers_of<FileSchemaVersion>()},
      {"CueId", readers_of<CueId>()},
  };
  auto it = all.find(type);
  // A misspelt name in a case must stop that test with an error instead of passing unnoticed. The
  // lookup is exact, including letter case.
  if (it == all.end()) throw std::invalid_argument("no reader for " + type);
  return it->second;
}

}  // namespace file_struct::testing
