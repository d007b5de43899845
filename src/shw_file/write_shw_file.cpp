#include "shw_file/write_shw_file.hpp"

#include <optional>

#include "file_struct/json_io/json_io.hpp"
#include "shw_file/file_io.hpp"
#include "util/base64.hpp"

namespace shw_file {

namespace {

file_struct::EncodedShwFile container_without_pdf(file_struct::ShowFile show, const ShwFileToWrite& file,
                                                  std::string_view app_version) {
  file_struct::EncodedShwFile container;
  container.show_file = std::move(show);
  container.backend_data = file.backend_data;
  container.app_version = std::string(app_version);
  container.schema_version = file_struct::FileSchemaVersion::V0_13_0;
  return container;
}

// The container written as usual, its PDF's base64 text written straight
// into place: tens of megabytes neither held twice nor scanned for
// characters to escape (base64 has none). The show is written once, on its
// own: what follows the PDF is read off the container around a new, empty
// show, where its text holds that show and then an empty "pdf"; when it
// does not read so, nothing is spliced.
struct SplicedParts {
  std::string head;  // up to the PDF's opening quote
  std::string tail;  // from its closing quote
};

constexpr std::string_view kShowKey = "{\"showFile\":";
constexpr std::string_view kPdfKey = ",\"pdf\":\"";

std::string head_around(std::string_view show_text) {
  std::string head;
  head.reserve(kShowKey.size() + show_text.size() + kPdfKey.size());
  head.append(kShowKey).append(show_text).append(kPdfKey);
  return head;
}

std::optional<SplicedParts> spliced_parts(const ShwFileToWrite& file, std::string_view app_version) {
  const file_struct::ShowFile empty_show;
  const std::string around = file_struct::json_io::write_text(container_without_pdf(empty_show, file, app_version));
  const std::string empty_head = head_around(file_struct::json_io::write_text(empty_show));
  if (around.compare(0, empty_head.size(), empty_head) != 0 || around.compare(empty_head.size(), 1, "\"") != 0)
    return std::nullopt;
  return SplicedParts{head_around(file_struct::json_io::write_text(file.show_file)), around.substr(empty_head.size())};
}

std::optional<std::string> spliced_text(const ShwFileToWrite& file, std::string_view app_version) {
  auto parts = spliced_parts(file, app_version);
  if (!parts) return std::nullopt;
  std::string text;
  text.reserve(parts->head.size() + util::base64_encoded_size(file.pdf.size()) + parts->tail.size());
  text.append(parts->head);
  if (file.pdf_base64.empty()) {
    util::base64_append(text, file.pdf);
  } else {
    text.append(file.pdf_base64);
  }
  text.append(parts->tail);
  return text;
}

// The file's text in three parts, the PDF's base64 text written from where
// it lies rather than copied into one string of tens of megabytes.
util::Expected<std::monostate, std::string> write_spliced(const std::filesystem::path& path, const SplicedParts& parts,
                                                          std::string_view pdf_text, FormerFile* former) {
  const std::string_view pieces[] = {parts.head, pdf_text, parts.tail};
  return replace_file(path, pieces, former);
}

ShwFileToWrite borrowed(const file_struct::ShwFile& file) { return {file.show_file, file.pdf_bytes, file.backend_data}; }

}  // namespace

std::string serialize_shw_file(const ShwFileToWrite& file, std::string_view app_version) {
  if (auto text = spliced_text(file, app_version)) return std::move(*text);
  file_struct::EncodedShwFile container = container_without_pdf(file.show_file, file, app_version);
  container.pdf = file.pdf_base64.empty() ? util::base64_encode(file.pdf) : std::string(file.pdf_base64);
  std::string text;
  // Room for the PDF and a show of a few thousand cues, so the text is not
  // copied as it grows.
  text.reserve(container.pdf.size() + container.pdf.size() / 32 + (1u << 20));
  file_struct::json_io::write_text(text, container);
  return text;
}

std::string serialize_shw_file(const file_struct::ShwFile& file, std::string_view app_version) {
  return serialize_shw_file(borrowed(file), app_version);
}

std::optional<WriteShwFileError> write_shw_file(const std::filesystem::path& path, const ShwFileToWrite& file,
                                                std::string_view app_version, FormerFile* former) {
  std::optional<SplicedParts> parts;
  std::string whole_text;   // when the text cannot be spliced
  std::string encoded_pdf;  // when no base64 text of the PDF was handed over
  std::string_view pdf_text = file.pdf_base64;
  try {
    parts = spliced_parts(file, app_version);
    if (!parts) {
      whole_text = serialize_shw_file(file, app_version);
    } else if (pdf_text.empty()) {
      encoded_pdf = util::base64_encode(file.pdf);
      pdf_text = encoded_pdf;
    }
  } catch (const std::exception& error) {
    return WriteShwFileError{WriteShwFileError::Kind::Serialize, error.what()};
  }
  const std::string_view whole[] = {whole_text};
  auto written = parts ? write_spliced(path, *parts, pdf_text, former) : replace_file(path, whole, former);
  if (!written) return WriteShwFileError{WriteShwFileError::Kind::Io, std::move(written.error())};
  return std::nullopt;
}

util::Expected<file_struct::ShwFile, WriteShwFileError> write_shw_file(const std::filesystem::path& path,
                                                                       file_struct::ShwFile file,
                                                                       std::string_view app_version) {
  if (auto failure = write_shw_file(path, borrowed(file), app_version)) return util::unexpected(std::move(*failure));
  return file;
}

}  // namespace shw_file
