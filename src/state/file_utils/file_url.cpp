/*
 * Turns a file URL into a local path by narrowing the text step by step: scheme, then query and
 * fragment, then host, and what remains is percent-decoded. Decoding comes last, so an encoded "?"
 * or "#" stays part of the file name.
 */
#include "state/file_utils/file_url.hpp"

#include <string>

#include "state/file_utils/ascii_case.hpp"

namespace file_utils {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes become bytes; a malformed escape stays as written.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present: a "%4" at the end of the text is copied as written.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // For "%2F" this gives 2 * 16 + 15 = 47, the slash.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::optional<std::filesystem::path> file_url_to_path(std::string_view url) {
  constexpr std::string_view kScheme = "file:";
  if (url.size() < kScheme.size() || !ascii_iequals(url.substr(0, kScheme.size()), kScheme)) return std::nullopt;
  std::string_view rest = url.substr(kScheme.size());
  rest = rest.substr(0, rest.find_first_of("?#"));

  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto path_start = rest.find('/');
    const std::string_view host = rest.substr(0, path_start);
    if (!host.empty() && !ascii_iequals(host, "localhost")) return std::nullopt;
    rest = path_start == std::string_view::npos ? std::string_view("/") : rest.substr(path_start);
  }
  if (!rest.starts_with('/')) return std::nullopt;  // not a hierarchical path

  std::string path = percent_decode(rest);
  // An embedded NUL would cut the path short in system calls that take C strings.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return std::filesystem::path(path);
}

}  // namespace file_utils
