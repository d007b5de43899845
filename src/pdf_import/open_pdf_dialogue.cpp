/*
 * Turns a path picked by the user into an import job. The extension alone chooses the reader: a
 * PDF's bytes are copied from the file, and a show file hands over the PDF it contains. Once the
 * bytes are there they are registered, and the job id goes back with a name and a path as text.
 */
#include "pdf_import/open_pdf_dialogue.hpp"

#include <algorithm>
#include <cctype>

#include "shw_file/file_io.hpp"
#include "shw_file/read_shw_file.hpp"
#include "util/utf8.hpp"

namespace pdf_import {
namespace {

// ".PDF", ".Pdf" and ".pdf" all name a PDF.
bool has_extension(const std::filesystem::path& path, std::string_view wanted) {
  // `wanted` is lower case without the dot: ".PDF" has 4 characters, 3 + 1, and matches "pdf".
  const std::string extension = path.extension().string();
  if (extension.size() != wanted.size() + 1 || extension[0] != '.') return false;
  return std::equal(wanted.begin(), wanted.end(), extension.begin() + 1, [](char expected, char found) {
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes.
    return expected == std::tolower(static_cast<unsigned char>(found));
  });
}

std::string lossy_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto point = util::code_point_at(text, at);
    // Length 0 marks a byte that cannot be decoded. Stepping one byte keeps the loop moving and
    // gives each such byte its own U+FFFD.
    if (point.length == 0) {
      util::append_utf8(out, U'\uFFFD');
      ++at;
    } else {
      out.append(text.substr(at, point.length));
      at += point.length;
    }
  }
  return out;
}

}  // namespace

util::Expected<PdfBytes, std::string> load_import_pdf_bytes(const std::filesystem::path& path) {
  if (has_extension(path, "pdf")) {
    auto file = shw_file::read_whole_file(path);
    if (!file) return util::unexpected("Unable to read PDF file: " + file.error());
    // The view points into `file`, so the bytes are copied out before it goes.
    const std::string_view bytes = file->view();
    return PdfBytes(bytes.begin(), bytes.end());
  }
  if (has_extension(path, "shw")) {
    auto show = shw_file::read_shw_file(path);
    if (!show) return util::unexpected("Failed to read SHW file: " + show.error().text());
    return std::move(show->pdf_bytes);
  }
  return util::unexpected(std::string("Please choose a PDF or SHW file."));
}

std::string picked_file_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // The name is empty for a path that ends in a separator.
  if (name.empty() || !util::is_valid_utf8(name)) return "PDF";
  return name;
}

util::Expected<PdfImportFileData, std::string> load_pdf_import_file(const std::filesystem::path& path) {
  auto bytes = load_import_pdf_bytes(path);
  if (!bytes) return util::unexpected(std::move(bytes.error()));
  return PdfImportFileData{register_pdf_import(std::move(*bytes)), picked_file_name(path), lossy_utf8(path.string())};
}

}  // namespace pdf_import
