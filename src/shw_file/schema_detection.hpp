#pragma once
// Which schema a show file claims, from its top-level keys.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "file_struct/container.hpp"

namespace shw_file {

struct DetectedSchema {
  // The version, when the file names a known one or names none (then 0.7.1).
  std::optional<file_struct::FileSchemaVersion> version;
  // Otherwise the text exactly as found, and whether it is a well-formed
  // version ("V" and three numbers joined by "_") newer than the current one.
  std::string unknown_text;
  bool newer = false;
};

// "schemaVersion", or only when that key is absent "schema_version"; a file
// with neither, or with a value that is not a string, is a 0.7.1 file.
DetectedSchema detect_schema(const nlohmann::ordered_json& file);

}  // namespace shw_file
