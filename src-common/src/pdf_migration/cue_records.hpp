#pragma once
// The cues as the migration takes and gives them, and its report. A cue has
// its own position and up to two destination points on a page (the
// destination and its highlight).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_struct/json_io/record.hpp"

namespace pdf_migration {

namespace json_io = file_struct::json_io;

struct InputCuePosition {
  float x = 0;
  float y = 0;
  uint32_t page = 0;
  bool operator==(const InputCuePosition&) const = default;
};

struct InputCue {
  std::string id;
  std::string cueNumber;
  InputCuePosition cuePosition;
  std::optional<InputCuePosition> pagePosition;   // absent and null alike
  std::optional<InputCuePosition> pagePosition2;  // the highlight position
  bool operator==(const InputCue&) const = default;
};

// A migrated position has the same fields.
using OutputCuePosition = InputCuePosition;

// A destination point after migration: absent when the cue had none,
// cleared when it could not be carried over, or placed. Absent and cleared
// are both written as null.
struct MigratedPoint {
  enum class State : uint8_t { absent, cleared, placed };
  State state = State::absent;
  OutputCuePosition position;

  static MigratedPoint absent() { return {}; }
  static MigratedPoint cleared() { return {State::cleared, {}}; }
  static MigratedPoint placed(OutputCuePosition p) { return {State::placed, p}; }
  bool operator==(const MigratedPoint&) const = default;
};

struct OutputCue {
  std::string id;
  std::string cueNumber;
  std::optional<OutputCuePosition> cuePosition;
  MigratedPoint pagePosition;
  MigratedPoint pagePosition2;
  // The own position and every destination point the cue had were carried
  // over by the text, before any interpolation.
  bool fullyMigrated = false;
  bool operator==(const OutputCue&) const = default;
};

struct MigrationReport {
  std::vector<OutputCue> cues;
  uint64_t totalCues = 0;
  uint64_t successfullyMapped = 0;
  // Cues not fully migrated whose own position is none or one of whose
  // destination points was cleared, in cue order.
  std::vector<std::string> nulledCueNumbers;

  static MigrationReport from_migrated(std::vector<OutputCue> cues);
  // Compact JSON, floats in their shortest 32-bit form.
  std::string to_json() const;
};

const json_io::Record<InputCuePosition>& describe(json_io::Type<InputCuePosition>);
const json_io::Record<InputCue>& describe(json_io::Type<InputCue>);
const json_io::Custom<MigratedPoint>& describe(json_io::Type<MigratedPoint>);
const json_io::Record<OutputCue>& describe(json_io::Type<OutputCue>);
const json_io::Record<MigrationReport>& describe(json_io::Type<MigrationReport>);

}  // namespace pdf_migration
