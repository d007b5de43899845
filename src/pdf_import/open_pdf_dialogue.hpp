#pragma once
// Loading a chosen file into an import job: a PDF is read whole, a show
// file gives up its script PDF; anything else is refused.
#include <filesystem>
#include <string>

#include "pdf_import/import_jobs.hpp"
#include "util/expected.hpp"

namespace pdf_import {

// What the page learns of a loaded file.
struct PdfImportFileData {
  std::string job_id;
  std::string file_name;
  std::string file_path;  // the path as text, invalid UTF-8 replaced by U+FFFD
};

// The PDF bytes of the file: a name ending in ".pdf" or ".shw" (in any
// letter case) is read as a PDF or as a show file. The error is the text the
// user sees.
util::Expected<PdfBytes, std::string> load_import_pdf_bytes(const std::filesystem::path& path);

// The last component of the path when it is valid UTF-8, "PDF" otherwise.
std::string picked_file_name(const std::filesystem::path& path);

// Loads the file and registers its bytes as a new import job; nothing is
// registered when loading fails.
util::Expected<PdfImportFileData, std::string> load_pdf_import_file(const std::filesystem::path& path);

}  // namespace pdf_import
