#pragma once
// Writing show files: always the current container, compact JSON, replacing
// the file only once the whole new content is on disk.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "file_struct/container.hpp"
#include "shw_file/file_io.hpp"
#include "shw_file/shw_file_errors.hpp"
#include "util/expected.hpp"

namespace shw_file {

// A show file whose PDF is borrowed: a document writes the bytes it keeps
// without copying tens of megabytes first, and may hand over their base64
// text made once (it must be the encoding of `pdf`), so that repeated saves
// do not encode them again.
struct ShwFileToWrite {
  const file_struct::ShowFile& show_file;
  std::span<const std::uint8_t> pdf;
  const file_struct::BackendData& backend_data;
  std::string_view pdf_base64 = {};
};

// The container text: "showFile", "pdf" (base64), "backendData",
// "appVersion" and "schemaVersion" ("V0_13_0", whatever the ShwFile says).
std::string serialize_shw_file(const ShwFileToWrite& file, std::string_view app_version);
std::string serialize_shw_file(const file_struct::ShwFile& file, std::string_view app_version);

// Nothing on success. With `former`, the file it replaced is handed over
// there (see FormerFile).
std::optional<WriteShwFileError> write_shw_file(const std::filesystem::path& path, const ShwFileToWrite& file,
                                                std::string_view app_version, FormerFile* former = nullptr);

// Gives back the ShwFile it was handed, unchanged, on success.
util::Expected<file_struct::ShwFile, WriteShwFileError> write_shw_file(const std::filesystem::path& path,
                                                                       file_struct::ShwFile file,
                                                                       std::string_view app_version);

}  // namespace shw_file
