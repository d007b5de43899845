#pragma once
// Reference repair at the older schema levels, all with numeric ids. The
// repairs themselves happen at 0.11.0 (cue categories, extension references,
// stopwatch timers, category visibility) and 0.12.0 (linked-cue
// destinations); each level above converts a duplicate of its show one level
// down, lets that level repair it, converts the result back up and puts back
// what the lower form could not hold. Reference repair hands down a show
// whose records are numbered from 1, so 0 names no record.
#include "file_struct/older/v0_12_4.hpp"

namespace file_struct::migrations::repair {

void sanitize_references(v0_12_4::ShowFile& show);
void sanitize_references(v0_12_2::ShowFile& show);
void sanitize_references(v0_12_1::ShowFile& show);
void sanitize_references(v0_12_0::ShowFile& show);
void sanitize_references(v0_11_0::ShowFile& show);

// Removes every visibility entry of a category the show does not have.
void remove_dangling_cue_category_visibility_references(v0_11_0::ShowFile& show);

// Gives every user a "visible" entry for each category it has none for;
// existing entries keep their value.
template <class Show>
void ensure_cue_category_visibility_defaults(Show& show) {
  for (auto& [name, user] : show.user_settings_by_username) {
    for (const auto& category : show.cue_categories) {
      user.cue_category_visibility.try_emplace(category.id, v0_11_0::CueCategoryVisibility::visible);
    }
  }
}

}  // namespace file_struct::migrations::repair
