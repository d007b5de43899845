#pragma once
// The places of a show's JSON form that hold ids and references, visited in
// the one order that every id migration uses. A container that is missing or
// of another JSON type is skipped, and so is a list element that is not an
// object.
#include <functional>
#include <string>
#include <string_view>

#include "file_struct/migrations/id_maps.hpp"

namespace file_struct::id_migration {

// Called with a record object and its kind.
using RecordVisitor = std::function<void(Json& record, std::string_view kind)>;
// Called with a value that refers to a record of `kind`, to rewrite in place.
using ReferenceVisitor = std::function<void(Json& reference, std::string_view kind)>;

// Every element of "cues", "cueCategories", "settings"."timers",
// "settings"."networkDestinations", then per user in stored order the widgets
// of "performanceLayout" and of "widgetsWindowLayout".
void for_each_record(Json& show, const RecordVisitor& visit);

// Per user in stored order, the widget lists of "performanceLayout" and of
// "widgetsWindowLayout" (each a JSON array).
void for_each_widget_list(Json& show, const std::function<void(Json& widgets)>& visit);

// For every cue in order: "cueCategory", "cueDestination"."cueId", then the
// timer and OSC references of its extension rows.
void for_each_cue_reference(Json& show, const ReferenceVisitor& visit);

// The "timerId" of every stopwatch widget, per user and layout in order.
void for_each_stopwatch_timer(Json& show, const ReferenceVisitor& visit);

// Every user's "viewSettings"."cueCategoryVisibility" that is an object.
void for_each_visibility_object(Json& show, const std::function<void(Json& visibility)>& visit);

// In either form of a cue's "cueExtensions" (a flat list of rows, or an
// object of groups whose list values hold rows), for each row object:
// "timer"."timerId" as "timers", then "osc"."networkDestinationId" as
// "networkDestinations".
void rewrite_extension_rows(Json& extensions, const ReferenceVisitor& visit);

// With `to_flat`: every cue's grouped extensions become one list, groups in
// ascending byte order of their names; a group that is not a list is lost.
// Without: a flat list is grouped by each row's first key, rows that are not
// objects or have no key dropped. Only when "cues" is a non-empty list.
void reshape_all_cue_extensions(Json& show, bool to_flat);

// Rebuilds an object with every key renamed, in stored order; keys that come
// out equal keep the first one's place and the last one's value.
void rekey_object(Json& object, const std::function<std::string(const std::string& key)>& new_key);

// The passes that every id migration makes, in order: record ids,
// references in cues, stopwatch timers, visibility keys, then the shape of
// the cue extensions.
struct IdRules {
  RecordVisitor record;
  ReferenceVisitor reference;
  std::function<std::string(const std::string& key)> visibility_key;
  bool flat_extensions = true;
};
void rewrite_ids(Json& show, const IdRules& rules);

}  // namespace file_struct::id_migration
