/*
 * Reads OSC addresses and arguments and turns them into requests, JSON values or error texts. An
 * address is cut at its slashes first and the item id is decoded afterwards, so an encoded slash
 * stays inside the id. Arguments go through view_of, which gives both the JSON form and the type
 * name used in descriptions. Payload functions report bad input through their result and do not
 * let the JSON reader's exceptions out. Text taken from raw bytes passes through valid_text, so
 * what is built from it is valid UTF-8.
 */
#include "osc/api_address.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "osc/osc_text.hpp"
#include "util/utf8.hpp"

namespace osc {
namespace {

struct ResourceRow {
  OscResource resource;
  std::string_view segment;
  std::string_view name;
};

// One row per resource, in declaration order.
constexpr std::array<ResourceRow, 10> kResources{{
    {OscResource::Cue, "cue", "Cue"},
    {OscResource::CueCategory, "cue-category", "CueCategory"},
    {OscResource::Timer, "timer", "Timer"},
    {OscResource::NetworkDestination, "network-destination", "NetworkDestination"},
    {OscResource::Cues, "cues", "Cues"},
    {OscResource::CueCategories, "cue-categories", "CueCategories"},
    {OscResource::Timers, "timers", "Timers"},
    {OscResource::NetworkDestinations, "network-destinations", "NetworkDestinations"},
    {OscResource::SelectedCues, "selected-cues", "SelectedCues"},
    {OscResource::Warnings, "warnings", "Warnings"},
}};

// The pointer refers to the constant table and stays valid for the whole run. The match is exact
// and case-sensitive.
const ResourceRow* row_of_segment(std::string_view text) {
  for (const ResourceRow& row : kResources) {
    if (row.segment == text) return &row;
  }
  return nullptr;
}

using Kind = OscItemSelector::Kind;

// The id types an item resource takes in its address.
std::optional<Kind> item_id_type(OscResource resource, std::string_view id_type) {
  if (id_type == "id") return Kind::Id;
  if (id_type == "name") return Kind::Name;
  if (id_type == "index") return Kind::Index;
  // Only cue categories take a shorthand; for another resource the word is refused like an unknown
  // one.
  if (id_type == "shorthand" && resource == OscResource::CueCategory) return Kind::Shorthand;
  return std::nullopt;
}

// The plural words used with a selection map to the same kinds as the singular ones of an item
// address.
std::optional<Kind> list_kind(std::string_view text) {
  if (text == "ids") return Kind::Id;
  if (text == "names") return Kind::Name;
  if (text == "indexes") return Kind::Index;
  return std::nullopt;
}

// Gives at least one segment, even for an empty text, so callers may read the first without a
// test. Empty segments are kept: "a//b" gives "a", "" and "b". The views point into the caller's
// text, which must outlive them.
std::vector<std::string_view> split_segments(std::string_view rest) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = rest.find('/', start);
    if (slash == std::string_view::npos) {
      segments.push_back(rest.substr(start));
      return segments;
    }
    segments.push_back(rest.substr(start, slash - start));
    start = slash + 1;
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Replaces each byte that starts no valid sequence with U+FFFD and moves on by one byte, so
// reading resumes at the next valid character. The bytes 'a', 0xFF, 'b' become 'a', U+FFFD, 'b'.
std::string valid_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t length = util::utf8_sequence_length(bytes, at);
    if (length == 0) {
      util::append_utf8(out, U'\uFFFD');
      at += 1;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

namespace {

std::string debug_text(std::string_view type, const Arg& arg) { return std::string(type) + " " + format_osc_arg(arg); }

// The printed type name of an argument and its JSON form.
struct ArgView {
  // A view is enough because the names are string literals.
  std::string_view type_name;
  Json json;
};

ArgView view_of(const Arg& arg) {
  // JSON has no form for NaN or infinity, so both become null.
  auto finite_or_null = [](double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); };
  // The type name is always "unsupported" here; the real type and the formatted argument go into
  // the JSON object, so a description still shows what arrived.
  auto unsupported = [&](std::string_view type) {
    return ArgView{"unsupported", Json{{"unsupportedOscType", debug_text(type, arg)}}};
  };
  return std::visit(
      [&](const auto& value) -> ArgView {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::int32_t>) return {"Int", Json(value)};
        if constexpr (std::is_same_v<T, std::int64_t>) return {"Long", Json(value)};
        if constexpr (std::is_same_v<T, float>) return {"Float", finite_or_null(static_cast<double>(value))};
        if constexpr (std::is_same_v<T, double>) return {"Double", finite_or_null(value)};
        if constexpr (std::is_same_v<T, std::string>) return {"String", Json(value)};
        if constexpr (std::is_same_v<T, Char>) {
          // A character becomes a JSON string of that one character, not its code number.
          std::string text;
          util::append_utf8(text, value.code);
          return {"Char", Json(text)};
        }
        if constexpr (std::is_same_v<T, bool>) return {"Bool", Json(value)};
        if constexpr (std::is_same_v<T, Nil>) return {"Nil", Json(nullptr)};
        if constexpr (std::is_same_v<T, Blob>) return unsupported("Blob");
        if constexpr (std::is_same_v<T, TimeTag>) return unsupported("TimeTag");
        if constexpr (std::is_same_v<T, Rgba>) return unsupported("Color");
        if constexpr (std::is_same_v<T, Midi>) return unsupported("Midi");
        if constexpr (std::is_same_v<T, Infinitum>) return unsupported("Inf");
        if constexpr (std::is_same_v<T, Array>) return unsupported("Array");
      },
      arg.value);
}

// A payload nested deeper than this is refused before it reaches code that
// walks it recursively.
constexpr int kMaxPayloadDepth = 64;

}  // namespace

// The enum value is the row index here and in debug_name. A new resource therefore needs its row
// at the matching place, or names and segments shift.
std::string_view segment(OscResource resource) { return kResources[static_cast<std::size_t>(resource)].segment; }
std::string_view debug_name(OscResource resource) { return kResources[static_cast<std::size_t>(resource)].name; }
bool is_item_resource(OscResource resource) {
  return resource == OscResource::Cue || resource == OscResource::CueCategory || resource == OscResource::Timer ||
         resource == OscResource::NetworkDestination;
}

bool message_requests_response(std::string_view address) {
  // These two addresses are compared whole, before the prefix test, so they count whether or not
  // they carry the prefix.
  if (address == "/orvelle/version" || address == "/orvelle/unsubscribe") return true;
  if (!address.starts_with(kOrvellePrefix)) return false;
  const std::string_view rest = address.substr(kOrvellePrefix.size());
  const std::size_t slash = rest.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  // Only the last segment decides, and the resource is not checked: "timers/get" after the prefix
  // asks for a response, "timers/get/" does not, since its last segment is empty.
  return last == "get" || last == "subscribe";
}

// Accepts three shapes after the prefix, told apart by their number of segments.
// "cue/name/Act%201/get" selects the cue named "Act 1" with the action "get",
// "selected-cues/set/ids" is the special three-part form, and "cues/get" has no selector. The
// action text of the first and last shape is passed on unchecked.
std::optional<OscResourceRequest> parse_osc_resource_request(std::string_view address) {
  if (!address.starts_with(kOrvellePrefix)) return std::nullopt;
  const std::vector<std::string_view> parts = split_segments(address.substr(kOrvellePrefix.size()));
  const ResourceRow* row = row_of_segment(parts[0]);
  if (!row) return std::nullopt;
  const OscResource resource = row->resource;
  if (parts.size() == 4) {
    std::optional<Kind> kind =
        resource == OscResource::SelectedCues
            ? list_kind(parts[1])
            : (is_item_resource(resource) ? item_id_type(resource, parts[1]) : std::nullopt);
    if (!kind) return std::nullopt;
    // Decoding happens after the split: the id "A%2FB" becomes "A/B" and is still one segment.
    // Decoding first would turn it into two and change the shape.
    return OscResourceRequest{resource, OscItemSelector{*kind, percent_decode(parts[2])}, std::string(parts[3])};
  }
  if (parts.size() == 3) {
    if (resource != OscResource::SelectedCues || parts[1] != "set") return std::nullopt;
    auto kind = list_kind(parts[2]);
    if (!kind) return std::nullopt;
    // The selector's value is left empty because this address names only the kind of id, not which
    // cues.
    return OscResourceRequest{resource, OscItemSelector{*kind, ""}, "set"};
  }
  // Item resources are refused here because they need an id: "cue/get" gives nothing.
  if (parts.size() == 2 && !is_item_resource(resource)) {
    return OscResourceRequest{resource, std::nullopt, std::string(parts[1])};
  }
  return std::nullopt;
}

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    // "%41" gives 4 * 16 + 1 = 65, the letter "A". An incomplete or non-hex escape such as "%4" or
    // "%ZZ" is kept literally, and a '+' stays a plus.
    if (text[at] == '%' && at + 2 < text.size() && hex_value(text[at + 1]) >= 0 && hex_value(text[at + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(text[at + 1]) * 16 + hex_value(text[at + 2])));
      at += 2;
    } else {
      bytes.push_back(text[at]);
    }
  }
  // Checked only once all bytes are joined, because a character may span several escapes: "%C3%A9"
  // is one letter, while either half alone is invalid.
  return valid_text(bytes);
}

