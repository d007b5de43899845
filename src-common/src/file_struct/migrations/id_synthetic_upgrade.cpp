// The way back up: synthetic numbers to the UUID texts they stand for.
#include <map>
#include <utility>

#include "file_struct/migrations/id_migration.hpp"
#include "file_struct/migrations/id_places.hpp"
#include "file_struct/migrations/uuid_v7.hpp"

namespace file_struct::id_migration {
namespace {

struct Restoring {
  const IdMaps& maps;
  // Records whose numbers `maps` does not know: the UUIDs made for them.
  std::map<std::pair<std::string_view, int64_t>, std::string> created;

  void restore_record(Json& record, std::string_view kind) {
    const auto id = record.find("id");
    if (id == record.end()) return;
    const auto number = numeric_id(*id);
    if (!number) return;
    if (auto known = maps.get(kind, *number)) {
      *id = std::move(*known);
      return;
    }
    std::string uuid = new_uuid();
    created[{kind, *number}] = uuid;
    *id = std::move(uuid);
  }

  std::string uuid_for(std::string_view kind, int64_t number) const {
    if (auto known = maps.get(kind, number)) return std::move(*known);
    const auto made = created.find({kind, number});
    if (made != created.end()) return made->second;
    return new_uuid();
  }

  void restore_reference(Json& reference, std::string_view kind) const {
    if (const auto number = numeric_id(reference)) reference = uuid_for(kind, *number);
  }
};

}  // namespace

void upgrade_synthetic_ids_to_uuids(Json& show, const IdMaps& maps) {
  Restoring restoring{maps, {}};
  rewrite_ids(show, {
                        .record = [&](Json& record, std::string_view kind) { restoring.restore_record(record, kind); },
                        .reference = [&](Json& reference,
                                         std::string_view kind) { restoring.restore_reference(reference, kind); },
                        .visibility_key =
                            [&](const std::string& key) {
                              const auto number = parse_decimal_key(key);
                              return number ? restoring.uuid_for(kinds::cue_categories, *number) : new_uuid();
                            },
                        .flat_extensions = true,
                    });
}

}  // namespace file_struct::id_migration
