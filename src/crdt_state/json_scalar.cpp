/*
 * Maps one JSON value to a document scalar according to the type it is stored as.
 */
#include "crdt_state/json_scalar.hpp"

#include <cstdint>
#include <limits>

namespace crdt_state {

std::optional<crdt::Scalar> scalar_from_json(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return crdt::Scalar{};
    case Json::value_t::boolean:
      return crdt::Scalar{value.get<bool>()};
    case Json::value_t::number_integer:
      return crdt::Scalar{value.get<std::int64_t>()};
    // The JSON parser stores non-negative integers as unsigned, so a plain 5 comes through here
    // and still ends up as a signed integer.
    case Json::value_t::number_unsigned: {
      const auto u = value.get<std::uint64_t>();
      // 9223372036854775807 is the last value kept as an integer; one more would turn negative in
      // the cast, so it becomes a double.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return crdt::Scalar{static_cast<double>(u)};
      }
      return crdt::Scalar{static_cast<std::int64_t>(u)};
    }
    case Json::value_t::number_float:
      return crdt::Scalar{value.get<double>()};
    case Json::value_t::string:
      return crdt::Scalar{value.get<std::string>()};
    // Binary and discarded values end here too, beside arrays and objects.
    default:
      return std::nullopt;
  }
}

util::Expected<crdt::Scalar, std::string> json_to_crdt_value(const Json& value) {
  if (auto scalar = scalar_from_json(value)) return std::move(*scalar);
  return util::unexpected(std::string("Containers must be inserted through a map or a list, not as a value"));
}

}  // namespace crdt_state
