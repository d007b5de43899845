#pragma once
// A file to open: a file-system path, or a URL as the desktop may hand it
// over. Only a local file URL stands for a path.
#include <filesystem>
#include <string>
#include <variant>

#include "util/expected.hpp"

namespace global_state {

struct FileUrl {
  std::string text;
};

using FileReference = std::variant<std::filesystem::path, FileUrl>;

// The path itself, or the path a local file URL names; otherwise the URL's text.
util::Expected<std::filesystem::path, std::string> to_local_path(const FileReference& file);

}  // namespace global_state
