#pragma once
// The bodies of page requests and answers on the wire: JSON, raw bytes, or
// the mixed form (JSON whose byte values travel as raw sections after it).
// Byte values inside JSON are nlohmann binary values on the core's side.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/command_request.hpp"
#include "util/expected.hpp"

namespace commands {

inline constexpr std::string_view kJsonType = "application/json";
inline constexpr std::string_view kBytesType = "application/octet-stream";
inline constexpr std::string_view kMixedType = "application/x-orvelle-mixed";

// Deeper JSON is refused before it is parsed, so that no hostile body can
// exhaust the stack of the recursive code that walks or writes JSON.
inline constexpr int kMaxJsonDepth = 256;

// The request payload from its body, by content type (parameters after ";"
// are ignored; an unknown or missing type is read as JSON). An empty JSON
// body is an empty object.
util::Expected<CommandPayload, std::string> decode_request(std::string_view content_type, Bytes body);
// The same for a payload that may still be encoded, in place; the error is
// the malformed body's text.
util::Expected<std::monostate, std::string> decode_payload(CommandPayload& payload);
// The text of a body that decode_request reads as JSON; nothing for raw
// bytes, the mixed form and an empty body.
std::optional<std::string_view> json_text_of(const EncodedBody& encoded);

// The body is the concatenation of `chunks`, kept apart so that large byte
// values reach the webview without being copied into one buffer.
struct EncodedReply {
  int status = 200;
  std::string content_type;
  std::vector<Bytes> chunks;
  Bytes joined() const;
};

// Success: JSON, raw bytes for a result that is bytes, or the mixed form for
// JSON with byte fields. Failure: status 400 and one JSON string.
EncodedReply encode_reply(CommandReply reply);

// The mixed form of a JSON value with byte fields, as chunks: the header
// with the JSON text and each section's length, then the sections.
std::vector<Bytes> encode_mixed(Json value);

// The same form for a value that is only lent: the small pieces (the JSON
// header, the sections' lengths) are written into `owned`, and the body is
// `pieces` in order, pointing into `owned` and into the value's own byte
// values, which must outlive them. Nothing large is copied.
struct LentMixed {
  std::vector<Bytes> owned;
  std::vector<std::span<const uint8_t>> pieces;
};
LentMixed encode_mixed_lent(const Json& value);
bool has_binary(const Json& value);

bool json_text_too_deep(std::string_view text, int max_depth = kMaxJsonDepth);

// The bytes of all byte values in `value`, at any depth.
uint64_t byte_value_size(const Json& value);

}  // namespace commands
