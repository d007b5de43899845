#pragma once
// Repair of references that point nowhere in a current show: the show goes
// down to the 0.12.4 form with synthetic numeric ids, the older levels
// repair it, and it comes back with its own UUIDs; what the 0.12.4 form
// cannot hold is set aside before and put back after. Runs in the core and
// in the pages' module.
#include <optional>
#include <string>
#include <utility>

#include "file_struct/migrations/id_maps.hpp"
#include "file_struct/older/v0_12_4.hpp"
#include "file_struct/show_file.hpp"
#include "util/expected.hpp"

namespace file_struct {

// The one report text, given when the repair changed anything.
inline constexpr std::string_view kReferenceRepairReport =
    "Referential integrity issues were found and have been repaired.";

struct ReferenceRepairOutcome {
  // The report text when the repaired show differs from the one given.
  std::optional<std::string> report;
  // A conversion that should not fail did; the show is left as it came in.
  std::optional<std::string> internal_fault;
};

// Whether anything would be repaired: a reference that names no record or
// its own cue, a visibility list that differs from the categories, or ids
// that two records share. A show without any is left as it is, without the
// costly conversion down and back up (which leaves such a show unchanged).
bool references_need_repair(const ShowFile& show);

// Repairs in place and says what happened; for callers that log themselves.
ReferenceRepairOutcome sanitize_references_checked(ShowFile& show);

// The same through the older forms whatever the show holds, as
// sanitize_references_checked does when a repair is needed.
ReferenceRepairOutcome repair_through_older_forms(ShowFile& show);

// Repairs in place; the report text when anything changed. An internal
// fault leaves the show unchanged, goes to the fault log and gives no report.
std::optional<std::string> sanitize_references_with_report(ShowFile& show);

// The repair without the comparison.
void sanitize_references(ShowFile& show);

// Where internal faults of the repair are logged when the caller does not
// take them itself; standard error unless set. The core points it at its
// log.
using InternalFaultLogger = void (*)(std::string_view message);
void set_reference_repair_fault_logger(InternalFaultLogger logger);

// The way down and back up, through the shows' JSON forms. A failure is the
// internal fault's text: "show file serializes to JSON", "downgraded show
// file deserializes" or "upgraded show file deserializes", with the cause.
util::Expected<std::pair<v0_12_4::ShowFile, id_migration::IdMaps>, std::string> downgrade_for_sanitize(
    const ShowFile& show);
util::Expected<ShowFile, std::string> upgrade_from_sanitize(v0_12_4::ShowFile show, const id_migration::IdMaps& maps);

}  // namespace file_struct
