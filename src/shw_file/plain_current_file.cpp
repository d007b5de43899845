#include "shw_file/plain_current_file.hpp"

#include <string>

#include "file_struct/json_io/json_io.hpp"

namespace shw_file {
namespace {

using file_struct::json_io::Found;
using file_struct::json_io::Head;
using file_struct::json_io::TextSource;

struct Seen {
  bool show_file = false, pdf = false, backend_data = false, app_version = false, schema_version = false;
};

// Marks `flag`; false when the key came before.
bool first_time(bool& flag) { return !std::exchange(flag, true); }

// The PDF's text as a view into the file's text; its escapes would have
// been unescaped elsewhere, so such a PDF is left to the general way.
bool read_pdf(TextSource& source, std::string_view text, std::string_view& out) {
  Head head;
  if (!source.read_head(head) || head.kind != Found::string) return false;
  const char* begin = text.data();
  if (head.string.data() < begin || head.string.data() + head.string.size() > begin + text.size()) return false;
  out = head.string;
  return true;
}

bool read_member(TextSource& source, std::string_view text, std::string_view key, Seen& seen, PlainCurrentFile& out) {
  using file_struct::json_io::read_next;
  if (key == "showFile") return first_time(seen.show_file) && read_next(source, out.show_file);
  if (key == "pdf") return first_time(seen.pdf) && read_pdf(source, text, out.pdf_base64);
  if (key == "backendData") return first_time(seen.backend_data) && read_next(source, out.backend_data);
  if (key == "appVersion") {
    std::string version;
    return first_time(seen.app_version) && read_next(source, version);
  }
  if (key == "schemaVersion") {
    auto version = file_struct::FileSchemaVersion::V0_7_1;
    return first_time(seen.schema_version) && read_next(source, version) &&
           version == file_struct::FileSchemaVersion::V0_13_0;
  }
  return false;
}

}  // namespace

std::optional<PlainCurrentFile> read_plain_current_file(std::string_view text) {
  TextSource source(text);
  Head head;
  if (!source.read_head(head) || head.kind != Found::object) return std::nullopt;
  PlainCurrentFile out;
  Seen seen;
  for (;;) {
    bool more = false;
    std::string_view key;
    if (!source.next_key(more, key)) return std::nullopt;
    if (!more) break;
    // The key's view lasts only until the source reads on.
    const std::string name(key);
    if (!read_member(source, text, name, seen, out)) return std::nullopt;
  }
  if (!source.finish_text()) return std::nullopt;
  if (!seen.show_file || !seen.pdf || !seen.app_version || !seen.schema_version) return std::nullopt;
  return out;
}

}  // namespace shw_file
