#pragma once
// The OSC API's address space under "/orvelle/" and the pure steps that turn
// a received message into what a request works with: the resource address
// parser, the reply address, the JSON payload of "set" and "add", the JSON
// form of single arguments and their description, the visibility argument,
// the timer payload split, the cue-number text of "go-to-cue" and the page
// navigation behaviour. Every failure is one text that goes back to the
// client unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "osc/osc_packet.hpp"
#include "util/expected.hpp"

namespace osc {

using Json = nlohmann::ordered_json;
inline constexpr std::string_view kOrvellePrefix = "/orvelle/";

// Whether a failure of a message under "/orvelle/" is answered on the error
// address: "/orvelle/version", "/orvelle/unsubscribe", and addresses whose
// last segment is "get" or "subscribe".
bool message_requests_response(std::string_view address);

template <class T>
using ApiResult = util::Expected<T, std::string>;

// The resources a resource address names, with their address segment.
enum class OscResource {
  Cue,
  CueCategory,
  Timer,
  NetworkDestination,
  Cues,
  CueCategories,
  Timers,
  NetworkDestinations,
  SelectedCues,
  Warnings,
};
std::string_view segment(OscResource resource);
// The value's name, as messages print it ("Cues").
std::string_view debug_name(OscResource resource);
bool is_item_resource(OscResource resource);

struct OscItemSelector {
  enum class Kind { Id, Name, Shorthand, Index };
  Kind kind = Kind::Name;
  std::string value;  // as received (address segments percent-decoded)
  bool operator==(const OscItemSelector&) const = default;
};

struct OscResourceRequest {
  OscResource resource = OscResource::Cues;
  std::optional<OscItemSelector> selector;
  std::string request;  // as written; not checked here
  bool operator==(const OscResourceRequest&) const = default;
};

// Nothing when the address is no resource address.
std::optional<OscResourceRequest> parse_osc_resource_request(std::string_view address);

// "%XX" sequences decoded; the bytes then read as UTF-8 with every invalid
// sequence replaced by U+FFFD.
std::string percent_decode(std::string_view segment);

// Network bytes as text: every invalid UTF-8 sequence becomes U+FFFD, so
// that error texts quoting what a client sent stay valid text.
std::string valid_text(std::string_view bytes);

// "/orvelle/cues/get" answers on "/orvelle/reply/cues/get".
std::string osc_reply_address(std::string_view request_address);

inline constexpr std::string_view kReplyPrefix = "/orvelle/reply/";

// Compact JSON text as the API sends it; invalid UTF-8 in strings becomes U+FFFD.
std::string compact_json(const Json& value);

// The JSON object of a message's single string argument.
ApiResult<Json> osc_payload(const Message& message);
ApiResult<Json> force_object_id(Json value, const std::string& id);

Json osc_argument_json(const Arg& arg);
// "no arguments", or e.g. "3 argument(s): Int 1, String "LX 1", Float 0.5".
std::string describe_osc_arguments(const std::vector<Arg>& args);

// The JSON string "visible", "hidden" or "skipped".
ApiResult<Json> osc_visibility_argument(const Message& message);

struct TimerPayload {
  Json definition;
  std::optional<Json> runtime;
};
ApiResult<TimerPayload> split_timer_definition_runtime(const Json& value);

// Decimal text of a number argument: integers as they are, floats by their
// shortest text without exponent ("1" for 1.0). Nothing for other types and
// for values that are not finite.
std::optional<std::string> osc_number_text(const Arg& arg);

ApiResult<std::string> osc_go_to_cue_input(const Arg& arg);

// For "page/up" and "page/down"; {"behavior", "steps"}.
ApiResult<Json> page_navigation_behavior(std::string_view control_address, std::int64_t count);

// The error texts shared by several requests.
inline constexpr std::string_view kExpectedOneArgument = "Expected 1 argument(s)";
inline constexpr std::string_view kExpectedNoArgument = "Expected 0 argument(s)";
inline constexpr std::string_view kPayloadNotObject = "OSC payload must be a JSON object";

}  // namespace osc
