#pragma once
// Writing show files: always the current container, compact JSON, replacing
// the file only once the whole new content is on disk.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "file_struct/container.hpp"
#include "shw_file/file_io.hpp"
#include "shw_file/script_pdf.hpp"
#include "shw_file/shw_file_errors.hpp"
#include "util/expected.hpp"

namespace shw_file {

// Where the writer reads the script PDF from, piece by piece, so that the
// bytes and their base64 text are never held whole while a show is written.
struct PdfSource {
  std::uint64_t size = 0;
  // Fills `out` with the bytes from `offset` on; the error text otherwise.
  std::function<util::Expected<std::monostate, std::string>(std::uint64_t offset, std::span<std::uint8_t> out)> read;

  static PdfSource borrowing(std::span<const std::uint8_t> bytes);
  static PdfSource of(const ScriptPdf& pdf);
};

// A show file to write, its PDF read from where it is kept.
struct ShwFileToWrite {
  const file_struct::ShowFile& show_file;
  PdfSource pdf;
  const file_struct::BackendData& backend_data;
};

// The container text: "showFile", "pdf" (base64), "backendData",
// "appVersion" and "schemaVersion" ("V0_13_0", whatever the ShwFile says).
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
