/*
 * Tells a file of known schema from one it cannot name, and among the latter a newer one from a
 * damaged one. Known version texts are settled by lookup; only a text that fails it is split into
 * numbers and compared with the current version.
 */
#include "shw_file/schema_detection.hpp"

#include <array>
#include <charconv>
#include <string_view>

namespace shw_file {
namespace {

using file_struct::FileSchemaVersion;

// "V<major>_<minor>_<patch>" with plain decimal numbers.
std::optional<std::array<uint32_t, 3>> version_numbers(std::string_view text) {
  if (text.size() < 6 || text.size() > 32 || text.front() != 'V') return std::nullopt;
  text.remove_prefix(1);
  std::array<uint32_t, 3> numbers{};
  for (size_t i = 0; i < 3; ++i) {
    const size_t end = i < 2 ? text.find('_') : text.size();
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    const std::string_view part = text.substr(0, end);
    // An unsigned target takes no sign and reports overflow, and stopping before the end refuses
    // leftovers: "V1_2_3_4" leaves "3_4" as its last part.
    const auto [ptr, error] = std::from_chars(part.data(), part.data() + part.size(), numbers[i]);
    if (error != std::errc{} || ptr != part.data() + part.size()) return std::nullopt;
    text = i < 2 ? text.substr(end + 1) : std::string_view{};
  }
  return numbers;
}

}  // namespace

DetectedSchema detect_schema(const nlohmann::ordered_json& file) {
  const nlohmann::ordered_json* found = nullptr;
  if (file.is_object()) {
    auto it = file.find("schemaVersion");
    if (it == file.end()) it = file.find("schema_version");
    if (it != file.end()) found = &*it;
  }
  if (!found || !found->is_string()) return DetectedSchema{FileSchemaVersion::V0_7_1, {}, false};
  const auto& text = found->get_ref<const std::string&>();
  if (auto known = file_struct::file_schema_version_from_str(text)) return DetectedSchema{*known, {}, false};
  const auto numbers = version_numbers(text);
  constexpr std::array<uint32_t, 3> current{0, 13, 0};
  // Compared number by number: V0_14_0 is newer than 0.13.0, V0_9_9 is not.
  return DetectedSchema{std::nullopt, text, numbers && *numbers > current};
}

}  // namespace shw_file
