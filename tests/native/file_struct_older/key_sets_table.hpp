/*
 * Holds the expected side of a comparison: which JSON keys each older record has and which tags
 * each older enumeration has, both in order, as plain string tables. rows() serves the record
 * lists and tag_rows() the enumeration lists; key_sets_test.cpp walks both, looks up each entry by
 * module and name, and compares the list with what the descriptor yields. Each table is a
 * function-local static, built on the first call and then shared by reference. Nothing here
 * depends on the record types, so a change in a descriptor shows up as a mismatch instead of
 * changing the expectation along with it.
 */
#pragma once
// The key lists of every older record, transcribed from the format
// documentation (one row per record and module, keys in field order). The
// key-set test compares each row with what the record's descriptor declares,
// so a typo in a descriptor cannot hide behind a fixture that never uses the
// key.
#include <string_view>
#include <vector>

namespace older_key_sets {

// One expected key list. The views point at string literals, which live as long as the program, so
// a Row can be copied freely; a row built from a temporary std::string would be left with dangling
// views.
struct Row {
  // Spelled exactly like the C++ namespace of the record, for instance "v0_9_3" for
  // v0_9_3::CueState. The test joins it with the record name into a lookup key, so "0.9.3" or
  // "v0.9.3" would find no descriptor.
  std::string_view module;
  // The second half of the lookup key. The same name recurs under several modules, so a record is
  // identified by the pair and not by this name alone.
  std::string_view record;
  // Order matters as much as spelling, because the lists are compared element by element and
  // because the array form of a record is read by position. In CueState of v0_7_1 cuePosition is
  // sixth and pageNumber seventh, so [1, "1", 2, null, null, 3, 4, "Go"] gives a cue position of 3
  // and a page number of 4.
  std::vector<std::string_view> keys;
};

// Being inline, the function and its static table are one entity across all sources that include
// this header. The first call builds the table, and C++ makes that initialization happen once even
// if several threads arrive together.
inline const std::vector<Row>& rows() {
  // Each (module, record) pair must appear once, since the test also compares the number of rows
  // with the number of descriptors. The position of a row does not matter, but the order inside
  // its key list does. Modules with equal lists still get their own rows, as CueState does for
  // v0_9_3 and v0_9_4, so that each descriptor is checked by itself. Spelling is compared byte for
  // byte: independantNumbersForCueCategories has to stay as it is, because that is the key the
  // records read.
  static const std::vector<Row> table = {
      // Containers.
      {"v0_7_1", "EncodedShwFile", {"show_file", "pdf", "app_version", "schema_version"}},
      {"v0_7_5", "EncodedShwFile", {"show_file", "pdf", "backend_data", "app_version", "schema_version"}},
      {"v0_8_3", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_8_5", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_9_2", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_9_3", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_9_4", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_9_5", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_9_6", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_10_0", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_10_2", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_10_3", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_11_0", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_12_0", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_12_1", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_12_2", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},
      {"v0_12_4", "EncodedShwFile", {"showFile", "pdf", "backendData", "appVersion", "schemaVersion"}},

      // Shows.
      {"v0_7_1", "ShowFile", {"cues", "cueCategories", "window"}},
      {"v0_7_5", "ShowFile", {"cues", "cueCategories", "window"}},
      {"v0_8_3", "ShowFile", {"cues", "cueCategories", "window", "settings"}},
      {"v0_8_5", "ShowFile", {"cues", "cueCategories", "userSettings", "settings"}},
      {"v0_9_2", "ShowFile", {"cues", "cueCategories", "userSettings", "settings"}},
      {"v0_9_3", "ShowFile", {"cues", "cueCategories", "userSettings", "settings"}},
      {"v0_9_4", "ShowFile", {"cues", "cueCategories", "userSettings", "settings"}},
      {"v0_9_5", "ShowFile", {"cues", "cueCategories", "userSettings", "settings"}},
      {"v0_9_6", "ShowFile", {"cues", "cueCategories", "userSettings", "settings"}},
      {"v0_10_0", "ShowFile", {"cues", "cueCategories", "defaultUsername", "userSettingsByUsername", "settings"}},
      {"v0_10_2", "ShowFile", {"cues", "cueCategories", "defaultUsername", "userSettingsByUsername", "settings"}},
      {"v0_10_3", "ShowFile", {"cues", "cueCategories", "defaultUsername", "userSettingsByUsername", "settings"}},
      {"v0_11_0", "ShowFile", {"cues", "cueCategories", "defaultUsername", "userSettingsByUsername", "settings"}},
      {"v0_12_0", "ShowFile", {"cues", "cueCategories", "defaultUsername", "userSettingsByUsername", "settings"}},
      {"v0_12_1", "ShowFile", {"cues", "cueCategories", "defaultUsername", "userSettingsByUsername", "settings"}},
      {"v0_12_2", "ShowFile", {"cues", "cueCategories", "defaultUsername", "userSettingsByUsername", "settings"}},
      {"v0_12_4", "ShowFile", {"cues", "cueCategories", "defaultUsername", "userSettingsByUsername", "settings"}},

      // Cues.
      {"v0_7_1", "CueState", {"id", "cueNumber", "cueCategory", "cueNotes", "pagePosition", "cuePosition", "pageNumber",
                              "cueDescription", "cueExtensions"}},
      {"v0_8_3", "CueState", {"id", "cueNumber", "cueCategory", "cueNotes", "pagePosition", "cuePosition",
                              "cueDescription", "cueExtensions"}},
      {"v0_9_3", "CueState", {"id", "cueNumber", "cueCategory", "cueNotes", "pagePosition", "cuePosition",
                              "cueDescription", "cueExtensions"}},
      {"v0_9_4", "CueState", {"id", "cueNumber", "cueCategory", "cueNotes", "pagePosition", "cuePosition",
                              "cueDescription", "cueExtensions"}},
      {"v0_9_6", "CueState", {"id", "cueNumber", "cueCategory", "cueNotes", "pagePosition", "pagePosition2",
                              "cuePosition", "cueDescription", "cueExtensions"}},
      {"v0_10_2", "CueState", {"id", "cueNumber", "cueCategory", "cueNotes", "pagePosition", "pagePosition2",
                               "cuePosition", "cueDescription", "cueExtensions"}},
      {"v0_10_3", "CueState", {"id", "cueNumber", "cueCategory", "cueNotes", "pagePosition", "pagePosition2",
                               "cuePosition", "cueDescription", "cueExtensions"}},
      {"v0_11_0", "CueState", {"id", "cueNumber", "cueCategory", "cueNotes", "pagePosition", "pagePosition2",
                               "cuePosition", "cueDescription", "cueExtensions"}},
      {"v0_12_0", "CueState", {"id", "cueNumber", "cueCategory", "cueNotes", "cueDestination", "cuePosition",
                               "cueDescription", "cueExtensions", "ignoredWarningTypes"}},

      // Cue categories and their display flags.
      {"v0_7_1", "CueCategory", {"id", "fullName", "shortHand", "color", "visible", "settings", "defaultCueExtensions"}},
      {"v0_9_2", "CueCategory", {"id", "fullName", "shortHand", "color", "visible", "settings", "defaultCueExtensions"}},
      {"v0_10_0", "CueCategory", {"id", "fullName", "shortHand", "color", "settings", "defaultCueExtensions"}},
      {"v0_10_2", "CueCategory", {"id", "fullName", "shortHand", "color", "settings", "defaultCueExtensions"}},
      {"v0_7_1", "CueCategorySettings", {"arrowsHidden", "hidePageLabel", "notesHidden"}},
      {"v0_9_2", "CueCategorySettings",
       {"arrowsHidden", "hidePageLabel", "notesHidden", "pageLabelNumber", "pageLabelCategory"}},

      // Window state of 0.7.1 to 0.8.3.
      {"v0_7_1", "WindowPersistentState",
       {"currentWindow", "scrollOnGoNextCue", "cueScale", "zoomLevel", "independantNumbersForCueCategories",
        "tableViewOptions", "performanceLayout", "destinationIpAddress", "destinationPort"}},
      {"v0_8_3", "WindowPersistentState",
       {"currentWindow", "scrollOnGoNextCue", "zoomLevel", "independantNumbersForCueCategories", "tableViewOptions",
        "performanceLayout", "destinationIpAddress", "destinationPort"}},

      // Show settings.
      {"v0_8_3", "ShowFileSettings", {"cueScale", "cueDestinationScale"}},
      {"v0_8_5", "ShowFileSettings",
       {"cueScale", "cueDestinationScale", "independantNumbersForCueCategories", "scrollOnGoNextCue",
        "destinationIpAddress", "destinationPort"}},
      {"v0_9_3", "ShowFileSettings",
       {"cueScale", "cueDestinationScale", "independantNumbersForCueCategories", "scrollOnGoNextCue",
        "destinationIpAddress", "destinationPort", "timers"}},
      {"v0_9_4", "ShowFileSettings",
       {"cueScale", "cueDestinationScale", "independantNumbersForCueCategories", "performanceCueFollowMode",
        "destinationIpAddress", "destinationPort", "timers"}},
      {"v0_9_6", "ShowFileSettings",
       {"cueScale", "cueDestinationScale", "independantNumbersForCueCategories", "performanceCueFollowMode",
        "networkDestinations", "timers"}},
      {"v0_10_0", "ShowFileSettings",
       {"cueScale", "cueDestinationScale", "independantNumbersForCueCategories", "performanceCueFollowMode",
        "networkDestinations", "timers"}},
      {"v0_10_2", "ShowFileSettings",
       {"cueScale", "cueDestinationScale", "independantNumbersForCueCategories", "performanceCueFollowMode",
        "networkDestinations", "timers"}},
      {"v0_12_1", "ShowFileSettings",
       {"cueScale", "cueDestinationScale", "independantNumbersForCueCategories", "performanceCueFollowMode",
        "performanceCueJumpPosition", "networkDestinations", "timers"}},
      {"v0_12_2", "ShowFileSettings",
       {"cueScale", "cueDestinationScale", "independantNumbersForCueCategories", "networkDestinations", "timers",
        "disabledWarningTypes"}},

      // User settings read by key lists (0.12.2 and 0.12.4 have tolerant readers).
      {"v0_8_5", "UserSettings", {"currentWindow", "zoomLevel", "tableViewOptions", "performanceLayout"}},
      {"v0_9_3", "UserSettings", {"currentWindow", "zoomLevel", "tableViewOptions", "performanceLayout"}},
      {"v0_9_5", "UserSettings", {"currentWindow", "zoomLevel", "tableViewOptions", "performanceLayout"}},
      {"v0_9_6", "UserSettings",
       {"currentWindow", "zoomLevel", "tableViewOptions", "performanceLayout", "widgetsWindowLayout",
        "widgetsWindowState"}},
      {"v0_10_0", "UserSettings",
       {"currentWindow", "zoomLevel", "tableViewOptions", "performanceLayout", "widgetsWindowLayout",
        "widgetsWindowState", "visibleCueCategoryIds", "showViewMode"}},
      {"v0_10_2", "UserSettings",
       {"currentWindow", "zoomLevel", "tableViewOptions", "performanceLayout", "widgetsWindowLayout",
        "widgetsWindowState", "visibleCueCategoryIds", "showViewMode"}},
      {"v0_11_0", "UserSettings",
       {"currentWindow", "zoomLevel", "tableViewOptions", "performanceLayout", "widgetsWindowLayout",
        "widgetsWindowState", "cueCategoryVisibility", "showViewMode"}},
      {"v0_12_0", "UserSettings",
       {"currentWindow", "zoomLevel", "tableViewOptions", "performanceLayout", "widgetsWindowLayout",
        "widgetsWindowState", "cueCategoryVisibility", "showViewMode", "pdfExportSettings", "csvExportSettings"}},
      {"v0_12_1", "UserSettings",
       {"currentWindow", "zoomLevel", "tableViewOptions", "performanceLayout", "widgetsWindowLayout",
        "widgetsWindowState", "cueCategoryVisibility", "showViewMode", "pdfExportSettings", "csvExportSettings"}},

      // Timers, widgets, destinations and the small records.
      {"v0_9_3", "TimerDefinition", {"id", "name", "color"}},
      {"v0_9_4", "TimerDefinition", {"id", "name", "color", "direction", "startingAt", "allowNegative"}},
      {"v0_10_2", "TimerDefinition", {"id", "name", "color", "direction", "startingAt", "allowNegative"}},
      {"v0_9_6", "NetworkDestination", {"id", "name", "ipAddress", "port"}},
      {"v0_7_1", "PerformanceLayout", {"widgets"}},
      {"v0_9_3", "PerformanceLayout", {"widgets"}},
      {"v0_9_5", "PerformanceLayout", {"widgets"}},
      {"v0_10_0", "PerformanceLayout", {"widgets"}},
      {"v0_10_2", "PerformanceLayout", {"widgets"}},
      {"v0_11_0", "PerformanceLayout", {"widgets"}},
      {"v0_7_1", "WidgetInstance", {"id", "widgetType", "position", "size"}},
      {"v0_9_3", "WidgetInstance", {"id", "widgetType", "position", "size"}},
      {"v0_9_5", "WidgetInstance", {"id", "widgetType", "position", "size"}},
      {"v0_10_0", "WidgetInstance", {"id", "widgetType", "position", "size"}},
      {"v0_10_2", "WidgetInstance", {"id", "widgetType", "position", "size"}},
      {"v0_11_0", "WidgetInstance", {"id", "widgetType", "position", "size"}},
      {"v0_9_6", "WidgetsWindowState", {"x", "y", "width", "height"}},
      {"v0_7_1", "TableViewOptions", {"zoomLevel"}},
      {"v0_12_0", "PdfExportSettings", {"printWithCues", "includeOnlyVisibleCues", "generateTitlePage"}},
      {"v0_12_0", "CsvExportSettings", {"selectedColumns", "visibilityOption"}},
      {"v0_7_1", "FlagExtensionData", {"flagged"}},
      {"v0_8_3", "FlagExtensionData", {"flagged", "note"}},
      {"v0_7_1", "TimerExtensionData", {"command", "displayTime"}},
      {"v0_9_3", "TimerExtensionData", {"command", "displayTime", "timerId"}},
      {"v0_9_4", "TimerExtensionData", {"command", "displayTime", "timerId"}},
      {"v0_7_1", "OscExtensionData", {"sendString"}},
      {"v0_9_6", "OscExtensionData", {"sendString", "networkDestinationId"}},
      {"v0_7_1", "ClockExtensionData", {"displayTime"}},
      {"v0_10_2", "ClockExtensionData", {"displayTime"}},
      {"v0_9_3", "StopwatchData", {"timerId"}},
  };
  // The reference stays valid until the program ends, so callers can loop over it or keep
  // references to its rows without copying.
  return table;
}

// Tags of the older enumerations, in declared order.
struct TagRow {
  // Has to match the namespace spelling used in declared_enumerations(), in the same way as the
  // module of a Row.
  std::string_view module;
  // Names either a plain enumeration such as ShowViewMode or a tagged choice that carries data,
  // such as CueExtensionData. Both kinds declare a tag list, so one row type covers them.
  std::string_view enumeration;
  // The order is part of the check, and it is visible to users: the message for an unknown variant
  // lists the accepted tags in the declared order, as the reading test for PrintCueOptions shows.
  std::vector<std::string_view> tags;
};

// The helper lists come first because later ones are built from earlier ones and the table copies
// them all. Statics in a function are initialized as control reaches them, so moving one above the
// list it copies would not compile.
inline const std::vector<TagRow>& tag_rows() {
  // Shared by every CueExtensionData row. These versions differ in the data behind a tag, not in
  // the tags: the timer data gains timerId in v0_9_3, for example, while the tag stays "timer".
  static const std::vector<std::string_view> ext = {"flag", "timer", "osc", "clock"};
  // The seven widget tags of v0_7_1. This list stands alone, because the next one inserts a tag in
  // the middle and so cannot be made by appending to it.
  static const std::vector<std::string_view> w71 = {"goButton",       "backButton",         "goButtonPair",
                                                     "stopwatch",      "nextPageButton",     "previousPageButton",
                                                     "pageButtonPair"};
  // Eight tags: digitalClock goes in after stopwatch, at index 4, which moves the three page
  // button tags back by one. It is written out in full to keep that order visible.
  static const std::vector<std::string_view> w93 = {"goButton",       "backButton",     "goButtonPair",
                                                     "stopwatch",      "digitalClock",   "nextPageButton",
                                                     "previousPageButton", "pageButtonPair"};
  // Built by a lambda that runs once, when the static is initialized. It needs no capture, since
  // w93 is itself a static and can be named directly.
  static std::vector<std::string_view> w95 = [] {
    // A copy, so that w93 keeps its eight tags for the v0_9_3 row.
    auto tags = w93;
    // The five list and cue widgets go after the existing tags, giving 8 + 5 = 13. Their order in
    // this braced list becomes the expected order of the last five tags.
    for (auto t : {"lastCompleteCue", "lastCompleteCuesList", "nextUpcomingCue", "nextUpcomingCuesList",
                   "flaggedCuesList"})
      tags.emplace_back(t);
    // Returning the local vector hands its contents to the static without a copy of the elements
    // being needed.
    return tags;
  }();
  // Extends the v0_9_5 list by one tag, for 14 in all. A change to w95 therefore also changes what
  // is expected of v0_10_0, v0_10_2 and v0_11_0.
  static std::vector<std::string_view> w100 = [] {
    auto tags = w95;
    // Must stay last in this list: a new tag placed before it would shift its index and fail the
    // comparison with the descriptors of both v0_10_0 and v0_10_2.
    tags.emplace_back("collaborationUsers");
    return tags;
  }();
  // The end of the chain, with 15 tags: the 14 of w100 and then timerList. It serves v0_11_0
  // alone.
  static std::vector<std::string_view> w110 = [] {
    auto tags = w100;
    tags.emplace_back("timerList");
    return tags;
  }();
  // Each row takes its own copy of the helper list it names, so the lists must be complete by now.
  // One list may serve several modules, as w100 does for v0_10_0 and v0_10_2. Short lists that are
  // used once are written in place. The spelling of seperatePageOdd and seperatePageEven is the
  // tag as it stands in files, so it must not be altered here alone.
  static const std::vector<TagRow> table = {
      {"v0_7_1", "CueExtensionData", ext},
      {"v0_8_3", "CueExtensionData", ext},
      {"v0_9_3", "CueExtensionData", ext},
      {"v0_9_4", "CueExtensionData", ext},
      {"v0_9_6", "CueExtensionData", ext},
      {"v0_10_2", "CueExtensionData", ext},
      {"v0_7_1", "WidgetType", w71},
      {"v0_9_3", "WidgetType", w93},
      {"v0_9_5", "WidgetType", w95},
      {"v0_10_0", "WidgetType", w100},
      {"v0_10_2", "WidgetType", w100},
      {"v0_11_0", "WidgetType", w110},
      {"v0_10_0", "ShowViewMode", {"editMode", "performanceMode", "customizeViewMode"}},
      {"v0_12_0", "PrintCueOptions", {"seperatePageOdd", "pageLabelsOnly", "seperatePageEven", "none"}},
  };
  // As with rows(), the caller gets the one shared table, not a copy of it.
  return table;
}

}  // namespace older_key_sets
