#include "file_struct/older/default_users.hpp"

namespace file_struct::older {

// Lighting, Sound, Audio Visual and Stage Management, numbered as schema
// 0.9.2 numbered them.
std::vector<uint32_t> default_category_ids() { return {1, 2, 3, 4}; }

std::map<uint32_t, v0_11_0::CueCategoryVisibility> default_category_visibility() {
  std::map<uint32_t, v0_11_0::CueCategoryVisibility> visibility;
  for (const uint32_t id : default_category_ids()) visibility.emplace(id, v0_11_0::CueCategoryVisibility::visible);
  return visibility;
}

}  // namespace file_struct::older
