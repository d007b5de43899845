/*
 * Turns a 0.12.4 show into the current one by way of its JSON form, reporting a failure as an
 * error text.
 */
#include "file_struct/json_io/json_io.hpp"
#include "file_struct/migrations/upgrade/steps.hpp"
#include "file_struct/migrations/upgrade/upgrade_ids_to_uuids.hpp"

namespace file_struct::migrations::v0_12_4_to_v0_13_0 {

util::Expected<ShowFile, std::string> migrate_v0_12_4_to_v0_13_0(v0_12_4::ShowFile show) {
  nlohmann::ordered_json value = json_io::write_value(show);
  if (!value.is_object()) return util::unexpected(std::string("show file serializes to JSON"));
  // Edits the JSON in place, so it has to come before the read that consumes the value.
  id_migration::upgrade_ids_to_uuids(value);
  auto current = json_io::read_value<ShowFile>(std::move(value));
  if (!current) return util::unexpected("migrated show file deserializes: " + current.error().message);
  return std::move(*current);
}

}  // namespace file_struct::migrations::v0_12_4_to_v0_13_0
