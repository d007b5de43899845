#pragma once
// Reversible id conversion for reference repair: a current show's JSON form
// goes down to the numeric ids of schema 0.12.4 and comes back with the
// UUIDs it had. Neither routine fails; shapes they do not expect are left
// for the record readers to judge.
#include "file_struct/migrations/id_maps.hpp"

namespace file_struct::id_migration {

// False only for the current schema's OSC log widget, which 0.12.4 lacks.
bool is_downgradable_widget(const Json& widget);

// Drops the widgets 0.12.4 cannot hold, numbers the records of each kind 1,
// 2, 3... in pass order, turns every reference into the number of the record
// it names (0 when it names none) and groups each cue's extensions. Returns
// which UUID each number stands for.
IdMaps downgrade_uuids_to_numeric_ids(Json& show);

// Gives every number that `maps` remembers its UUID back; records numbered
// otherwise get new UUIDs, which references to their numbers follow; cue
// extensions become flat lists again.
void upgrade_synthetic_ids_to_uuids(Json& show, const IdMaps& maps);

}  // namespace file_struct::id_migration
