// The keys and tags that the older records' descriptors declare, against the
// transcription of the format's key tables (key_sets_table.hpp).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "file_struct/older/legacy/any_container.hpp"
#include "key_sets_table.hpp"

namespace {

using namespace file_struct;
using Names = std::vector<std::string>;

// Gets the keys without making a T: describe() is chosen by the type of the json_io::Type<T> tag
// passed to it. A type for which no such describe() exists fails to compile here, so a record
// named in the map below is sure to have a descriptor.
template <class T>
Names keys_of() {
  Names keys;
  // The keys are collected in the order the descriptor holds them, with no sorting, because field
  // order is part of what is tested. Each one becomes an owned std::string.
  for (const auto& field : describe(json_io::Type<T>{}).fields) keys.emplace_back(field.key);
  return keys;
}

// The counterpart of keys_of for enumerations and tagged choices, whose descriptors hold a tags
// list in place of fields.
template <class T>
Names tags_of() {
  Names tags;
  // Declared order is kept here too, so two swapped tags count as a difference.
  for (const auto tag : describe(json_io::Type<T>{}).tags) tags.emplace_back(tag);
  return tags;
}

using Key = std::pair<std::string, std::string>;

// Every described older record, by module and name.
const std::map<Key, std::function<Names()>>& declared_records() {
  // The label and the template argument of an entry must name the same module and type. An entry
  // labelled v0_9_4 that held keys_of<v0_9_3::...> would check the wrong descriptor. Labels must
  // also be unique, since std::map silently keeps one entry for a repeated key. The functions are
  // stored, not called, so a descriptor is read when the test reaches its row.
  static const std::map<Key, std::function<Names()>> records = {
      {{"v0_7_1", "EncodedShwFile"}, keys_of<v0_7_1::EncodedShwFile>},
      {{"v0_7_5", "EncodedShwFile"}, keys_of<v0_7_5::EncodedShwFile>},
      {{"v0_8_3", "EncodedShwFile"}, keys_of<v0_8_3::EncodedShwFile>},
      {{"v0_8_5", "EncodedShwFile"}, keys_of<v0_8_5::EncodedShwFile>},
      {{"v0_9_2", "EncodedShwFile"}, keys_of<v0_9_2::EncodedShwFile>},
      {{"v0_9_3", "EncodedShwFile"}, keys_of<v0_9_3::EncodedShwFile>},
      {{"v0_9_4", "EncodedShwFile"}, keys_of<v0_9_4::EncodedShwFile>},
      {{"v0_9_5", "EncodedShwFile"}, keys_of<v0_9_5::EncodedShwFile>},
      {{"v0_9_6", "EncodedShwFile"}, keys_of<v0_9_6::EncodedShwFile>},
      {{"v0_10_0", "EncodedShwFile"}, keys_of<v0_10_0::EncodedShwFile>},
      {{"v0_10_2", "EncodedShwFile"}, keys_of<v0_10_2::EncodedShwFile>},
      {{"v0_10_3", "EncodedShwFile"}, keys_of<v0_10_3::EncodedShwFile>},
      {{"v0_11_0", "EncodedShwFile"}, keys_of<v0_11_0::EncodedShwFile>},
      {{"v0_12_0", "EncodedShwFile"}, keys_of<v0_12_0::EncodedShwFile>},
      {{"v0_12_1", "EncodedShwFile"}, keys_of<v0_12_1::EncodedShwFile>},
      {{"v0_12_2", "EncodedShwFile"}, keys_of<v0_12_2::EncodedShwFile>},
      {{"v0_12_4", "EncodedShwFile"}, keys_of<v0_12_4::EncodedShwFile>},
      {{"v0_7_1", "ShowFile"}, keys_of<v0_7_1::ShowFile>},
      {{"v0_7_5", "ShowFile"}, keys_of<v0_7_5::ShowFile>},
      {{"v0_8_3", "ShowFile"}, keys_of<v0_8_3::ShowFile>},
      {{"v0_8_5", "ShowFile"}, keys_of<v0_8_5::ShowFile>},
      {{"v0_9_2", "ShowFile"}, keys_of<v0_9_2::ShowFile>},
      {{"v0_9_3", "ShowFile"}, keys_of<v0_9_3::ShowFile>},
      {{"v0_9_4", "ShowFile"}, keys_of<v0_9_4::ShowFile>},
      {{"v0_9_5", "ShowFile"}, keys_of<v0_9_5::ShowFile>},
      {{"v0_9_6", "ShowFile"}, keys_of<v0_9_6::ShowFile>},
      {{"v0_10_0", "ShowFile"}, keys_of<v0_10_0::ShowFile>},
      {{"v0_10_2", "ShowFile"}, keys_of<v0_10_2::ShowFile>},
      {{"v0_10_3", "ShowFile"}, keys_of<v0_10_3::ShowFile>},
      {{"v0_11_0", "ShowFile"}, keys_of<v0_11_0::ShowFile>},
      {{"v0_12_0", "ShowFile"}, keys_of<v0_12_0::ShowFile>},
      {{"v0_12_1", "ShowFile"}, keys_of<v0_12_1::ShowFile>},
      {{"v0_12_2", "ShowFile"}, keys_of<v0_12_2::ShowFile>},
      {{"v0_12_4", "ShowFile"}, keys_of<v0_12_4::ShowFile>},
      {{"v0_7_1", "CueState"}, keys_of<v0_7_1::CueState>},
      {{"v0_8_3", "CueState"}, keys_of<v0_8_3::CueState>},
      {{"v0_9_3", "CueState"}, keys_of<v0_9_3::CueState>},
      {{"v0_9_4", "CueState"}, keys_of<v0_9_4::CueState>},
      {{"v0_9_6", "CueState"}, keys_of<v0_9_6::CueState>},
      {{"v0_10_2", "CueState"}, keys_of<v0_10_2::CueState>},
      {{"v0_10_3", "CueState"}, keys_of<v0_10_3::CueState>},
      {{"v0_11_0", "CueState"}, keys_of<v0_11_0::CueState>},
      {{"v0_12_0", "CueState"}, keys_of<v0_12_0::CueState>},
      {{"v0_7_1", "CueCategory"}, keys_of<v0_7_1::CueCategory>},
      {{"v0_9_2", "CueCategory"}, keys_of<v0_9_2::CueCategory>},
      {{"v0_10_0", "CueCategory"}, keys_of<v0_10_0::CueCategory>},
      {{"v0_10_2", "CueCategory"}, keys_of<v0_10_2::CueCategory>},
      {{"v0_7_1", "CueCategorySettings"}, keys_of<v0_7_1::CueCategorySettings>},
      {{"v0_9_2", "CueCategorySettings"}, keys_of<v0_9_2::CueCategorySettings>},
      {{"v0_7_1", "WindowPersistentState"}, keys_of<v0_7_1::WindowPersistentState>},
      {{"v0_8_3", "WindowPersistentState"}, keys_of<v0_8_3::WindowPersistentState>},
      {{"v0_8_3", "ShowFileSettings"}, keys_of<v0_8_3::ShowFileSettings>},
      {{"v0_8_5", "ShowFileSettings"}, keys_of<v0_8_5::ShowFileSettings>},
      {{"v0_9_3", "ShowFileSettings"}, keys_of<v0_9_3::ShowFileSettings>},
      {{"v0_9_4", "ShowFileSettings"}, keys_of<v0_9_4::ShowFileSettings>},
      {{"v0_9_6", "ShowFileSettings"}, keys_of<v0_9_6::ShowFileSettings>},
      {{"v0_10_0", "ShowFileSettings"}, keys_of<v0_10_0::ShowFileSettings>},
      {{"v0_10_2", "ShowFileSettings"}, keys_of<v0_10_2::ShowFileSettings>},
      {{"v0_12_1", "ShowFileSettings"}, keys_of<v0_12_1::ShowFileSettings>},
      {{"v0_12_2", "ShowFileSettings"}, keys_of<v0_12_2::ShowFileSettings>},
      {{"v0_8_5", "UserSettings"}, keys_of<v0_8_5::UserSettings>},
      {{"v0_9_3", "UserSettings"}, keys_of<v0_9_3::UserSettings>},
      {{"v0_9_5", "UserSettings"}, keys_of<v0_9_5::UserSettings>},
      {{"v0_9_6", "UserSettings"}, keys_of<v0_9_6::UserSettings>},
      {{"v0_10_0", "UserSettings"}, keys_of<v0_10_0::UserSettings>},
      {{"v0_10_2", "UserSettings"}, keys_of<v0_10_2::UserSettings>},
      {{"v0_11_0", "UserSettings"}, keys_of<v0_11_0::UserSettings>},
      {{"v0_12_0", "UserSettings"}, keys_of<v0_12_0::UserSettings>},
      {{"v0_12_1", "UserSettings"}, keys_of<v0_12_1::UserSettings>},
      {{"v0_9_3", "TimerDefinition"}, keys_of<v0_9_3::TimerDefinition>},
      {{"v0_9_4", "TimerDefinition"}, keys_of<v0_9_4::TimerDefinition>},
      {{"v0_10_2", "TimerDefinition"}, keys_of<v0_10_2::TimerDefinition>},
      {{"v0_9_6", "NetworkDestination"}, keys_of<v0_9_6::NetworkDestination>},
      {{"v0_7_1", "PerformanceLayout"}, keys_of<v0_7_1::PerformanceLayout>},
      {{"v0_9_3", "PerformanceLayout"}, keys_of<v0_9_3::PerformanceLayout>},
      {{"v0_9_5", "PerformanceLayout"}, keys_of<v0_9_5::PerformanceLayout>},
      {{"v0_10_0", "PerformanceLayout"}, keys_of<v0_10_0::PerformanceLayout>},
      {{"v0_10_2", "PerformanceLayout"}, keys_of<v0_10_2::PerformanceLayout>},
      {{"v0_11_0", "PerformanceLayout"}, keys_of<v0_11_0::PerformanceLayout>},
      {{"v0_7_1", "WidgetInstance"}, keys_of<v0_7_1::WidgetInstance>},
      {{"v0_9_3", "WidgetInstance"}, keys_of<v0_9_3::WidgetInstance>},
      {{"v0_9_5", "WidgetInstance"}, keys_of<v0_9_5::WidgetInstance>},
      {{"v0_10_0", "WidgetInstance"}, keys_of<v0_10_0::WidgetInstance>},
      {{"v0_10_2", "WidgetInstance"}, keys_of<v0_10_2::WidgetInstance>},
      {{"v0_11_0", "WidgetInstance"}, keys_of<v0_11_0::WidgetInstance>},
      {{"v0_9_6", "WidgetsWindowState"}, keys_of<v0_9_6::WidgetsWindowState>},
      {{"v0_7_1", "TableViewOptions"}, keys_of<v0_7_1::TableViewOptions>},
      {{"v0_12_0", "PdfExportSettings"}, keys_of<v0_12_0::PdfExportSettings>},
      {{"v0_12_0", "CsvExportSettings"}, keys_of<v0_12_0::CsvExportSettings>},
      {{"v0_7_1", "FlagExtensionData"}, keys_of<v0_7_1::FlagExtensionData>},
      {{"v0_8_3", "FlagExtensionData"}, keys_of<v0_8_3::FlagExtensionData>},
      {{"v0_7_1", "TimerExtensionData"}, keys_of<v0_7_1::TimerExtensionData>},
      {{"v0_9_3", "TimerExtensionData"}, keys_of<v0_9_3::TimerExtensionData>},
      {{"v0_9_4", "TimerExtensionData"}, keys_of<v0_9_4::TimerExtensionData>},
      {{"v0_7_1", "OscExtensionData"}, keys_of<v0_7_1::OscExtensionData>},
      {{"v0_9_6", "OscExtensionData"}, keys_of<v0_9_6::OscExtensionData>},
      {{"v0_7_1", "ClockExtensionData"}, keys_of<v0_7_1::ClockExtensionData>},
      {{"v0_10_2", "ClockExtensionData"}, keys_of<v0_10_2::ClockExtensionData>},
      {{"v0_9_3", "StopwatchData"}, keys_of<v0_9_3::StopwatchData>},
  };
  // Returned by reference so that separate calls give the same map. The test relies on this when
  // it compares an iterator from one call with end() from another.
  return records;
}

// Works like declared_records(), with tags_of in place of keys_of. A new enumeration needs an
// entry here and a row in tag_rows(), because the test loop is driven by the rows.
const std::map<Key, std::function<Names()>>& declared_enumerations() {
  // The tagged choices appear beside the plain enumerations because tags_of asks only for a tags
  // list and ignores any data a tag may carry.
  static const std::map<Key, std::function<Names()>> enumerations = {
      {{"v0_7_1", "CueExtensionData"}, tags_of<v0_7_1::CueExtensionData>},
      {{"v0_8_3", "CueExtensionData"}, tags_of<v0_8_3::CueExtensionData>},
      {{"v0_9_3", "CueExtensionData"}, tags_of<v0_9_3::CueExtensionData>},
      {{"v0_9_4", "CueExtensionData"}, tags_of<v0_9_4::CueExtensionData>},
      {{"v0_9_6", "CueExtensionData"}, tags_of<v0_9_6::CueExtensionData>},
      {{"v0_10_2", "CueExtensionData"}, tags_of<v0_10_2::CueExtensionData>},
      {{"v0_7_1", "WidgetType"}, tags_of<v0_7_1::WidgetType>},
      {{"v0_9_3", "WidgetType"}, tags_of<v0_9_3::WidgetType>},
      {{"v0_9_5", "WidgetType"}, tags_of<v0_9_5::WidgetType>},
      {{"v0_10_0", "WidgetType"}, tags_of<v0_10_0::WidgetType>},
      {{"v0_10_2", "WidgetType"}, tags_of<v0_10_2::WidgetType>},
      {{"v0_11_0", "WidgetType"}, tags_of<v0_11_0::WidgetType>},
      {{"v0_10_0", "ShowViewMode"}, tags_of<v0_10_0::ShowViewMode>},
      {{"v0_12_0", "PrintCueOptions"}, tags_of<v0_12_0::PrintCueOptions>},
  };
  return enumerations;
}

// Turns a list of string views into Names so that both sides of the comparison have the same type.
// Row here is a template parameter standing for the list itself, not the Row struct of the table
// header: the tests pass row.keys and row.tags.
template <class Row>
Names as_names(const Row& row) {
  // The iterator constructor builds each std::string explicitly from its string_view, a conversion
  // that C++ does not make implicitly. An empty list gives empty Names.
  return Names(row.begin(), row.end());
}

// Checks in both directions: the loop finds a descriptor for each table row, and the count after
// it catches descriptors that have no row.
TEST(OlderKeySets, EveryRecordDeclaresTheDocumentedKeysInFieldOrder) {
  for (const auto& row : older_key_sets::rows()) {
    // The map is keyed by owned strings and has no lookup by string_view, so both halves are
    // copied into strings first.
    const Key key{std::string(row.module), std::string(row.record)};
    const auto found = declared_records().find(key);
    // An ASSERT and not an EXPECT, because the next step dereferences the iterator, which is
    // undefined for end(). A missing descriptor therefore ends the whole test at that row.
    ASSERT_NE(found, declared_records().end()) << row.module << "::" << row.record << " has no descriptor";
    // The descriptor is read here, by calling the stored function. Vector equality needs the same
    // length, spelling and order, so {"id", "name"} does not equal {"name", "id"}. A mismatch is
    // reported and the loop goes on, so one run lists every differing record up to a missing one.
    EXPECT_EQ(found->second(), as_names(row.keys)) << row.module << "::" << row.record;
  }
  // The loop has shown that each row has a map entry. With each pair in the table once, equal
  // sizes then mean that no map entry is left over: one extra descriptor would make the map larger
  // by one.
  EXPECT_EQ(declared_records().size(), older_key_sets::rows().size()) << "a descriptor has no documented key list";
}

// The same lookup and comparison as for records, driven by tag_rows().
TEST(OlderKeySets, EveryEnumerationDeclaresTheDocumentedTagsInOrder) {
  for (const auto& row : older_key_sets::tag_rows()) {
    const Key key{std::string(row.module), std::string(row.enumeration)};
    const auto found = declared_enumerations().find(key);
    // Stops before the dereference below when a row names an enumeration that the map does not
    // have.
    ASSERT_NE(found, declared_enumerations().end()) << row.module << "::" << row.enumeration;
    // A tag added in the middle, such as digitalClock in v0_9_3, must be at the same index on both
    // sides; having the same set of tags is not enough.
    EXPECT_EQ(found->second(), as_names(row.tags)) << row.module << "::" << row.enumeration;
  }
}

}  // namespace
