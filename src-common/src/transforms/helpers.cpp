/*
 * Looks up and writes children of JSON values whose kind is not known beforehand; a lookup never
 * inserts the key and returns a pointer into the parent, not a copy.
 */
#include "transforms/helpers.hpp"

#include <string>

namespace transforms::helpers {

void obj_set(Json& value, std::string_view key, Json child) {
  if (value.is_null()) value = Json::object();
  // Anything but an object drops `child` silently, so callers get no sign that nothing was
  // written.
  if (value.is_object()) value[std::string(key)] = std::move(child);
}

Json* obj_find(Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

const Json* obj_find(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

}  // namespace transforms::helpers
