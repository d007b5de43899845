#pragma once
// The show records of schemas 0.8.5 to 0.12.4, which keep their keys from one
// schema to the next and change only the records inside them.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_struct/json_io/record.hpp"

namespace file_struct::older {

// 0.8.5 to 0.9.6: the settings of the file's one user beside the show-wide
// settings.
template <class Cue, class Category, class User, class Settings>
struct ShowWithUser {
  std::vector<Cue> cues;
  std::vector<Category> cue_categories;
  User user_settings{};
  Settings settings{};
  bool operator==(const ShowWithUser&) const = default;
};

template <class Cue, class Category, class User, class Settings>
const json_io::Record<ShowWithUser<Cue, Category, User, Settings>>& describe(
    json_io::Type<ShowWithUser<Cue, Category, User, Settings>>) {
  using R = ShowWithUser<Cue, Category, User, Settings>;
  using F = json_io::Field<R>;
  static constexpr F fields[] = {
      F::template required<&R::cues>("cues"),
      F::template defaulted<&R::cue_categories>("cueCategories"),
      F::template required<&R::user_settings>("userSettings"),
      F::template required<&R::settings>("settings"),
  };
  static constexpr json_io::Record<R> record{"ShowFile", fields};
  return record;
}

// 0.10.0 to 0.12.4: settings per user name. A show without
// "userSettingsByUsername" gets the schema's default map (one user,
// "__default__"); a present empty object gives no users.
template <class Cue, class Category, class User, class Settings, auto default_users>
struct ShowByUser {
  std::vector<Cue> cues;
  std::vector<Category> cue_categories;
  std::optional<std::string> default_username;
  std::map<std::string, User> user_settings_by_username;
  Settings settings{};
  bool operator==(const ShowByUser&) const = default;
};

template <class Cue, class Category, class User, class Settings, auto default_users>
const json_io::Record<ShowByUser<Cue, Category, User, Settings, default_users>>& describe(
    json_io::Type<ShowByUser<Cue, Category, User, Settings, default_users>>) {
  using R = ShowByUser<Cue, Category, User, Settings, default_users>;
  using F = json_io::Field<R>;
  static constexpr F fields[] = {
      F::template required<&R::cues>("cues"),
      F::template defaulted<&R::cue_categories>("cueCategories"),
      F::template defaulted<&R::default_username>("defaultUsername"),
      F::template defaulted<&R::user_settings_by_username, default_users>("userSettingsByUsername"),
      F::template required<&R::settings>("settings"),
  };
  static constexpr json_io::Record<R> record{"ShowFile", fields};
  return record;
}

}  // namespace file_struct::older
