/*
 * Maps two theme enums to names and back, and to and from JSON. One table per enum serves both
 * directions through shared templates, so the names written and the names accepted stay the same.
 * Writing goes from value to name to encoded or plain JSON; reading undoes the encoded form, looks
 * the name up and falls back to a default when a step fails.
 */
#include "settings/theme_preference.hpp"

#include <array>
#include <string>
#include <utility>

namespace settings {
namespace {

// The array size is fixed at 3: a further enumerator needs the size raised and a row added, or
// name_in gives an empty name for it.
constexpr std::array<std::pair<UserThemePreference, std::string_view>, 3> kUserThemes{{
    {UserThemePreference::system, "system"},
    {UserThemePreference::light, "light"},
    {UserThemePreference::dark, "dark"},
}};
constexpr std::array<std::pair<PdfContentThemePreference, std::string_view>, 3> kPdfContentThemes{{
    {PdfContentThemePreference::light, "light"},
    {PdfContentThemePreference::followAppTheme, "followAppTheme"},
    {PdfContentThemePreference::dark, "dark"},
}};

template <class Table, class Value>
std::string_view name_in(const Table& table, Value value) {
  for (const auto& [v, name] : table) {
    if (v == value) return name;
  }
  return {};
}

// Matching is exact, so "Dark" finds nothing.
template <class Table>
auto value_in(const Table& table, std::string_view name) -> std::optional<typename Table::value_type::first_type> {
  for (const auto& [v, n] : table) {
    if (n == name) return v;
  }
  return std::nullopt;
}

// The stored string's content, read as JSON text naming a value.
template <class Table>
auto parse_stored(const Table& table, const nlohmann::ordered_json& stored)
    -> std::optional<typename Table::value_type::first_type> {
  if (!stored.is_string()) return std::nullopt;
  // The false argument turns off exceptions, so bad text gives a discarded value. Content of
  // "dark" with its own quotes parses to dark and matches a row; bare dark is not JSON and is
  // rejected on the next line.
  const auto inner = nlohmann::ordered_json::parse(stored.get_ref<const std::string&>(), nullptr, false);
  if (inner.is_discarded() || !inner.is_string()) return std::nullopt;
  return value_in(table, inner.get_ref<const std::string&>());
}

// dump adds the quotes: the 4 characters of dark become a 6-character string, which is the content
// parse_stored expects.
nlohmann::ordered_json encoded(std::string_view name) { return nlohmann::ordered_json(std::string(name)).dump(); }

}  // namespace

std::string_view to_string(UserThemePreference value) { return name_in(kUserThemes, value); }
std::string_view to_string(PdfContentThemePreference value) { return name_in(kPdfContentThemes, value); }

std::optional<UserThemePreference> user_theme_from_name(std::string_view name) { return value_in(kUserThemes, name); }
std::optional<PdfContentThemePreference> pdf_content_theme_from_name(std::string_view name) {
  return value_in(kPdfContentThemes, name);
}

std::optional<UserThemePreference> parse_stored_user_theme(const nlohmann::ordered_json& stored) {
  return parse_stored(kUserThemes, stored);
}
std::optional<PdfContentThemePreference> parse_stored_pdf_content_theme(const nlohmann::ordered_json& stored) {
  return parse_stored(kPdfContentThemes, stored);
}

UserThemePreference read_user_theme(const std::optional<nlohmann::ordered_json>& stored) {
  if (!stored) return UserThemePreference::system;
  return parse_stored_user_theme(*stored).value_or(UserThemePreference::system);
}
// Absent and unrecognised values both give light, so followAppTheme applies only when it is
// stored.
PdfContentThemePreference read_pdf_content_theme(const std::optional<nlohmann::ordered_json>& stored) {
  if (!stored) return PdfContentThemePreference::light;
  return parse_stored_pdf_content_theme(*stored).value_or(PdfContentThemePreference::light);
}

nlohmann::ordered_json encoded_form(UserThemePreference value) { return encoded(to_string(value)); }
nlohmann::ordered_json encoded_form(PdfContentThemePreference value) { return encoded(to_string(value)); }
nlohmann::ordered_json plain_form(UserThemePreference value) { return std::string(to_string(value)); }
nlohmann::ordered_json plain_form(PdfContentThemePreference value) { return std::string(to_string(value)); }

}  // namespace settings
