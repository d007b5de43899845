#pragma once
// What the per-user default maps of schemas 0.10.0 to 0.12.4 share: the ids
// of the built-in categories, their visibility and the one user name of a
// default map.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "file_struct/older/reused_current.hpp"

namespace file_struct::older {

inline constexpr const char* kDefaultUsername = "__default__";

// The numeric ids of the four built-in cue categories, in their order.
std::vector<uint32_t> default_category_ids();

// Those ids, each "visible" (0.11.0 on).
std::map<uint32_t, v0_11_0::CueCategoryVisibility> default_category_visibility();

template <class User>
std::map<std::string, User> single_default_user(User settings) {
  std::map<std::string, User> users;
  users.emplace(kDefaultUsername, std::move(settings));
  return users;
}

// The default map of 0.11.0 to 0.12.1: the one user sees the built-in
// categories.
template <class User>
std::map<std::string, User> default_users_seeing_default_categories(User settings) {
  settings.cue_category_visibility = default_category_visibility();
  return single_default_user(std::move(settings));
}

}  // namespace file_struct::older
