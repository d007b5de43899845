#pragma once
// A current show file read straight from its text, without a parsed tree of
// the whole file: a large show is otherwise held several times over while
// it is read.
#include <optional>
#include <string_view>

#include "file_struct/container.hpp"

namespace shw_file {

struct PlainCurrentFile {
  file_struct::ShowFile show_file;
  std::string_view pdf_base64;  // within the text
  file_struct::BackendData backend_data;
};

// Nothing unless the text is plainly a current file: one object of the
// container's keys, each once, naming the current schema, with a PDF text
// free of escapes, that reads without any fault. The caller then reads the
// text the general way, which gives every other file its own answer.
std::optional<PlainCurrentFile> read_plain_current_file(std::string_view text);

}  // namespace shw_file
