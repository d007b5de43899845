/*
 * Builds the message for each kind of failure, adding the detail where it helps the user.
 */
#include "shw_file/shw_file_errors.hpp"

namespace shw_file {

std::string ReadShwFileError::text() const {
  switch (kind) {
    case Kind::Io: return "IO error: " + detail;
    case Kind::Parse:
      // `detail` is left out here; read_shw_file.cpp logs it instead.
      return "Error parsing the file contents. Please check the file for corruption or incompatibilities";
    case Kind::NewerSchemaVersion:
      return "This file was created with a newer version of Orvelle (schema version: " + detail +
             "). Please update your app to open this file.";
  }
  // Reached only if `kind` holds none of its named values.
  return detail;
}

std::string WriteShwFileError::text() const {
  switch (kind) {
    case Kind::Serialize: return "Failed to serialize SHW file: " + detail;
    case Kind::Io: return "Failed to create or write to file: " + detail;
  }
  return detail;
}

}  // namespace shw_file
