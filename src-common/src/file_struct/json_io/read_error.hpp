#pragma once
// The one error of every record reader: a message text, and on the text path
// the line and column where the reader noticed the fault.
#include <cstddef>
#include <optional>
#include <string>

namespace file_struct::json_io {

struct TextPosition {
  size_t line = 0;
  size_t column = 0;
  bool operator==(const TextPosition&) const = default;
};

struct ReadError {
  std::string message;
  std::optional<TextPosition> position;  // only when read from JSON text

  // "message at line L column C" on the text path, the bare message otherwise.
  std::string text() const {
    if (!position) return message;
    return message + " at line " + std::to_string(position->line) + " column " + std::to_string(position->column);
  }
};

}  // namespace file_struct::json_io
