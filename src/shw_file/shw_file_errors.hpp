#pragma once
// The failures of reading and writing show files, each with the fixed text
// the user sees.
#include <string>

namespace shw_file {

struct ReadShwFileError {
  enum class Kind { Io, Parse, NewerSchemaVersion };
  Kind kind;
  // Io: the system's or the decoder's text. Parse: the reader's message,
  // kept for the log, never shown. NewerSchemaVersion: the version text as
  // found in the file.
  std::string detail;

  std::string text() const;

  static ReadShwFileError io(std::string detail) { return {Kind::Io, std::move(detail)}; }
  static ReadShwFileError parse(std::string detail) { return {Kind::Parse, std::move(detail)}; }
  static ReadShwFileError newer(std::string version) { return {Kind::NewerSchemaVersion, std::move(version)}; }
};

struct WriteShwFileError {
  enum class Kind { Serialize, Io };
  Kind kind;
  std::string detail;

  std::string text() const;
};

}  // namespace shw_file
