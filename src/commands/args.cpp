/*
 * Turns a call's JSON, parsed or as text, into an Args object holding just the keys its specs
 * declare. read_args walks the specs, lets type_mismatch or a spec's own decoder judge each value,
 * and moves the accepted ones out of the payload, with records kept apart from plain JSON.
 * read_args_from_text starts from raw text, can read large records without building their tree,
 * and ends in read_args so that both roads apply the same checks. The Args getters rely on those
 * checks and convert without testing types themselves.
 */
#include "commands/args.hpp"

#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "file_struct/json_io/text_source.hpp"

namespace commands {
namespace {

std::string missing_key_text(std::string_view command, std::string_view key) {
  return fmt::format("command {} missing required key {}", command, key);
}

std::string bytes_payload_text(std::string_view command, std::string_view key) {
  return fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", command, key);
}

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

using file_struct::json_io::messages::invalid_value;

// Range check of an integer argument; floats and other types are type errors.
std::string check_unsigned(const Json& value, uint64_t max, std::string_view expected) {
  // The JSON library counts signed and unsigned numbers as integers but not 5.0, so 5.0 is a type
  // error, while 70000 for a u16 is a value error.
  if (!value.is_number_integer()) return invalid_type(value, expected);
  // Parsed numbers that are not negative are unsigned; numbers built in code
  // may be signed whatever their sign.
  const bool fits = value.is_number_unsigned() ? value.get<uint64_t>() <= max
                                               : value.get<int64_t>() >= 0 && static_cast<uint64_t>(value.get<int64_t>()) <= max;
  return fits ? std::string() : invalid_value(value, expected);
}

std::string check_bytes(const Json& value) {
  if (value.is_binary()) return {};
  if (!value.is_array()) return invalid_type(value, "a byte array");
  for (const auto& element : value) {
    // The first bad element decides the text: in [1, 256, "a"] that is 256, and the string is not
    // reached.
    if (auto reason = check_unsigned(element, 255, "u8"); !reason.empty()) return reason;
  }
  return {};
}

std::string unknown_variant(std::string_view given, std::span<const std::string_view> names) {
  std::string expected;
  if (names.empty()) return fmt::format("unknown variant `{}`, there are no variants", given);
  if (names.size() == 1) {
    expected = fmt::format("`{}`", names[0]);
  } else if (names.size() == 2) {
    expected = fmt::format("`{}` or `{}`", names[0], names[1]);
  } else {
    expected = "one of ";
    for (size_t i = 0; i < names.size(); ++i) expected += fmt::format("{}`{}`", i ? ", " : "", names[i]);
  }
  return fmt::format("unknown variant `{}`, expected {}", given, expected);
}

std::string check_enum(const Json& value, std::span<const std::string_view> names) {
  if (!value.is_string()) return invalid_type(value, "variant identifier");
  const auto& text = value.get_ref<const std::string&>();
  for (auto name : names)
    if (name == text) return {};
  return unknown_variant(text, names);
}

// Four decimal parts of 0-255 without leading zeros, nothing else.
bool is_dotted_ipv4(std::string_view text) {
  int parts = 0;
  size_t start = 0;
  // Each round takes the characters up to the next dot. start never passes the end of the text, so
  // a trailing dot gives an empty part: "1.2.3." fails in the fourth round.
  while (parts < 4) {
    size_t end = text.find('.', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    // A lone 0 passes, 01 does not. The limit of three characters also keeps the number far from
    // overflowing.
    if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
    unsigned number = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), number);
    // from_chars stops at the first character that is no digit, so a ptr short of the end catches
    // a part such as "1a".
    if (ec != std::errc() || ptr != part.data() + part.size() || number > 255) return false;
    ++parts;
    // The text ended, which is right only on the fourth part: "1.2.3" fails here, while
    // "1.2.3.4.5" leaves the loop with text left over and fails below.
    if (end == text.size()) return parts == 4;
    start = end + 1;
  }
  return false;
}

std::string check_ipv4(const Json& value) {
  if (!value.is_string()) return invalid_type(value, "IPv4 address");
  return is_dotted_ipv4(value.get_ref<const std::string&>()) ? std::string() : "invalid IPv4 address syntax";
}

// A body that is no object, such as an array, has no keys, so a required key is then reported as
// missing. The pointer leads into the object itself and is good only while that member stays in
// place.
const Json* find_key(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

// Expects a value that passed check_bytes: the array form narrows each element to a byte without
// looking at its range. A binary value gives up its buffer, an array is copied element by element.
Bytes bytes_of(Json& value) {
  if (value.is_binary()) return std::move(value.get_binary());
  Bytes out;
  out.reserve(value.size());
  for (const auto& element : value) out.push_back(static_cast<uint8_t>(element.get<uint64_t>()));
  return out;
}

}  // namespace

std::string type_mismatch(const ArgSpec& spec, const Json& value) {
  switch (spec.type) {
    case ArgType::Text: return value.is_string() ? std::string() : invalid_type(value, "a string");
    case ArgType::Bool: return value.is_boolean() ? std::string() : invalid_type(value, "a boolean");
    case ArgType::U16: return check_unsigned(value, std::numeric_limits<uint16_t>::max(), "u16");
    case ArgType::U64: return check_unsigned(value, std::numeric_limits<uint64_t>::max(), "u64");
    case ArgType::Bytes: return check_bytes(value);
    case ArgType::Enum: return check_enum(value, spec.names);
    case ArgType::Ipv4: return check_ipv4(value);
    case ArgType::Record: return spec.check ? spec.check(value) : std::string();
    case ArgType::Decoded: {
      // The value is const here, so the decoder gets a copy and its record is thrown away.
      // read_args calls the decoder itself and avoids both costs.
      if (!spec.decode) return {};
      auto record = spec.decode(Json(value));
      return record ? std::string() : std::move(record.error());
    }
  }
  return {};
}

// Moves values out of the payload as it goes, so after a failure the payload may already have lost
// some of them and must not be read again. Keys that no spec declares are left behind and do not
// reach the body.
util::Expected<Args, std::string> read_args(std::string_view command, std::span<const ArgSpec> specs,
                                            CommandPayload& payload, DecodedRecords read_already) {
  Json checked = Json::object();
  DecodedRecords decoded;
  Json* object = std::get_if<Json>(&payload);
  for (const auto& spec : specs) {
    if (spec.key.empty()) break;
    if (auto read = read_already.find(spec.key); read != read_already.end() && spec.type == ArgType::Decoded) {
      decoded[std::string(spec.key)] = std::move(read->second);
      continue;
    }
    // Reached only when a key has to be looked up, so a command without declared keys accepts a
    // bytes payload.
    if (!object) return util::unexpected(invalid_args_text(command, spec.key, bytes_payload_text(command, spec.key)));
    const Json* value = find_key(*object, spec.key);
    // Null counts as absent for an optional key only. A required key holding null goes on to its
    // check, so a required string reports a wrong type, not a missing key.
    if (!value || (spec.optional && value->is_null())) {
      if (spec.optional) continue;
      return util::unexpected(invalid_args_text(command, spec.key, missing_key_text(command, spec.key)));
    }
    if (spec.type == ArgType::Decoded && spec.decode) {
      // Read once, here: the body takes the record instead of reading it again.
      auto record = spec.decode(std::move((*object)[std::string(spec.key)]));
      if (!record) return util::unexpected(invalid_args_text(command, spec.key, record.error()));
      decoded[std::string(spec.key)] = std::move(*record);
      continue;
    }
    if (auto reason = type_mismatch(spec, *value); !reason.empty())
      return util::unexpected(invalid_args_text(command, spec.key, reason));
    // Moved, not copied: byte values can be large.
    checked[std::string(spec.key)] = std::move((*object)[std::string(spec.key)]);
  }
  return Args(std::move(checked), std::move(decoded));
}

std::optional<Args> read_args_from_text(std::string_view command, std::span<const ArgSpec> specs,
                                        std::string_view text) {
  namespace json_io = file_struct::json_io;
  const auto text_reader = [&specs](std::string_view key) -> RecordTextRead {
    for (const auto& spec : specs) {
      if (spec.key.empty()) break;
      if (spec.key == key && spec.type == ArgType::Decoded) return spec.read_text;
    }
    return nullptr;
  };
  json_io::TextSource source(text);
  json_io::Head head;
  if (!source.read_head(head) || head.kind != json_io::Found::object) return std::nullopt;
  Json others = Json::object();
  DecodedRecords records;
  for (;;) {
    bool more = false;
    std::string_view key_text;
    if (!source.next_key(more, key_text)) return std::nullopt;
    if (!more) break;
    std::string key(key_text);
    // A key given twice: the parser's rule (the last value wins) is the
    // usual road's to apply.
    if (others.contains(key) || records.contains(key)) return std::nullopt;
    if (!source.read_head(head)) return std::nullopt;
    const RecordTextRead read = text_reader(key);
    // Null takes the plain JSON road even for a record key, so that read_args can apply the rule
    // for optional keys to it.
    if (read && head.kind != json_io::Found::null) {
      std::any record;
      if (!read(source, head, record)) return std::nullopt;
      records.emplace(std::move(key), std::move(record));
    } else if (!source.rest_as_json(head, others[std::move(key)])) {
      return std::nullopt;
    }
  }
  if (!source.finish_text()) return std::nullopt;
  CommandPayload payload = std::move(others);
  // Records read above skip their decoder here. A Decoded key without a text reader sits among the
  // other members and is decoded now.
  auto args = read_args(command, specs, payload, std::move(records));
  if (!args) return std::nullopt;
  return std::move(*args);
}

// A value that was taken no longer counts: take_decoded erases its record and take_bytes leaves
// null behind.
bool Args::has(std::string_view key) const {
  if (decoded_.find(key) != decoded_.end()) return true;
  const Json* value = find_key(values_, key);
  return value && !value->is_null();
}

// The conversion throws on null, so ask has first for an optional key, or use optional_text. The
// same goes for boolean, u64 and u16.
std::string Args::text(std::string_view key) const { return json(key).get<std::string>(); }

std::optional<std::string> Args::optional_text(std::string_view key) const {
  if (!has(key)) return std::nullopt;
  return text(key);
}

bool Args::boolean(std::string_view key) const { return json(key).get<bool>(); }
uint64_t Args::u64(std::string_view key) const { return json(key).get<uint64_t>(); }
// The U16 check has held the value to 65535, so the cast drops nothing. On a key declared U64,
// 65536 would come out as 0.
uint16_t Args::u16(std::string_view key) const { return static_cast<uint16_t>(json(key).get<uint64_t>()); }

Bytes Args::take_bytes(std::string_view key) {
  auto it = values_.find(std::string(key));
  if (it == values_.end() || it->is_null()) return {};
  // bytes_of empties a binary value but leaves an array as it was; the null set afterwards makes a
  // second take come back empty for both forms.
  Bytes out = bytes_of(*it);
  *it = nullptr;
  return out;
}

// Tells absent from empty: a null or missing key gives none, while [] gives an empty value.
std::optional<Bytes> Args::take_optional_bytes(std::string_view key) {
  if (!has(key)) return std::nullopt;
  return take_bytes(key);
}

// The shared null is static so that the reference outlives the call. A key that was read into a
// record also gives null, since its value is held in decoded_.
const Json& Args::json(std::string_view key) const {
  static const Json kNull;
  const Json* value = find_key(values_, key);
  return value ? *value : kNull;
}

}  // namespace commands
