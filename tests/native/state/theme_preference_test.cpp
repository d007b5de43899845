/*
 * Checks that a stored theme counts when its JSON string itself holds quoted JSON text, and that
 * anything else reads as the default: system for the app, light for PDF content.
 */
#include "settings/theme_preference.hpp"

#include <gtest/gtest.h>

namespace settings {
namespace {

using Json = nlohmann::ordered_json;

TEST(ThemePreference, EncodedFormsReadBackAndPlainFormsReadAsTheDefault) {
  for (auto theme : {UserThemePreference::system, UserThemePreference::light, UserThemePreference::dark}) {
    EXPECT_EQ(read_user_theme(encoded_form(theme)), theme);
  }
  for (auto theme : {PdfContentThemePreference::light, PdfContentThemePreference::followAppTheme,
                     PdfContentThemePreference::dark}) {
    EXPECT_EQ(read_pdf_content_theme(encoded_form(theme)), theme);
  }
  EXPECT_EQ(encoded_form(UserThemePreference::dark), Json("\"dark\""));
  EXPECT_EQ(plain_form(PdfContentThemePreference::followAppTheme), Json("followAppTheme"));

  // Json("\"light\"") holds seven characters, quotes included, and reads as light. The bare word,
  // a number, an unlisted name, a missing value and "Dark" with a capital read as system, so
  // matching is case-sensitive.
  const std::vector<std::pair<std::optional<Json>, UserThemePreference>> reads = {
      {std::nullopt, UserThemePreference::system},     {Json("dark"), UserThemePreference::system},
      {Json(3), UserThemePreference::system},          {Json("\"Dark\""), UserThemePreference::system},
      {Json("\"light\""), UserThemePreference::light}, {Json("\"sepia\""), UserThemePreference::system},
  };
  for (const auto& [stored, expected] : reads) EXPECT_EQ(read_user_theme(stored), expected);
  EXPECT_EQ(read_pdf_content_theme(Json("dark")), PdfContentThemePreference::light);
}

}  // namespace
}  // namespace settings
