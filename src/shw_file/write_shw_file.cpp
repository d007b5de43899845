#include "shw_file/write_shw_file.hpp"

#include <algorithm>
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

// The PDF's base64 text, made and handed on a few megabytes at a time. The
// step is a multiple of 3 bytes, so that each step's text stands alone.
constexpr std::uint64_t kPdfStep = std::uint64_t{3} << 20;

util::Expected<std::monostate, std::string> put_pdf_text(const PdfSource& pdf, const PutPiece& put) {
  PdfBytes bytes(static_cast<std::size_t>(std::min(kPdfStep, pdf.size)));
  std::string text;
  for (std::uint64_t at = 0; at < pdf.size; at += kPdfStep) {
    const std::span<std::uint8_t> piece(bytes.data(), static_cast<std::size_t>(std::min(kPdfStep, pdf.size - at)));
    if (auto read = pdf.read(at, piece); !read) return read;
    text.clear();
    util::base64_append(text, piece);
    if (auto written = put(text); !written) return written;
  }
  return std::monostate{};
}

util::Expected<std::string, std::string> whole_pdf_text(const PdfSource& pdf) {
  std::string text;
  text.reserve(util::base64_encoded_size(static_cast<std::size_t>(pdf.size)));
  auto made = put_pdf_text(pdf, [&text](std::string_view piece) -> util::Expected<std::monostate, std::string> {
    text.append(piece);
    return std::monostate{};
  });
  if (!made) return util::unexpected(std::move(made.error()));
  return text;
}

// The container written whole, for when its text cannot be spliced.
util::Expected<std::string, std::string> whole_text(const ShwFileToWrite& file, std::string_view app_version) {
  file_struct::EncodedShwFile container = container_without_pdf(file.show_file, file, app_version);
  auto pdf_text = whole_pdf_text(file.pdf);
  if (!pdf_text) return util::unexpected(std::move(pdf_text.error()));
  container.pdf = std::move(*pdf_text);
  std::string text;
  // Room for the PDF and a show of a few thousand cues, so the text is not
  // copied as it grows.
  text.reserve(container.pdf.size() + container.pdf.size() / 32 + (1u << 20));
  file_struct::json_io::write_text(text, container);
  return text;
}

// The file's text in three parts, the PDF's base64 text made while it is
// written rather than held whole.
FileContent spliced_content(const SplicedParts& parts, const PdfSource& pdf) {
  return [&parts, &pdf](const PutPiece& put) -> util::Expected<std::monostate, std::string> {
    if (auto written = put(parts.head); !written) return written;
    if (auto written = put_pdf_text(pdf, put); !written) return written;
    return put(parts.tail);
  };
}

ShwFileToWrite borrowed(const file_struct::ShwFile& file) {
  return {file.show_file, PdfSource::borrowing(file.pdf_bytes), file.backend_data};
}

}  // namespace

PdfSource PdfSource::borrowing(std::span<const std::uint8_t> bytes) {
  return {bytes.size(), [bytes](std::uint64_t offset, std::span<std::uint8_t> out) {
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
            return util::Expected<std::monostate, std::string>(std::monostate{});
          }};
}

PdfSource PdfSource::of(const ScriptPdf& pdf) {
  return {pdf.size(), [&pdf](std::uint64_t offset, std::span<std::uint8_t> out) { return pdf.read(offset, out); }};
}

std::string serialize_shw_file(const file_struct::ShwFile& file, std::string_view app_version) {
  const ShwFileToWrite borrowed_file = borrowed(file);
  auto parts = spliced_parts(borrowed_file, app_version);
  // A borrowed PDF is always read.
  if (!parts) return *whole_text(borrowed_file, app_version);
  std::string text;
  text.reserve(parts->head.size() + util::base64_encoded_size(file.pdf_bytes.size()) + parts->tail.size());
  text.append(parts->head);
  util::base64_append(text, file.pdf_bytes);
  text.append(parts->tail);
  return text;
}

std::optional<WriteShwFileError> write_shw_file(const std::filesystem::path& path, const ShwFileToWrite& file,
                                                std::string_view app_version, FormerFile* former) {
  std::optional<SplicedParts> parts;
  std::string text;  // when the text cannot be spliced
  util::Expected<std::monostate, std::string> written = std::monostate{};
  try {
    parts = spliced_parts(file, app_version);
    if (!parts) {
      auto whole = whole_text(file, app_version);
      if (!whole) return WriteShwFileError{WriteShwFileError::Kind::Io, std::move(whole.error())};
      text = std::move(*whole);
    }
    const std::string_view whole[] = {text};
    written = parts ? replace_file(path, spliced_content(*parts, file.pdf), former) : replace_file(path, whole, former);
  } catch (const std::exception& error) {
    return WriteShwFileError{WriteShwFileError::Kind::Serialize, error.what()};
  }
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
