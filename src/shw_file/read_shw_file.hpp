#pragma once
// Reading show files: the file's text, its schema version, its container,
// and the script PDF decoded from base64.
#include <filesystem>
#include <string>
#include <string_view>

#include "file_struct/container.hpp"
#include "shw_file/shw_file_errors.hpp"
#include "util/expected.hpp"

namespace shw_file {

util::Expected<file_struct::ShwFile, ReadShwFileError> read_shw_file(const std::filesystem::path& path);

// The same from the file's bytes; `origin` names the file in log lines.
util::Expected<file_struct::ShwFile, ReadShwFileError> read_shw_file_contents(std::string_view bytes,
                                                                             std::string_view origin);

// Only the show; a failure becomes "Failed to read SHW file: " and the
// reading error's text.
util::Expected<file_struct::ShowFile, std::string> parse_shw_file_internal(const std::filesystem::path& path);

}  // namespace shw_file
