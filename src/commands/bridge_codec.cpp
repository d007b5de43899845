/*
 * Translates between request or reply bodies and command values in three forms: plain JSON, raw
 * bytes, and a mixed form that carries byte values beside the JSON. In the mixed form the JSON
 * holds numbered placeholders, and the bytes follow it as sections, each behind its length. On the
 * way in, decode_payload hands an encoded body to decode_request, which picks the form by media
 * type. On the way out, encode_reply picks the form by what the value contains. Both directions
 * must agree on section order, little-endian lengths and the escaping of keys that look like
 * placeholders.
 */
#include "commands/bridge_codec.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "menu_bar_and_events/byte_markers.hpp"

namespace commands {
namespace {

// Cuts parameters off, so "application/json ; charset=utf-8" gives "application/json". Without a
// semicolon, end is npos and substr keeps the whole text. Letter case is kept, so the comparisons
// with the known types are exact.
std::string_view media_type(std::string_view content_type) {
  auto end = content_type.find(';');
  auto type = content_type.substr(0, end);
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  return type;
}

// Invalid UTF-8 in a string is replaced instead of making dump throw, so one bad string does not
// cost the whole reply.
std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The depth is checked on the raw text, before a tree exists, because walks such as
// collect_placeholders and has_binary recurse once per level. Parsing runs with exceptions off and
// marks bad input as discarded.
util::Expected<Json, std::string> parse_json(std::string_view text) {
  if (json_text_too_deep(text)) return util::unexpected(std::string("Malformed request body: JSON nested too deeply"));
  auto parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return util::unexpected(std::string("Malformed request body: invalid JSON"));
  return parsed;
}

// Builds the number byte by byte, so neither the host's byte order nor the alignment of the
// address matters: 01 02 00 00 reads as 513.
template <class T>
T read_le(const uint8_t* at) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(at[i]) << (8 * i);
  return value;
}

template <class T>
void append_le(Bytes& out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Replaces a single-key object by one holding the same value under `key`.
Json& rekey(Json& object, std::string key) {
  // The inner value lives inside the object, so it must be moved out before the object is
  // replaced. The returned reference points to its new place, where the caller's walk goes on.
  Json inner = std::move(object.begin().value());
  object = Json::object();
  return object[std::move(key)] = std::move(inner);
}

// Finds the placeholders {"$bytes": k} in document order, and takes the
// sender's "$" off the keys of the body's own objects that look like one.
// False for a placeholder whose k is not a non-negative integer.
bool collect_placeholders(Json& value, std::vector<Json*>& found) {
  // The pointers collected here lead into the tree, so it must not be restructured before they are
  // filled. An object is rekeyed before the walk enters it, which keeps pointers found further
  // down valid.
  if (const std::string* key = events::marker_like_key(value)) {
    auto own_key = events::unescaped_marker_key(*key);
    // Only the inner value is walked on: looking at the rekeyed object again would take the
    // sender's own {"$bytes": 5} for a placeholder.
    if (own_key) return collect_placeholders(rekey(value, std::move(*own_key)), found);
    if (!value.begin().value().is_number_unsigned()) return false;
    found.push_back(&value);
    return true;
  }
  if (value.is_object() || value.is_array()) {
    for (auto& child : value)
      if (!collect_placeholders(child, found)) return false;
  }
  return true;
}

// Sections are copied out of the body, except the largest, which takes over
// the body's own buffer: a fresh copy of a megabyte or more costs far more
// than moving it within memory already in use. The largest is not always the
// last (a replica update comes before its version vector).
util::Expected<CommandPayload, std::string> decode_mixed(Bytes body) {
  // Layout: a u32 JSON length, the JSON, then a u64 length and the bytes for each section. With
  // the 18 characters {"a":{"$bytes":0}} and 3 bytes of data, the section's length is at 22, its
  // bytes start at 30 and the body ends at 33.
  auto malformed = [](const char* why) { return util::unexpected(std::string("Malformed request body: ") + why); };
  if (body.size() < 4) return malformed("missing JSON length");
  const uint32_t json_length = read_le<uint32_t>(body.data());
  // Compared by subtraction, which the size check above keeps from wrapping; adding 4 to a length
  // near the u32 limit could wrap.
  if (json_length > body.size() - 4) return malformed("JSON length beyond the body");
  auto json = parse_json(std::string_view(reinterpret_cast<const char*>(body.data()) + 4, json_length));
  if (!json) return util::unexpected(json.error());

  std::vector<Json*> placeholders;
  if (!collect_placeholders(*json, placeholders)) return malformed("a byte section marker that is not an index");
  std::vector<Json*> by_index(placeholders.size(), nullptr);
  for (Json* placeholder : placeholders) {
    const uint64_t index = placeholder->begin().value().get<uint64_t>();
    // With n placeholders, n different indexes below n fill every slot, so no pointer in by_index
    // stays null. Indexes 0 and 2, or 0 twice, are refused for two placeholders; 1 before 0 is
    // accepted.
    if (index >= by_index.size() || by_index[index]) return malformed("byte sections out of order");
    by_index[index] = placeholder;
  }
  struct Section {
    size_t at;
    size_t length;
  };
  std::vector<Section> sections;
  size_t at = 4 + size_t(json_length);
  for (size_t k = 0; k < by_index.size(); ++k) {
    // at never exceeds the body's size, since each step is checked before it is taken, so these
    // subtractions cannot wrap.
    if (body.size() - at < 8) return malformed("missing byte section length");
    const uint64_t length = read_le<uint64_t>(body.data() + at);
    at += 8;
    if (length > body.size() - at) return malformed("byte section beyond the body");
    sections.push_back({at, size_t(length)});
    at += length;
  }
  if (at != body.size()) return malformed("bytes after the last section");
  if (sections.empty()) return CommandPayload(std::move(*json));
  const auto largest = size_t(std::max_element(sections.begin(), sections.end(),
                                               [](const Section& a, const Section& b) { return a.length < b.length; }) -
                              sections.begin());
  // Every other section is out before the largest moves over them.
  for (size_t k = 0; k < sections.size(); ++k) {
    if (k == largest) continue;
    const auto first = body.begin() + std::ptrdiff_t(sections[k].at);
    *by_index[k] = Json::binary(Bytes(first, first + std::ptrdiff_t(sections[k].length)));
  }
  // Source and target may overlap, which memmove allows. The move also overwrites the JSON text
  // and the other sections, all of which have been parsed or copied out by now.
  std::memmove(body.data(), body.data() + sections[largest].at, sections[largest].length);
  body.resize(sections[largest].length);
  *by_index[largest] = Json::binary(std::move(body));
  return CommandPayload(std::move(*json));
}

// The value with each byte value replaced by its placeholder, in document
// order, and the value's own objects that look like a placeholder given one
// more "$"; the byte values themselves are listed, not copied.
Json with_placeholders(const Json& value, std::vector<const Json::binary_t*>& sections) {
  // The number of sections listed so far is this value's index, so the list order and the
  // placeholder numbers match. The list points into the given value, which must stay unchanged
  // until the bytes are used.
  if (value.is_binary()) {
    Json marker = Json::object();
    marker[std::string(events::kByteMarkerKey)] = sections.size();
    sections.push_back(&value.get_binary());
    return marker;
  }
  // A body's own {"$bytes": 5} goes out as {"$$bytes": 5}, and collect_placeholders takes the
  // extra "$" off again. Without this the reader would look for a sixth section.
  if (const std::string* key = events::marker_like_key(value)) {
    Json escaped = Json::object();
    escaped[events::escaped_marker_key(*key)] = with_placeholders(value.begin().value(), sections);
    return escaped;
  }
  if (!value.is_structured()) return value;
  Json out = value.is_object() ? Json::object() : Json::array();
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (value.is_object()) {
      out[it.key()] = with_placeholders(it.value(), sections);
    } else {
      out.push_back(with_placeholders(it.value(), sections));
    }
  }
  return out;
}

// The JSON part of a mixed body (its u32 length and text) and the byte
// values that follow it.
Bytes mixed_head(const Json& value, std::vector<const Json::binary_t*>& sections) {
  const std::string text = dump(with_placeholders(value, sections));
  Bytes head;
  // The extra 8 bytes leave room for the first section's length, which the callers append to this
  // head.
  head.reserve(4 + text.size() + 8);
  append_le<uint32_t>(head, static_cast<uint32_t>(text.size()));
  head.insert(head.end(), text.begin(), text.end());
  return head;
}

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

// Counts open brackets outside strings and stops at the first one beyond the limit: with a limit
// of 1, "[[" is too deep and "[][]" is not. Whether brackets match is left to the parser.
bool json_text_too_deep(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so that an escaped quote does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Adds up the byte values at any depth; the JSON around them is not counted.
uint64_t byte_value_size(const Json& value) {
  if (value.is_binary()) return value.get_binary().size();
  uint64_t total = 0;
  if (value.is_object() || value.is_array())
    for (const auto& child : value) total += byte_value_size(child);
  return total;
}

util::Expected<CommandPayload, std::string> decode_request(std::string_view content_type, Bytes body) {
  const auto type = media_type(content_type);
  if (type == kBytesType) return CommandPayload(std::move(body));
  if (type == kMixedType) return decode_mixed(std::move(body));
  // An empty body reads as an object without keys, so a command without required keys can be
  // called with no body at all.
  if (body.empty()) return CommandPayload(Json::object());
  auto json = parse_json(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (!json) return util::unexpected(json.error());
  return CommandPayload(std::move(*json));
}

// The view points into the encoded body and is good only until that body is moved or changed, as
// decode_payload does. An empty body gives none, because it is not valid JSON text and
// decode_request has its own rule for it.
std::optional<std::string_view> json_text_of(const EncodedBody& encoded) {
  const auto type = media_type(encoded.content_type);
  if (type == kBytesType || type == kMixedType || encoded.body.empty()) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(encoded.body.data()), encoded.body.size());
}

util::Expected<std::monostate, std::string> decode_payload(CommandPayload& payload) {
  auto* encoded = std::get_if<EncodedBody>(&payload);
  // A payload that is already decoded passes through, so calling this again after a success does
  // no harm.
  if (!encoded) return std::monostate{};
  // The body is handed over here, so after an error the payload still holds an EncodedBody but its
  // bytes are used up.
  auto decoded = decode_request(encoded->content_type, std::move(encoded->body));
  if (!decoded) return util::unexpected(std::move(decoded.error()));
  payload = std::move(*decoded);
  return std::monostate{};
}

bool has_binary(const Json& value) {
  if (value.is_binary()) return true;
  if (value.is_object() || value.is_array()) {
    for (const auto& child : value)
      if (has_binary(child)) return true;
  }
  return false;
}

std::vector<Bytes> encode_mixed(Json value) {
  std::vector<const Json::binary_t*> sections;
  Bytes head = mixed_head(value, sections);
  std::vector<Bytes> chunks;
  chunks.reserve(1 + sections.size());
  chunks.push_back(std::move(head));
  // For sections of 3 and 5 bytes the chunks are the head with length 3, the 3 bytes with length
  // 5, and the 5 bytes.
  for (const Json::binary_t* section : sections) {
    // Each section's length goes at the end of the chunk before it. The
    // value is this function's own, so its bytes are moved, not copied.
    append_le<uint64_t>(chunks.back(), section->size());
    chunks.push_back(std::move(const_cast<Json::binary_t&>(*section)));
  }
  return chunks;
}

// The pieces point into the given value and into owned, so both must outlive their use. Two
// sections give four pieces: the head with the first length, the first bytes, the second length,
// the second bytes.
LentMixed encode_mixed_lent(const Json& value) {
  std::vector<const Json::binary_t*> sections;
  LentMixed out;
  Bytes head = mixed_head(value, sections);
  out.owned.reserve(1 + sections.size());
  out.owned.push_back(std::move(head));
  out.pieces.reserve(2 * sections.size() + 1);
  for (const Json::binary_t* section : sections) {
    // The length goes in before the view of this buffer is taken, since appending later could move
    // the buffer's memory.
    append_le<uint64_t>(out.owned.back(), section->size());
    out.pieces.emplace_back(out.owned.back());
    out.pieces.emplace_back(section->data(), section->size());
    out.owned.emplace_back();
  }
  // After a section the last buffer is the empty one prepared for a next length, and it is left
  // out. Without sections it is the head, which still has to be sent.
  if (!out.owned.back().empty()) out.pieces.emplace_back(out.owned.back());
  return out;
}

Bytes EncodedReply::joined() const {
  Bytes out;
  for (const auto& chunk : chunks) out.insert(out.end(), chunk.begin(), chunk.end());
  return out;
}

EncodedReply encode_reply(CommandReply reply) {
  auto single = [](int status, std::string_view type, Bytes body) {
    EncodedReply encoded{status, std::string(type), {}};
    encoded.chunks.push_back(std::move(body));
    return encoded;
  };
  // An error travels as a JSON string with status 400, whatever the reply's value holds.
  if (reply.failed) return single(400, kJsonType, text_bytes(dump(Json(reply.error))));
  if (auto* bytes = std::get_if<Bytes>(&reply.value)) return single(200, kBytesType, std::move(*bytes));
  Json& value = std::get<Json>(reply.value);
  // Must come before has_binary, which is also true here: a value that is bytes as a whole goes
  // out raw, without a placeholder around it.
  if (value.is_binary()) return single(200, kBytesType, std::move(value.get_binary()));
  if (has_binary(value)) return {200, std::string(kMixedType), encode_mixed(std::move(value))};
  return single(200, kJsonType, text_bytes(dump(value)));
}

}  // namespace commands
