#include "file_struct/migrations/upgrade/upgrade_ids_to_uuids.hpp"

#include "file_struct/migrations/id_places.hpp"
#include "file_struct/migrations/uuid_v7.hpp"

namespace file_struct::id_migration {
namespace {

std::string uuid_for_record(std::string_view kind, int64_t number) {
  if (kind == kinds::timers && number == 0) return std::string(kDefaultTimerUuid);
  if (kind == kinds::network_destinations && number == 1) return std::string(kDefaultNetworkDestinationUuid);
  return new_uuid();
}

struct Upgrading {
  IdMaps maps;

  void give_uuid(Json& record, std::string_view kind) {
    const auto id = record.find("id");
    if (id == record.end()) return;
    const auto number = numeric_id(*id);
    if (!number) return;
    NumberToUuid& map = *maps.map_for(kind);
    if (kind == kinds::widgets) {
      // One UUID per widget number, across all users and both layouts.
      auto [entry, fresh] = map.try_emplace(*number);
      if (fresh) entry->second = new_uuid();
      *id = entry->second;
      return;
    }
    // A later record with the same number takes over its references.
    std::string uuid = uuid_for_record(kind, *number);
    map[*number] = uuid;
    *id = std::move(uuid);
  }

  // A number that names no record becomes a UUID of its own, recorded
  // nowhere: repair deals with it afterwards.
  std::string uuid_for(std::string_view kind, int64_t number) const {
    if (auto known = maps.get(kind, number)) return std::move(*known);
    return new_uuid();
  }

  void rewrite_reference(Json& reference, std::string_view kind) const {
    if (const auto number = numeric_id(reference)) reference = uuid_for(kind, *number);
  }
};

}  // namespace

void upgrade_ids_to_uuids(Json& show) {
  Upgrading upgrading;
  rewrite_ids(show, {
                        .record = [&](Json& record, std::string_view kind) { upgrading.give_uuid(record, kind); },
                        .reference = [&](Json& reference,
                                         std::string_view kind) { upgrading.rewrite_reference(reference, kind); },
                        .visibility_key =
                            [&](const std::string& key) {
                              const auto number = parse_decimal_key(key);
                              return number ? upgrading.uuid_for(kinds::cue_categories, *number) : key;
                            },
                        .flat_extensions = true,
                    });
}

}  // namespace file_struct::id_migration