std::string osc_reply_address(std::string_view request_address) {
  if (request_address.starts_with(kOrvellePrefix)) {
    return std::string(kReplyPrefix) + std::string(request_address.substr(kOrvellePrefix.size()));
  }
  // Without the prefix the whole request address is kept after the reply root: "/x" gives
  // "/orvelle/reply/x".
  return "/orvelle/reply" + std::string(request_address);
}

std::string compact_json(const Json& value) {
  // The indent of -1 keeps the text on one line. The replace handler substitutes invalid UTF-8,
  // where the default handler would throw.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

ApiResult<Json> osc_payload(const Message& message) {
  if (message.args.size() != 1) return util::unexpected(std::string(kExpectedOneArgument));
  const auto* text = std::get_if<std::string>(&message.args[0].value);
  if (!text) return util::unexpected(std::string("Expected a JSON object encoded as one OSC string argument"));
  // The flag is needed because a callback that answers false only drops the value from the result;
  // the parser reports no error for it.
  bool too_deep = false;
  Json value;
  try {
    value = Json::parse(*text, [&](int depth, Json::parse_event_t, Json&) {
      if (depth > kMaxPayloadDepth) too_deep = true;
      return !too_deep;
    });
  } catch (const Json::exception& error) {
    // The reader quotes the bytes it stopped at, which need not be text.
    return util::unexpected("Could not parse JSON payload: " + valid_text(error.what()));
  }
  // Must come before the object test. Past the limit the callback rejects the outermost value too
  // when it closes, so the sender would otherwise be told that the payload is not an object.
  if (too_deep) {
    return util::unexpected("Could not parse JSON payload: nested deeper than " + std::to_string(kMaxPayloadDepth) +
                            " levels");
  }
  if (!value.is_object()) return util::unexpected(std::string(kPayloadNotObject));
  return value;
}

ApiResult<Json> force_object_id(Json value, const std::string& id) {
  if (!value.is_object()) return util::unexpected(std::string(kPayloadNotObject));
  // Overwrites an id already in the payload, so the id given by the caller wins.
  value["id"] = id;
  return value;
}

Json osc_argument_json(const Arg& arg) { return view_of(arg).json; }

std::string describe_osc_arguments(const std::vector<Arg>& args) {
  if (args.empty()) return "no arguments";
  std::string text = std::to_string(args.size()) + " argument(s): ";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ", ";
    ArgView view = view_of(args[i]);
    text += view.type_name;
    text += ' ';
    text += compact_json(view.json);
  }
  return text;
}

