#pragma once
// The id half of the last upgrade step: a 0.12.4 show's JSON form gets UUID
// texts in place of its numeric ids, references that follow them, and flat
// cue extension lists. Core only: the pages never open older files.
#include "file_struct/migrations/id_maps.hpp"

namespace file_struct::id_migration {

// The built-in records: timer 0 and network destination 1 of 0.12.4.
inline constexpr std::string_view kDefaultTimerUuid = "00000000-0000-4000-8000-000000000001";
inline constexpr std::string_view kDefaultNetworkDestinationUuid = "00000000-0000-4000-8000-000000000002";

// Rewrites the show in place; cannot fail. Each call draws new UUIDs for
// every record but the two built-in ones.
void upgrade_ids_to_uuids(Json& show);

}  // namespace file_struct::id_migration
