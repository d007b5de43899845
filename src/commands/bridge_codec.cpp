#include "commands/bridge_codec.hpp"

#include <cstring>
#include <vector>

#include "menu_bar_and_events/byte_markers.hpp"

namespace commands {
namespace {

std::string_view media_type(std::string_view content_type) {
  auto end = content_type.find(';');
  auto type = content_type.substr(0, end);
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  return type;
}

std::string dump(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

util::Expected<Json, std::string> parse_json(std::string_view text) {
  if (json_text_too_deep(text)) return util::unexpected(std::string("Malformed request body: JSON nested too deeply"));
  auto parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return util::unexpected(std::string("Malformed request body: invalid JSON"));
  return parsed;
}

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
  Json inner = std::move(object.begin().value());
  object = Json::object();
  return object[std::move(key)] = std::move(inner);
}

// Finds the placeholders {"$bytes": k} in document order, and takes the
// sender's "$" off the keys of the body's own objects that look like one.
// False for a placeholder whose k is not a non-negative integer.
bool collect_placeholders(Json& value, std::vector<Json*>& found) {
  if (const std::string* key = events::marker_like_key(value)) {
    auto own_key = events::unescaped_marker_key(*key);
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

// Sections are copied out of the body, except the last, which takes over the
// body's own buffer: the largest value usually comes last, and a fresh copy
// of many megabytes costs far more than moving it within memory already in use.
util::Expected<CommandPayload, std::string> decode_mixed(Bytes body) {
  auto malformed = [](const char* why) { return util::unexpected(std::string("Malformed request body: ") + why); };
  if (body.size() < 4) return malformed("missing JSON length");
  const uint32_t json_length = read_le<uint32_t>(body.data());
  if (json_length > body.size() - 4) return malformed("JSON length beyond the body");
  auto json = parse_json(std::string_view(reinterpret_cast<const char*>(body.data()) + 4, json_length));
  if (!json) return util::unexpected(json.error());

  std::vector<Json*> placeholders;
  if (!collect_placeholders(*json, placeholders)) return malformed("a byte section marker that is not an index");
  std::vector<Json*> by_index(placeholders.size(), nullptr);
  for (Json* placeholder : placeholders) {
    const uint64_t index = placeholder->begin().value().get<uint64_t>();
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
    if (body.size() - at < 8) return malformed("missing byte section length");
    const uint64_t length = read_le<uint64_t>(body.data() + at);
    at += 8;
    if (length > body.size() - at) return malformed("byte section beyond the body");
    sections.push_back({at, size_t(length)});
    at += length;
  }
  if (at != body.size()) return malformed("bytes after the last section");
  for (size_t k = 0; k + 1 < sections.size(); ++k) {
    const auto first = body.begin() + sections[k].at;
    *by_index[k] = Json::binary(Bytes(first, first + sections[k].length));
  }
  if (!sections.empty()) {
    const Section last = sections.back();
    std::memmove(body.data(), body.data() + last.at, last.length);
    body.resize(last.length);
    *by_index.back() = Json::binary(std::move(body));
  }
  return CommandPayload(std::move(*json));
}

bool has_binary(const Json& value) {
  if (value.is_binary()) return true;
  if (value.is_object() || value.is_array()) {
    for (const auto& child : value)
      if (has_binary(child)) return true;
  }
  return false;
}

// Replaces byte values by placeholders in document order and moves them out;
// the value's own objects that look like a placeholder get one more "$".
void extract_binary(Json& value, std::vector<Bytes>& sections) {
  if (value.is_binary()) {
    Bytes bytes = std::move(value.get_binary());
    value = Json::object();
    value[std::string(events::kByteMarkerKey)] = sections.size();
    sections.push_back(std::move(bytes));
  } else if (const std::string* key = events::marker_like_key(value)) {
    extract_binary(rekey(value, events::escaped_marker_key(*key)), sections);
  } else if (value.is_object() || value.is_array()) {
    for (auto& child : value) extract_binary(child, sections);
  }
}

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

bool json_text_too_deep(std::string_view text, int max_depth) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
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

util::Expected<CommandPayload, std::string> decode_request(std::string_view content_type, Bytes body) {
  const auto type = media_type(content_type);
  if (type == kBytesType) return CommandPayload(std::move(body));
  if (type == kMixedType) return decode_mixed(std::move(body));
  if (body.empty()) return CommandPayload(Json::object());
  auto json = parse_json(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (!json) return util::unexpected(json.error());
  return CommandPayload(std::move(*json));
}

std::vector<Bytes> encode_mixed(Json value) {
  std::vector<Bytes> sections;
  extract_binary(value, sections);
  const std::string text = dump(value);
  Bytes header;
  header.reserve(4 + text.size() + 8 * sections.size());
  append_le<uint32_t>(header, static_cast<uint32_t>(text.size()));
  header.insert(header.end(), text.begin(), text.end());
  std::vector<Bytes> chunks;
  chunks.reserve(1 + sections.size());
  chunks.push_back(std::move(header));
  for (auto& section : sections) {
    // Each section's length goes at the end of the chunk before it.
    append_le<uint64_t>(chunks.back(), section.size());
    chunks.push_back(std::move(section));
  }
  return chunks;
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
  if (reply.failed) return single(400, kJsonType, text_bytes(dump(Json(reply.error))));
  if (auto* bytes = std::get_if<Bytes>(&reply.value)) return single(200, kBytesType, std::move(*bytes));
  Json& value = std::get<Json>(reply.value);
  if (value.is_binary()) return single(200, kBytesType, std::move(value.get_binary()));
  if (has_binary(value)) return {200, std::string(kMixedType), encode_mixed(std::move(value))};
  return single(200, kJsonType, text_bytes(dump(value)));
}

}  // namespace commands
