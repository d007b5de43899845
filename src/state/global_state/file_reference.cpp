/*
 * Resolves a file reference to a path: a path passes through unchanged, a URL is converted, and a
 * refused URL becomes the error.
 */
#include "state/global_state/file_reference.hpp"

#include "state/file_utils/file_url.hpp"

namespace global_state {

util::Expected<std::filesystem::path, std::string> to_local_path(const FileReference& file) {
  if (const auto* path = std::get_if<std::filesystem::path>(&file)) return *path;
  const auto& url = std::get<FileUrl>(file).text;
  if (auto path = file_utils::file_url_to_path(url)) return *path;
  return util::unexpected(url);
}

}  // namespace global_state
