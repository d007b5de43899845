#pragma once
// Files handed over by the desktop arrive as URLs. Only local file URLs name
// a file here: scheme "file", a hierarchical path, and no host or the host
// "localhost". The path is built from the percent-decoded path segments.
#include <filesystem>
#include <optional>
#include <string_view>

namespace file_utils {

// Nothing for a URL that names no local file (another host, no hierarchical
// path, another scheme, an encoded NUL byte).
std::optional<std::filesystem::path> file_url_to_path(std::string_view url);

}  // namespace file_utils
