#include "shw_file/read_shw_file.hpp"

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/migrations/reference_repair.hpp"
#include "file_struct/migrations/upgrade/upgrade_chain.hpp"
#include "logging/log.hpp"
#include "shw_file/file_io.hpp"
#include "shw_file/large_buffers.hpp"
#include "shw_file/plain_current_file.hpp"
#include "shw_file/schema_detection.hpp"
#include "util/utf8.hpp"

namespace shw_file {
namespace {

using file_struct::FileSchemaVersion;
using file_struct::ShwFile;
using Result = util::Expected<ShwFile, ReadShwFileError>;

const logging::Target& log() {
  static const logging::Target target("orvelle::shw_file");
  return target;
}

Result parse_failure(std::string_view origin, std::string reason) {
  log().warn("Cannot read show file {}: {}", origin, reason);
  return util::unexpected(ReadShwFileError::parse(std::move(reason)));
}

// Every show, whatever its schema, has its dangling references repaired;
// a repair is logged, never a failure of the read.
void repair_references(file_struct::ShowFile& show, std::string_view origin) {
  auto outcome = file_struct::sanitize_references_checked(show);
  if (outcome.internal_fault) log().error("Reference repair while reading {} failed: {}", origin, *outcome.internal_fault);
  if (outcome.report) log().warn("Repaired show file references while reading {}: {}", origin, *outcome.report);
}

// The PDF's base64 text is usually still in the file's text, lifted out of
// the parsed value, and is decoded from there.
Result finish_read(file_struct::ShowFile&& show, std::optional<std::string_view> lifted_pdf,
                   std::string_view container_pdf, const file_struct::BackendData& backend_data,
                   FileSchemaVersion version, std::string_view origin) {
  repair_references(show, origin);
  auto pdf = decode_pdf_base64(lifted_pdf ? *lifted_pdf : container_pdf);
  if (!pdf) return util::unexpected(ReadShwFileError::io("Error decoding PDF: " + pdf.error()));
  return ShwFile{std::move(show), std::move(*pdf), backend_data, version};
}

// The current container, read from the parsed file, which it uses up.
Result read_current_container(nlohmann::ordered_json&& file, std::optional<std::string_view> lifted_pdf,
                              std::string_view origin) {
  auto container = file_struct::json_io::read_value<file_struct::EncodedShwFile>(std::move(file));
  if (!container) return parse_failure(origin, container.error().text());
  return finish_read(std::move(container->show_file), lifted_pdf, container->pdf, container->backend_data,
                     FileSchemaVersion::V0_13_0, origin);
}

// An older file: its own container, then the upgrade steps to the current
// schema. An internal fault of the last step refuses the file instead of
// stopping the program.
Result read_older_file(FileSchemaVersion version, nlohmann::ordered_json&& file,
                       std::optional<std::string_view> lifted_pdf, std::string_view origin) {
  using file_struct::migrations::OlderFileError;
  auto lifted = file_struct::migrations::read_older_show_file(version, std::move(file));
  if (!lifted) {
    if (lifted.error().kind == OlderFileError::Kind::internal_fault) {
      log().error("Upgrading show file {} failed: {}", origin, lifted.error().message);
      return util::unexpected(ReadShwFileError::parse(std::move(lifted.error().message)));
    }
    return parse_failure(origin, std::move(lifted.error().message));
  }
  return finish_read(std::move(lifted->show), lifted_pdf, lifted->pdf_base64, lifted->backend_data, version, origin);
}

}  // namespace

Result read_shw_file_contents(std::string_view bytes, std::string_view origin) {
  if (auto plain = read_plain_current_file(bytes)) {
    return finish_read(std::move(plain->show_file), plain->pdf_base64, {}, plain->backend_data,
                       FileSchemaVersion::V0_13_0, origin);
  }
  // Text that parses is valid UTF-8 (the parser checks every string), so the
  // whole text is checked only to tell why parsing failed.
  file_struct::json_io::LiftedString pdf{"pdf", std::nullopt};
  auto file = file_struct::json_io::parse_json_text(bytes, &pdf);
  if (!file) {
    if (!util::is_valid_utf8(bytes)) return util::unexpected(ReadShwFileError::io("stream did not contain valid UTF-8"));
    return parse_failure(origin, file.error().text());
  }

  const DetectedSchema schema = detect_schema(*file);
  if (!schema.version) {
    // Only a well-formed version beyond ours asks for an update; anything
    // else under the version key is a damaged file.
    if (schema.newer) return util::unexpected(ReadShwFileError::newer(schema.unknown_text));
    // The text comes from the file: keep the log line short.
    return parse_failure(origin, "unknown schema version \"" + schema.unknown_text.substr(0, 64) + "\"");
  }
  if (*schema.version == FileSchemaVersion::V0_13_0) return read_current_container(std::move(*file), pdf.text, origin);
  return read_older_file(*schema.version, std::move(*file), pdf.text, origin);
}

Result read_shw_file(const std::filesystem::path& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return util::unexpected(ReadShwFileError::io(std::move(bytes.error())));
  return read_shw_file_contents(bytes->view(), path.string());
}

util::Expected<file_struct::ShowFile, std::string> parse_shw_file_internal(const std::filesystem::path& path) {
  auto read = read_shw_file(path);
  if (!read) return util::unexpected("Failed to read SHW file: " + read.error().text());
  return std::move(read->show_file);
}

}  // namespace shw_file
