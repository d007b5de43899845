#pragma once
// A file handed to the document layer: a file-system path, or a URL as the
// operating system may give it. Only a local file URL stands for a path.
#include <filesystem>
#include <string>
#include <variant>

#include "util/expected.hpp"

namespace document_state {

struct FileUrl {
  std::string text;
};

using FileReference = std::variant<std::filesystem::path, FileUrl>;

// A path unchanged; a "file:" URL without host (or with "localhost") as its
// percent-decoded path. Any other URL fails with its own text.
util::Expected<std::filesystem::path, std::string> to_local_path(const FileReference& file);

}  // namespace document_state
