#pragma once
// The chain of upgrade steps that lifts the show of an older file to the
// current schema, and what the show-file reader does with an older file
// around it. Core only.
#include <nlohmann/json.hpp>
#include <string>

#include "file_struct/container.hpp"
#include "file_struct/older/legacy/any_container.hpp"
#include "util/expected.hpp"

namespace file_struct::migrations {

// The show of any older container, run through every step from the one
// after the container's version to the current schema. The error is an
// internal fault of the last step.
util::Expected<ShowFile, std::string> lift_to_current(older::AnyEncodedShwFile&& container);

// Files of 0.10.0 and 0.10.1 kept a "visible" flag on each category, which
// the steps do not carry: each user without a stored visibility of its own
// gets one from it, matched to the show's categories by position.
void restore_legacy_v0_10_visibility(ShowFile& show, const nlohmann::ordered_json& raw_file);

// An older file as the show-file reader takes it over: the lifted show, the
// PDF still in base64 and the stored OSC server settings.
struct LiftedShwFile {
  ShowFile show;
  std::string pdf_base64;
  BackendData backend_data;
};

struct OlderFileError {
  enum class Kind { container_rejected, internal_fault };
  Kind kind;
  std::string message;  // for the log only; users see the reader's fixed text
};

// Reads the container of `version` (an older one) from the parsed file,
// which it uses up, lifts the show and restores the 0.10 visibility.
util::Expected<LiftedShwFile, OlderFileError> read_older_show_file(FileSchemaVersion version,
                                                                   nlohmann::ordered_json&& file);

}  // namespace file_struct::migrations
