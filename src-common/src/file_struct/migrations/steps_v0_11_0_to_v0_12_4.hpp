#pragma once
// The upgrade steps from 0.11.0 to 0.12.4 with the record conversions they
// are made of. Reference repair converts its working show back up with the
// same functions, so they build into the pages' module too. No step fails.
#include "file_struct/older/v0_12_4.hpp"

namespace file_struct::migrations {

namespace v0_11_0_to_v0_12_0 {
// "pagePosition" and "pagePosition2" become a page-form destination; no
// warning is ignored yet.
v0_12_0::CueState migrate_cue(v0_11_0::CueState cue);
// Gains the PDF and CSV export defaults of 0.12.0.
v0_12_0::UserSettings migrate_user_settings(v0_11_0::UserSettings user);
v0_12_0::ShowFile migrate_v0_11_0_to_v0_12_0(v0_11_0::ShowFile show);
}  // namespace v0_11_0_to_v0_12_0

namespace v0_12_0_to_v0_12_1 {
// The single table becomes the standard table; the Eos list takes its
// visibility and cue list "1".
v0_12_1::CsvExportSettings migrate_csv_export_settings(v0_12_0::CsvExportSettings csv);
v0_12_1::UserSettings migrate_user_settings(v0_12_0::UserSettings user);
v0_12_1::ShowFile migrate_v0_12_0_to_v0_12_1(v0_12_0::ShowFile show);
}  // namespace v0_12_0_to_v0_12_1

namespace v0_12_1_to_v0_12_2 {
// The flat view keys move into "viewSettings"; follow and snapping settings
// start at their defaults for every user.
v0_12_2::UserSettings migrate_user_settings(v0_12_1::UserSettings user);
v0_12_2::ShowFile migrate_v0_12_1_to_v0_12_2(v0_12_1::ShowFile show);
}  // namespace v0_12_1_to_v0_12_2

namespace v0_12_2_to_v0_12_4 {
v0_12_4::PdfExportSettings migrate_pdf_export_settings(v0_12_0::PdfExportSettings pdf);
v0_12_4::UserSettings migrate_user_settings(v0_12_2::UserSettings user);
v0_12_4::ShowFile migrate_v0_12_2_to_v0_12_4(v0_12_2::ShowFile show);
}  // namespace v0_12_2_to_v0_12_4

// Applies `convert` to every user of a show, keeping the user names.
template <class ToUser, class FromUser, class Convert>
std::map<std::string, ToUser> convert_users(std::map<std::string, FromUser> users, Convert&& convert) {
  std::map<std::string, ToUser> out;
  for (auto& [name, settings] : users) out.emplace(name, convert(std::move(settings)));
  return out;
}

// Applies `convert` to every element of a list.
template <class To, class From, class Convert>
std::vector<To> convert_all(std::vector<From> from, Convert&& convert) {
  std::vector<To> out;
  out.reserve(from.size());
  for (From& element : from) out.push_back(convert(std::move(element)));
  return out;
}

// A show of another level: the given cues and settings, the categories and
// default user name moved over, each user converted.
template <class ToShow, class FromShow, class Cues, class ConvertUser, class Settings>
ToShow rebuild_show(FromShow& show, Cues cues, ConvertUser&& convert_user, Settings settings) {
  using ToUser = typename decltype(ToShow::user_settings_by_username)::mapped_type;
  // Users first: a conversion may look at the categories, which move next.
  auto users = convert_users<ToUser>(std::move(show.user_settings_by_username), convert_user);
  return ToShow{std::move(cues), std::move(show.cue_categories), std::move(show.default_username), std::move(users),
                std::move(settings)};
}

// The view and layout fields that the user settings of 0.11.0 to 0.12.1
// share, moved into a user of another of these levels.
template <class To, class From>
To with_shared_user_fields(From& from) {
  To to;
  to.current_window = from.current_window;
  to.zoom_level = from.zoom_level;
  to.table_view_options = from.table_view_options;
  to.performance_layout = std::move(from.performance_layout);
  to.widgets_window_layout = std::move(from.widgets_window_layout);
  to.widgets_window_state = from.widgets_window_state;
  to.cue_category_visibility = std::move(from.cue_category_visibility);
  to.show_view_mode = from.show_view_mode;
  return to;
}

}  // namespace file_struct::migrations
