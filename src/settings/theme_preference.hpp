#pragma once
// The two appearance preferences and their stored forms. The setters store
// the encoded form (a string holding the name's JSON text, "\"dark\"");
// start-up writes the default in plain form ("system"). Reading parses the
// stored string's content as JSON text, so the plain form, and any value
// that is not a string, reads as the default.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace settings {

enum class UserThemePreference { system, light, dark };
enum class PdfContentThemePreference { light, followAppTheme, dark };

std::string_view to_string(UserThemePreference value);
std::string_view to_string(PdfContentThemePreference value);
std::optional<UserThemePreference> user_theme_from_name(std::string_view name);
std::optional<PdfContentThemePreference> pdf_content_theme_from_name(std::string_view name);

// The preference a stored value names, or nothing when it names none.
std::optional<UserThemePreference> parse_stored_user_theme(const nlohmann::ordered_json& stored);
std::optional<PdfContentThemePreference> parse_stored_pdf_content_theme(const nlohmann::ordered_json& stored);

// What getters answer: the stored preference, else the default.
UserThemePreference read_user_theme(const std::optional<nlohmann::ordered_json>& stored);
PdfContentThemePreference read_pdf_content_theme(const std::optional<nlohmann::ordered_json>& stored);

nlohmann::ordered_json encoded_form(UserThemePreference value);
nlohmann::ordered_json encoded_form(PdfContentThemePreference value);
nlohmann::ordered_json plain_form(UserThemePreference value);
nlohmann::ordered_json plain_form(PdfContentThemePreference value);

}  // namespace settings
