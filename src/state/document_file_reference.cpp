/*
 * Turns a file reference into a local path. Paths pass straight through; a URL is checked for
 * scheme and host, stripped of query and fragment, and then percent-decoded. Every rejection
 * returns the URL's full text as the error.
 */
#include "state/document_file_reference.hpp"

#include <cctype>
#include <optional>

namespace document_state {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      out += text[at];
      continue;
    }
    // Both digits must lie inside the text: "%41" decodes to "A", while "%4" at the end fails the
    // whole text.
    if (at + 2 >= text.size()) return std::nullopt;
    const int high = hex_value(text[at + 1]);
    const int low = hex_value(text[at + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return out;
}

// The second text must already be lower case, as only the first is folded. The cast is needed
// because std::tolower is undefined for negative char values.
bool equals_lower(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
  }
  return true;
}

}  // namespace

util::Expected<std::filesystem::path, std::string> to_local_path(const FileReference& file) {
  if (const auto* path = std::get_if<std::filesystem::path>(&file)) return *path;
  const std::string& url = std::get<FileUrl>(file).text;
  const std::string_view text(url);
  constexpr std::string_view scheme = "file://";
  if (text.size() < scheme.size() || !equals_lower(text.substr(0, scheme.size()), scheme)) {
    return util::unexpected(url);
  }
  std::string_view rest = text.substr(scheme.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return util::unexpected(url);
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && !equals_lower(host, "localhost")) return util::unexpected(url);
  std::string_view path = rest.substr(slash);
  // Cut before decoding, so that an encoded "%3F" or "%23" stays in the file name as a literal
  // character.
  path = path.substr(0, path.find_first_of("?#"));
  auto decoded = percent_decoded(path);
  if (!decoded) return util::unexpected(url);
  return std::filesystem::path(*decoded);
}

}  // namespace document_state
