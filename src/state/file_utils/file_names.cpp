#include "state/file_utils/file_names.hpp"

#include <optional>
#include <string_view>

#include "state/file_utils/ascii_case.hpp"
#include "util/utf8.hpp"

namespace file_utils {
namespace {

// The last named component, as a path's file name is usually understood:
// trailing separators and "." components do not count.
struct LastComponent {
  std::filesystem::path parent;
  std::string name;
};

std::optional<LastComponent> last_component(const std::filesystem::path& path) {
  std::filesystem::path parent;
  std::optional<std::filesystem::path> last;
  for (const auto& element : path) {
    const auto text = element.native();
    if (text.empty() || text == ".") continue;
    if (last) parent /= *last;
    last = element;
  }
  if (!last) return std::nullopt;
  const auto& name = last->native();
  if (name == ".." || *last == path.root_directory() || *last == path.root_name()) return std::nullopt;
  return LastComponent{parent, name};
}

}  // namespace

std::string get_file_name_from_path(const std::filesystem::path& path) {
  auto last = last_component(path);
  if (!last || !util::is_valid_utf8(last->name)) return kUntitledScriptName;
  return last->name;
}

void ensure_shw_extension(std::filesystem::path& path) {
  auto last = last_component(path);
  if (!last) return;
  const std::string& name = last->name;
  const auto dot = name.rfind('.');
  // A name whose only dot leads it (".hidden") has no extension.
  const bool has_extension = dot != std::string::npos && dot > 0;
  if (has_extension) {
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    if (util::is_valid_utf8(extension) && ascii_iequals(extension, "shw")) return;
  }
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  path = last->parent / (stem + ".shw");
}

}  // namespace file_utils
