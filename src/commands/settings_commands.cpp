/*
 * Reads and writes single preferences through the settings store and answers the page with the
 * resulting value. The auto-update and theme getters also repair the store: a missing or wrongly
 * typed value is overwritten with the default, while a store that cannot be read is left alone.
 * Setters store first and then answer; the theme setters tell the calling window in between.
 * Frontend log lines pass through here too, without touching the store.
 */
#include "commands/settings_commands.hpp"

#include <memory>

#include "dialogues/message_dialogs.hpp"
#include "dialogues/stored_settings.hpp"
#include "logging/log_frontend.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "settings/persistent_store_key.hpp"
#include "settings/setting_values.hpp"
#include "settings/theme_preference.hpp"

namespace commands {
namespace {

using settings::PersistentStoreKey;

void store(const CommandCall& call, PersistentStoreKey key, Json value) {
  dialogues::write_setting(*call.app, key, std::move(value));
}

// "ThemeChange" and "PdfContentThemeChange" go to the calling window only.
void tell_calling_window(const CommandCall& call, events::AppEvent event, std::string_view value) {
  (void)events::emit_event_to(*call.app->events, call.window_label, event, Json(value));
}

// The system preference leaves the switch and shares the final return, so the function has a
// result for values outside the enumeration too.
app::Appearance appearance_of(settings::UserThemePreference theme) {
  switch (theme) {
    case settings::UserThemePreference::light: return app::Appearance::Light;
    case settings::UserThemePreference::dark: return app::Appearance::Dark;
    case settings::UserThemePreference::system: break;
  }
  return app::Appearance::System;
}

// The getters of both themes: a stored string reads as its theme (or the
// default, writing nothing); a missing or non-string value is replaced by
// the default's plain form.
template <class Theme>
Theme read_theme(const CommandCall& call, PersistentStoreKey key, Theme fallback,
                 std::optional<Theme> (*parse)(const Json&)) {
  const auto stored = dialogues::read_setting(*call.app, key);
  // The outer layer is empty when the store could not be read, the inner one when the key is
  // missing. Only the second may lead to a write, as the first says nothing about what is stored.
  if (!stored) return fallback;
  if (*stored && (*stored)->is_string()) return parse(**stored).value_or(fallback);
  store(call, key, settings::plain_form(fallback));
  return fallback;
}

}  // namespace

CommandResult get_autoupdate(CommandCall& call) {
  const auto stored = dialogues::read_setting(*call.app, PersistentStoreKey::AutoUpdate);
  if (!stored) return Json(true);
  // Only a real boolean counts: a stored 1 or "true" is replaced by true, and a stored false is
  // returned as it is.
  if (*stored && (*stored)->is_boolean()) return **stored;
  store(call, PersistentStoreKey::AutoUpdate, true);
  return Json(true);
}

CommandResult set_autoupdate(CommandCall& call) {
  const bool value = call.args.boolean("autoUpdate");
  store(call, PersistentStoreKey::AutoUpdate, value);
  return Json(value);
}

CommandResult get_theme_value(CommandCall& call) {
  return Json(settings::to_string(read_theme(call, PersistentStoreKey::ThemePreference,
                                             settings::UserThemePreference::system, settings::parse_stored_user_theme)));
}

CommandResult set_theme_value(CommandCall& call) {
  // The name has to be a known theme: value() throws on an empty result, and it does so before
  // anything is stored or sent.
  const auto theme = settings::user_theme_from_name(call.args.text("systemTheme")).value();
  store(call, PersistentStoreKey::ThemePreference, settings::encoded_form(theme));
  tell_calling_window(call, events::AppEvent::ThemeChange, settings::to_string(theme));
  // The desktop's own appearance follows the application theme; the PDF content theme below has no
  // such step.
  call.app->desktop->set_appearance(appearance_of(theme));
  return Json(settings::to_string(theme));
}

CommandResult get_pdf_content_theme_value(CommandCall& call) {
  // The fallback here is light, whereas the application theme falls back to system.
  return Json(settings::to_string(read_theme(call, PersistentStoreKey::PdfContentThemePreference,
                                             settings::PdfContentThemePreference::light,
                                             settings::parse_stored_pdf_content_theme)));
}

CommandResult set_pdf_content_theme_value(CommandCall& call) {
  const auto theme = settings::pdf_content_theme_from_name(call.args.text("pdfContentTheme")).value();
  store(call, PersistentStoreKey::PdfContentThemePreference, settings::encoded_form(theme));
  tell_calling_window(call, events::AppEvent::PdfContentThemeChange, settings::to_string(theme));
  return Json(settings::to_string(theme));
}

CommandResult get_username_command(CommandCall& call) {
  const auto stored = dialogues::read_setting(*call.app, PersistentStoreKey::Username);
  // Null stands both for a store that could not be read and for a name that read_username does not
  // yield; neither case writes anything.
  if (!stored) return Json(nullptr);
  auto name = settings::read_username(*stored);
  return name ? Json(*name) : Json(nullptr);
}

CommandResult set_username_command(CommandCall& call) {
  // Built once, so that the page is answered with the very value that was handed to the store.
  const Json value = settings::username_value(call.args.optional_text("username"));
  store(call, PersistentStoreKey::Username, value);
  return value;
}

CommandResult set_documentation_last_page_command(CommandCall& call) {
  store(call, PersistentStoreKey::DocumentationLastPage, call.args.text("page"));
  return Json(nullptr);
}

CommandResult log_frontend(CommandCall& call) {
  logging::log_frontend(call.args.text("level"), call.args.text("message"));
  return Json(nullptr);
}

}  // namespace commands
