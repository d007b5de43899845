/*
 * Converts the help window's geometry from the desktop's physical pixels to logical ones, and
 * between that form and JSON. Reading JSON first gathers pointers to the four values, from an
 * array or an object, and then checks them in one shared function, so both layouts report a bad
 * number alike. Failures are returned as text or as an empty optional.
 */
#include "global_windows/documentation_geometry.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "file_struct/json_io/messages.hpp"

namespace global_windows {
namespace {

using Json = nlohmann::ordered_json;
using file_struct::json_io::messages::invalid_type;
using file_struct::json_io::messages::invalid_value;

constexpr const char* kExpected = "struct DocumentationWindowGeometry";
// This order is also the array layout and the index order from_fields relies on; changing it in
// one place alone would swap values silently.
constexpr std::array<const char*, 4> kFields{"x", "y", "width", "height"};

template <class T>
util::Expected<T, std::string> read_integer(const Json& value) {
  const char* name = std::is_signed_v<T> ? "i32" : "u32";
  // A number written with a fraction, even 5.0, is not an integer here and is refused.
  if (!value.is_number_integer()) return util::unexpected(invalid_type(value, name));
  // Each value is compared in the 64-bit type it is stored in, as a huge unsigned one would turn
  // negative if read as signed. For u32, -1 fails the lower bound and 4294967296 the upper.
  const bool fits = value.is_number_unsigned()
                        ? value.get<uint64_t>() <= uint64_t(std::numeric_limits<T>::max())
                        : value.get<int64_t>() >= int64_t(std::numeric_limits<T>::min()) &&
                              value.get<int64_t>() <= int64_t(std::numeric_limits<T>::max());
  if (!fits) return util::unexpected(invalid_value(value, name));
  return value.get<T>();
}

util::Expected<DocumentationWindowGeometry, std::string> from_fields(const std::array<const Json*, 4>& fields) {
  auto x = read_integer<int32_t>(*fields[0]);
  if (!x) return util::unexpected(x.error());
  auto y = read_integer<int32_t>(*fields[1]);
  if (!y) return util::unexpected(y.error());
  auto width = read_integer<uint32_t>(*fields[2]);
  if (!width) return util::unexpected(width.error());
  auto height = read_integer<uint32_t>(*fields[3]);
  if (!height) return util::unexpected(height.error());
  return DocumentationWindowGeometry{*x, *y, *width, *height};
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int64_t round_half_away(double value) { return static_cast<int64_t>(std::llround(value)); }

template <class T>
T clamp_to(int64_t value) {
  return static_cast<T>(std::clamp<int64_t>(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

}  // namespace

Json to_json(const DocumentationWindowGeometry& geometry) {
  Json out = Json::object();
  out["x"] = geometry.x;
  out["y"] = geometry.y;
  out["width"] = geometry.width;
  out["height"] = geometry.height;
  return out;
}

util::Expected<DocumentationWindowGeometry, std::string> geometry_from_json(const Json& value) {
  // These point into the caller's value; from_fields copies the numbers out before returning.
  std::array<const Json*, 4> fields{};
  if (value.is_array()) {
    if (value.size() != 4)
      return util::unexpected(fmt::format("invalid length {}, expected {} with 4 elements", value.size(), kExpected));
    for (size_t i = 0; i < 4; ++i) fields[i] = &value[i];
    return from_fields(fields);
  }
  if (!value.is_object()) return util::unexpected(invalid_type(value, kExpected));
  for (size_t i = 0; i < 4; ++i) {
    auto it = value.find(kFields[i]);
    // Missing keys are reported before wrong types: {"x":"a"} fails on the absent y, not on x.
    if (it == value.end()) return util::unexpected(fmt::format("missing field `{}`", kFields[i]));
    fields[i] = &*it;
  }
  return from_fields(fields);
}

std::optional<DocumentationWindowGeometry> logical_geometry(const app::WindowGeometry& physical) {
  const double scale = physical.scale_factor;
  // A zero or NaN scale would give llround a value it cannot represent, and a negative one would
  // flip the position.
  if (!std::isfinite(scale) || scale <= 0) return std::nullopt;
  const auto logical = [scale](int extent) { return round_half_away(extent / scale); };
  // The minimum applies after scaling: 450 physical pixels at scale 2 become 225, then 300.
  const auto at_least_minimum = [](int64_t extent) { return std::max<int64_t>(extent, kDocumentationMinimumExtent); };
  return DocumentationWindowGeometry{
      clamp_to<int32_t>(logical(physical.outer_position.x)),
      clamp_to<int32_t>(logical(physical.outer_position.y)),
      clamp_to<uint32_t>(at_least_minimum(logical(physical.inner_size.width))),
      clamp_to<uint32_t>(at_least_minimum(logical(physical.inner_size.height))),
  };
}

}  // namespace global_windows
