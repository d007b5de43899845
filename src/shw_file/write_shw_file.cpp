#include "shw_file/write_shw_file.hpp"

#include "file_struct/json_io/json_io.hpp"
#include "shw_file/file_io.hpp"
#include "util/base64.hpp"

namespace shw_file {

std::string serialize_shw_file(const file_struct::ShwFile& file, std::string_view app_version) {
  file_struct::EncodedShwFile container;
  container.show_file = file.show_file;
  container.pdf = util::base64_encode(file.pdf_bytes);
  container.backend_data = file.backend_data;
  container.app_version = std::string(app_version);
  container.schema_version = file_struct::FileSchemaVersion::V0_13_0;
  std::string text;
  // Room for the PDF and a show of a few thousand cues, so the text is not
  // copied as it grows.
  text.reserve(container.pdf.size() + container.pdf.size() / 32 + (1u << 20));
  file_struct::json_io::write_text(text, container);
  return text;
}

util::Expected<file_struct::ShwFile, WriteShwFileError> write_shw_file(const std::filesystem::path& path,
                                                                       file_struct::ShwFile file,
                                                                       std::string_view app_version) {
  std::string text;
  try {
    text = serialize_shw_file(file, app_version);
  } catch (const std::exception& error) {
    return util::unexpected(WriteShwFileError{WriteShwFileError::Kind::Serialize, error.what()});
  }
  auto written = replace_file(path, text);
  if (!written) return util::unexpected(WriteShwFileError{WriteShwFileError::Kind::Io, std::move(written.error())});
  return file;
}

}  // namespace shw_file
