#pragma once
// Writing show files: always the current container, compact JSON, replacing
// the file only once the whole new content is on disk.
#include <filesystem>
#include <string>
#include <string_view>

#include "file_struct/container.hpp"
#include "shw_file/shw_file_errors.hpp"
#include "util/expected.hpp"

namespace shw_file {

// The container text: "showFile", "pdf" (base64), "backendData",
// "appVersion" and "schemaVersion" ("V0_13_0", whatever the ShwFile says).
std::string serialize_shw_file(const file_struct::ShwFile& file, std::string_view app_version);

// Gives back the ShwFile it was handed, unchanged, on success.
util::Expected<file_struct::ShwFile, WriteShwFileError> write_shw_file(const std::filesystem::path& path,
                                                                       file_struct::ShwFile file,
                                                                       std::string_view app_version);

}  // namespace shw_file
