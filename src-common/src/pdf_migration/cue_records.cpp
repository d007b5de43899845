/*
 * Turns migrated cues into a report and gives the cue and report types their JSON form. The
 * report's two counts and its list of cue numbers are worked out in one pass over the cues, from
 * flags and point states set beforehand. Writing the report goes through the describe tables
 * below, while a destination point has its own read and write pair because its three states share
 * two JSON forms, null and a position.
 */
#include "pdf_migration/cue_records.hpp"

#include "file_struct/json_io/json_io.hpp"

namespace pdf_migration {
namespace {

// Null always reads as absent, so a cleared point that is written and read back comes out as
// absent: the difference does not survive the JSON.
bool read_migrated_point(json_io::Source& source, const json_io::Head& head, MigratedPoint& out) {
  if (head.kind == json_io::Found::null) {
    out = MigratedPoint::absent();
    return true;
  }
  out.state = MigratedPoint::State::placed;
  return json_io::Codec<OutputCuePosition>::read(source, head, out.position);
}

void write_migrated_point(json_io::Sink& sink, const MigratedPoint& point) {
  if (point.state == MigratedPoint::State::placed) {
    json_io::write_one(sink, point.position);
  } else {
    sink.write_null();
  }
}

// A cue can be neither fully migrated nor listed here: one that has its own position and whose
// points are placed or absent gives false even with fullyMigrated unset.
bool lists_as_nulled(const OutputCue& cue) {
  if (cue.fullyMigrated) return false;
  return !cue.cuePosition || cue.pagePosition.state == MigratedPoint::State::cleared ||
         cue.pagePosition2.state == MigratedPoint::State::cleared;
}

}  // namespace

// Three cues, one fully migrated, one with a cleared pagePosition and one merely not fully
// migrated, give totalCues 3, successfullyMapped 1 and one listed number, so the last two need not
// add up to the total. Cues sharing a number are each listed.
MigrationReport MigrationReport::from_migrated(std::vector<OutputCue> cues) {
  MigrationReport report;
  report.totalCues = cues.size();
  for (const OutputCue& cue : cues) {
    if (cue.fullyMigrated) ++report.successfullyMapped;
    if (lists_as_nulled(cue)) report.nulledCueNumbers.push_back(cue.cueNumber);
  }
  // Moved only after the count and the loop, which still read the vector.
  report.cues = std::move(cues);
  return report;
}

std::string MigrationReport::to_json() const { return json_io::write_text(*this); }

// The record is static, so the returned reference stays valid after the call.
const json_io::Record<InputCuePosition>& describe(json_io::Type<InputCuePosition>) {
  using F = json_io::Field<InputCuePosition>;
  static constexpr F fields[] = {
      F::required<&InputCuePosition::x>("x"),
      F::required<&InputCuePosition::y>("y"),
      F::required<&InputCuePosition::page>("page"),
  };
  static constexpr json_io::Record<InputCuePosition> record{"InputCuePosition", fields};
  return record;
}

const json_io::Record<InputCue>& describe(json_io::Type<InputCue>) {
  using F = json_io::Field<InputCue>;
  static constexpr F fields[] = {
      F::required<&InputCue::id>("id"),
      F::required<&InputCue::cueNumber>("cueNumber"),
      F::required<&InputCue::cuePosition>("cuePosition"),
      F::defaulted<&InputCue::pagePosition>("pagePosition"),
      F::defaulted<&InputCue::pagePosition2>("pagePosition2"),
  };
  static constexpr json_io::Record<InputCue> record{"InputCue", fields};
  return record;
}

// Custom rather than a field table, since the state is never written as a key of its own.
const json_io::Custom<MigratedPoint>& describe(json_io::Type<MigratedPoint>) {
  static constexpr json_io::Custom<MigratedPoint> custom{&read_migrated_point, &write_migrated_point};
  return custom;
}

const json_io::Record<OutputCue>& describe(json_io::Type<OutputCue>) {
  using F = json_io::Field<OutputCue>;
  static constexpr F fields[] = {
      F::required<&OutputCue::id>("id"),
      F::required<&OutputCue::cueNumber>("cueNumber"),
      F::optional<&OutputCue::cuePosition>("cuePosition"),
      F::defaulted<&OutputCue::pagePosition>("pagePosition"),
      F::defaulted<&OutputCue::pagePosition2>("pagePosition2"),
      F::required<&OutputCue::fullyMigrated>("fullyMigrated"),
  };
  static constexpr json_io::Record<OutputCue> record{"OutputCue", fields};
  return record;
}

const json_io::Record<MigrationReport>& describe(json_io::Type<MigrationReport>) {
  using F = json_io::Field<MigrationReport>;
  static constexpr F fields[] = {
      F::required<&MigrationReport::cues>("cues"),
      F::required<&MigrationReport::totalCues>("totalCues"),
      F::required<&MigrationReport::successfullyMapped>("successfullyMapped"),
      F::required<&MigrationReport::nulledCueNumbers>("nulledCueNumbers"),
  };
  static constexpr json_io::Record<MigrationReport> record{"MigrationReport", fields};
  return record;
}

}  // namespace pdf_migration