ApiResult<Json> osc_visibility_argument(const Message& message) {
  constexpr std::string_view kVisibilityText = R"(Visibility must be "visible", "hidden", or "skipped")";
  if (message.args.size() != 1) return util::unexpected(std::string(kExpectedOneArgument));
  const Json value = osc_argument_json(message.args[0]);
  if (!value.is_string()) return util::unexpected(std::string(kVisibilityText));
  std::string text = value.get<std::string>();
  // Accepts the word bare or as JSON text: visible does not parse and is used as it stands, while
  // "visible" in quotes parses to a string and loses them. With exceptions turned off, a failed
  // parse gives a discarded value, for which is_string is false.
  const Json inner = Json::parse(text, nullptr, false);
  if (inner.is_string()) text = inner.get<std::string>();
  if (text != "visible" && text != "hidden" && text != "skipped") return util::unexpected(std::string(kVisibilityText));
  return Json(text);
}

ApiResult<TimerPayload> split_timer_definition_runtime(const Json& value) {
  if (!value.is_object()) return util::unexpected(std::string(kPayloadNotObject));
  TimerPayload payload{value, std::nullopt};
  auto runtime = payload.definition.find("runtime");
  // Without a runtime member the definition is returned unchanged and the runtime stays empty.
  if (runtime == payload.definition.end()) return payload;
  if (runtime->is_object()) {
    // Copied before the erase below, which destroys the member and invalidates the iterator.
    payload.runtime = *runtime;
  } else if (!runtime->is_null()) {
    return util::unexpected(std::string("runtime must be an object"));
  }
  // A null runtime is erased as well but leaves payload.runtime empty, so it counts the same as an
  // absent one.
  payload.definition.erase("runtime");
  return payload;
}

