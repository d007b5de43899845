#pragma once
// The keys of the settings file, in the order the application knows them.
#include <array>
#include <optional>
#include <string_view>

namespace settings {

enum class PersistentStoreKey {
  ThemePreference,
  PdfContentThemePreference,
  AutoUpdate,
  RecentFiles,
  Username,
  DocumentationWindowGeometry,
  DocumentationLastPage,
};

inline constexpr std::array<std::pair<PersistentStoreKey, std::string_view>, 7> kPersistentStoreKeys{{
    {PersistentStoreKey::ThemePreference, "theme-preference"},
    {PersistentStoreKey::PdfContentThemePreference, "pdf-content-theme-preference"},
    {PersistentStoreKey::AutoUpdate, "auto_update"},
    {PersistentStoreKey::RecentFiles, "recent_files"},
    {PersistentStoreKey::Username, "username"},
    {PersistentStoreKey::DocumentationWindowGeometry, "documentation_window_geometry"},
    {PersistentStoreKey::DocumentationLastPage, "documentation_last_page"},
}};

// The key as it is written in the file.
constexpr std::string_view key_text(PersistentStoreKey key) {
  for (const auto& [k, text] : kPersistentStoreKeys) {
    if (k == key) return text;
  }
  return {};
}

// The key written as `text`; none for a text the application does not know.
constexpr std::optional<PersistentStoreKey> key_from_text(std::string_view text) {
  for (const auto& [k, written] : kPersistentStoreKeys) {
    if (written == text) return k;
  }
  return std::nullopt;
}

}  // namespace settings