std::optional<std::string> osc_number_text(const Arg& arg) {
  if (const auto* value = std::get_if<std::int32_t>(&arg.value)) return std::to_string(*value);
  if (const auto* value = std::get_if<std::int64_t>(&arg.value)) return std::to_string(*value);
  if (const auto* value = std::get_if<float>(&arg.value)) {
    // A NaN or infinite value fails the test and ends at the empty result, like an argument that
    // is not a number.
    if (std::isfinite(*value)) return plain_number_text(*value);
  }
  if (const auto* value = std::get_if<double>(&arg.value)) {
    if (std::isfinite(*value)) return plain_number_text(*value);
  }
  return std::nullopt;
}

ApiResult<std::string> osc_go_to_cue_input(const Arg& arg) {
  // Numbers are tried first. A NaN float has no number text and matches neither case below, so it
  // ends in the error; a string is returned unchanged, even when empty.
  if (auto number = osc_number_text(arg)) return *number;
  if (const auto* text = std::get_if<std::string>(&arg.value)) return *text;
  if (const auto* character = std::get_if<Char>(&arg.value)) {
    std::string text;
    util::append_utf8(text, character->code);
    return text;
  }
  return util::unexpected(std::string("Cue number is required"));
}

ApiResult<Json> page_navigation_behavior(std::string_view control_address, std::int64_t count) {
  if (count == 0) return util::unexpected(std::string("Page count must be a non-zero integer"));
  // A negative count reverses the direction. "page/down" with -2 compares true with false and
  // gives previousPage with 2 steps; "page/up" with -3 compares false with false and gives
  // nextPage with 3. Any address other than "page/down" counts as up.
  const bool forward = (control_address == "page/down") == (count > 0);
  // The magnitude of the most negative count does not fit the signed type.
  const std::uint64_t steps =
      count > 0 ? static_cast<std::uint64_t>(count) : std::uint64_t{0} - static_cast<std::uint64_t>(count);
  Json behaviour;
  behaviour["behavior"] = forward ? "nextPage" : "previousPage";
  behaviour["steps"] = steps;
  return behaviour;
}

}  // namespace osc
