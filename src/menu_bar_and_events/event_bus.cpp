/*
 * Carries named events from emitters to the webviews that listen for them, and converts payloads
 * between JSON with real byte values and the text form pages use. An emit works out one delivery
 * per webview from the listener list, writes the payload text at most once and hands the
 * deliveries to the sink. One mutex guards the sink, the listeners and the counts of deliveries
 * not yet carried out; it is released before the sink is called. For counted events a webview has
 * a limited number of places, which carried_out gives back.
 */
#include "menu_bar_and_events/event_bus.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "menu_bar_and_events/byte_markers.hpp"
#include "util/base64.hpp"
#include "window_labels/window_labels.hpp"

namespace events {
namespace {

// Payloads come from the core and from pages (whose JSON the bridge has
// already limited in depth); this bound only keeps a faulty caller from
// exhausting the stack.
constexpr int kMaxPayloadDepth = 512;

// Three bytes become four characters: 77, 97, 110 give the 6-bit values 19, 22, 5, 46, written
// "TWFu".
void append_base64(std::string& out, const std::vector<uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t i = 0;
  // Adding to i instead of subtracting from size() keeps the unsigned arithmetic from wrapping
  // when there are fewer than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift : {18, 12, 6, 0}) out += kAlphabet[(n >> shift) & 63];
  }
  // One or two bytes left over are padded to a full group: a single 77 gives "TQ==", and 77, 97
  // give "TWE=".
  if (const size_t rest = bytes.size() - i; rest > 0) {
    const uint32_t n = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
}

// The replace handler puts the Unicode replacement character in place of invalid UTF-8, where the
// library's default would throw. The indent of -1 means compact output.
std::string dump_scalar(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool write_page_json(const Json& value, std::string& out, int depth) {
  if (depth > kMaxPayloadDepth) return false;
  switch (value.type()) {
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      // An object that only looks like a byte marker gets its key escaped, so that read_page_value
      // can tell it from a real one and restore it.
      const std::string* marker_like = marker_like_key(value);
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        out += dump_scalar(Json(marker_like ? escaped_marker_key(key) : key));
        out += ':';
        if (!write_page_json(member, out, depth + 1)) return false;
      }
      out += '}';
      return true;
    }
    case Json::value_t::array: {
      out += '[';
      for (size_t i = 0; i < value.size(); ++i) {
        if (i) out += ',';
        if (!write_page_json(value[i], out, depth + 1)) return false;
      }
      out += ']';
      return true;
    }
    case Json::value_t::binary:
      out += "{\"$bytes\":\"";
      append_base64(out, value.get_binary());
      out += "\"}";
      return true;
    default:
      out += dump_scalar(value);
      return true;
  }
}

// Whether a value holds byte values or objects that look like their markers
// anywhere (both need our writer); nothing when it nests deeper than
// payloads may.
std::optional<bool> needs_page_writer(const Json& value, int depth) {
  if (depth > kMaxPayloadDepth) return std::nullopt;
  if (value.is_binary() || marker_like_key(value)) return true;
  if (!value.is_structured()) return false;
  for (const auto& member : value) {
    const auto inner = needs_page_writer(member, depth + 1);
    if (!inner || *inner) return inner;
  }
  return false;
}

// The inverse of write_page_json. A marker-like object is settled before the general copy below:
// an escaped key gives back an ordinary object, while any other must hold base64 text and becomes
// a byte value. A malformed marker is an error and is not passed on as an object.
util::Expected<Json, std::string> read_page_value(const Json& value, int depth) {
  if (depth > kMaxPayloadDepth) return util::unexpected(std::string("payload nested too deeply"));
  if (const std::string* key = marker_like_key(value)) {
    const Json& inner = value.begin().value();
    if (auto own_key = unescaped_marker_key(*key)) {
      auto member = read_page_value(inner, depth + 1);
      if (!member) return member;
      Json object = Json::object();
      object[*own_key] = std::move(*member);
      return object;
    }
    if (!inner.is_string()) return util::unexpected(std::string("a byte value that is not base64 text"));
    auto bytes = util::base64_decode(inner.get<std::string>());
    if (!bytes) return util::unexpected("a byte value that is not base64: " + bytes.error());
    return Json::binary(std::move(*bytes));
  }
  if (!value.is_structured()) return value;
  // Chosen from the source value, so that an empty object does not turn into an empty array.
  Json out = value.is_object() ? Json::object() : Json::array();
  for (auto it = value.begin(); it != value.end(); ++it) {
    auto member = read_page_value(it.value(), depth + 1);
    if (!member) return member;
    if (value.is_object()) {
      out[it.key()] = std::move(*member);
    } else {
      out.push_back(std::move(*member));
    }
  }
  return out;
}

// A label that does not parse belongs to no document. MobileMain is a global label but counts as
// document 1, so it hears events for document 1 and not for document 2.
bool belongs_to_document(const std::string& label, int32_t document) {
  auto parsed = window_labels::parse_window_label(label);
  if (!parsed) return false;
  if (const auto* doc = std::get_if<window_labels::DocumentWindowLabelStruct>(&*parsed))
    return doc->document_number == document;
  return std::get<window_labels::GlobalWindowLabels>(*parsed) == window_labels::GlobalWindowLabels::MobileMain &&
         document == 1;
}

}  // namespace

util::Expected<Json, std::string> payload_from_page(const Json& payload) { return read_page_value(payload, 0); }

bool is_counted_event(std::string_view event) { return event == kOscUiBehavior; }

util::Expected<std::string, std::string> payload_to_page_json(const Json& payload) {
  const auto binary = needs_page_writer(payload, 0);
  if (!binary) return util::unexpected(std::string("payload nested too deeply"));
  // Without byte values the JSON library writes the same text in one go.
  if (!*binary) return dump_scalar(payload);
  std::string out;
  write_page_json(payload, out, 0);
  return out;
}

// A listener registered without a label hears events for every target, including those meant for
// one window. A label narrows that to an exact match or to the document it belongs to.
bool listener_hears(const std::optional<std::string>& listener_label, const EventTarget& target) {
  if (!listener_label || target.kind == EventTarget::Kind::All) return true;
  if (target.kind == EventTarget::Kind::Window) return *listener_label == target.label;
  return belongs_to_document(*listener_label, target.document);
}

void EventBus::set_sink(DeliverySink sink, SinkReads reads) {
  std::lock_guard lock(mutex_);
  // An emit that has already copied the old sink still finishes with it.
  sink_ = std::move(sink);
  sink_reads_ = reads;
}

util::Expected<Unit, EmitError> EventBus::listen(const std::string& webview, const std::string& event,
                                                 uint32_t handler, std::optional<std::string> target) {
  if (!is_valid_event_name(event)) return util::unexpected(EmitError{EmitError::Kind::IllegalName, event});
  std::lock_guard lock(mutex_);
  // A webview and a handler number identify one listener, so registering the pair again replaces
  // the earlier entry, even one for another event.
  std::erase_if(listeners_, [&](const Listener& l) { return l.webview == webview && l.handler == handler; });
  listeners_.push_back({webview, event, handler, std::move(target)});
  return Unit{};
}

void EventBus::unlisten(const std::string& webview, const std::string& event, uint32_t handler) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) {
    return l.webview == webview && l.handler == handler && l.event == event;
  });
}

void EventBus::forget_webview(const std::string& webview) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [&](const Listener& l) { return l.webview == webview; });
  // Dropping the count gives a later webview of the same name its full room.
  uncarried_.erase(webview);
}

void EventBus::carried_out(const std::string& webview, std::size_t count) {
  std::lock_guard lock(mutex_);
  auto found = uncarried_.find(webview);
  if (found == uncarried_.end()) return;
  // A report may come after the webview was forgotten and counted anew.
  found->second -= std::min(found->second, count);
  // Zero and absent mean the same to uncarried, so a webview with nothing outstanding needs no
  // entry.
  if (found->second == 0) uncarried_.erase(found);
}

std::size_t EventBus::uncarried(const std::string& webview) const {
  std::lock_guard lock(mutex_);
  auto found = uncarried_.find(webview);
  return found == uncarried_.end() ? 0 : found->second;
}

// Test and increment happen under one lock, so two emits at once cannot both take the last place.
// A refusal leaves the count as it was.
bool EventBus::take_room(const std::string& webview) {
  std::lock_guard lock(mutex_);
  std::size_t& held = uncarried_[webview];
  if (held >= kMostUncarriedEvents) return false;
  ++held;
  return true;
}

bool EventBus::hears(const Listener& listener, const std::string& event, const EventTarget& target) {
  // Compares the webview that registered, not the label it listens under, and wins over any match.
  if (target.skip_webview && listener.webview == *target.skip_webview) return false;
  return listener.event == event && listener_hears(listener.target, target);
}

// Several handlers in one webview share one delivery, in the order they registered. The payload
// value is left null for emit_payload to fill in.
std::vector<Delivery> EventBus::plan(const std::string& event, const EventTarget& target,
                                     const std::string& payload_json) const {
  // Ordered by webview so that every emit calls windows in the same order.
  std::map<std::string, std::vector<uint32_t>> by_webview;
  {
    std::lock_guard lock(mutex_);
    for (const auto& listener : listeners_) {
      if (hears(listener, event, target)) by_webview[listener.webview].push_back(listener.handler);
    }
  }
  std::vector<Delivery> deliveries;
  deliveries.reserve(by_webview.size());
  for (auto& [webview, ids] : by_webview) deliveries.push_back({webview, event, payload_json, std::move(ids), nullptr});
  return deliveries;
}

bool EventBus::reaches(const std::string& event, const EventTarget& target, const std::string& label) const {
  for (const auto& delivery : plan(event, target, "null"))
    if (delivery.webview == label) return true;
  return false;
}

bool EventBus::heard(const std::string& event, const EventTarget& target) const {
  std::lock_guard lock(mutex_);
  // Agrees with emit_payload, which plans no deliveries without a sink.
  if (!sink_) return false;
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [&](const Listener& listener) { return hears(listener, event, target); });
}

// The payload is copied (or moved) only once it is known to reach someone.
template <class Payload>
EmitResult EventBus::emit_payload(const std::string& event, const EventTarget& target, Payload&& payload) {
  if (!is_valid_event_name(event)) return util::unexpected(EmitError{EmitError::Kind::IllegalName, event});
  // The sink is copied under the lock and called without it: plan and take_room lock for
  // themselves, and a sink could call back into the bus.
  DeliverySink sink;
  SinkReads reads = SinkReads::Text;
  {
    std::lock_guard lock(mutex_);
    sink = sink_;
    reads = sink_reads_;
  }
  auto deliveries = sink ? plan(event, target, {}) : std::vector<Delivery>{};
  if (deliveries.empty() || reads == SinkReads::Values) {
    // Only checked here: nobody hears it, or the sink writes what it needs.
    if (!needs_page_writer(payload, 0)) return util::unexpected(EmitError{EmitError::Kind::Payload, "payload nested too deeply"});
    if (deliveries.empty()) return Unit{};
  }
  std::string text;
  if (reads == SinkReads::Text) {
    auto written = payload_to_page_json(payload);
    if (!written) return util::unexpected(EmitError{EmitError::Kind::Payload, written.error()});
    text = std::move(*written);
  }
  // Has to come after the text is written, since an rvalue payload is moved from here. The
  // deliveries share this one value.
  auto value = std::make_shared<const Json>(std::forward<Payload>(payload));
  const bool counted = is_counted_event(event);
  std::optional<EmitError> refused;
  for (auto& delivery : deliveries) {
    // A full webview is skipped and the rest still get the event. With A, B and C listening and B
    // full, A and C are served and the result is a Backlog error naming B; with several full, the
    // last one is named.
    if (counted && !take_room(delivery.webview)) {
      refused = EmitError{EmitError::Kind::Backlog, delivery.webview};
      continue;
    }
    delivery.payload_json = text;
    delivery.payload = value;
    delivery.counted = counted;
    sink(std::move(delivery));
  }
  if (refused) return util::unexpected(std::move(*refused));
  return Unit{};
}

EmitResult EventBus::emit(const std::string& event, const EventTarget& target, const Json& payload) {
  return emit_payload(event, target, payload);
}

// The std::move is needed because a named rvalue reference is itself an lvalue; without it the
// payload would be copied.
EmitResult EventBus::emit(const std::string& event, const EventTarget& target, Json&& payload) {
  return emit_payload(event, target, std::move(payload));
}

EmitResult emit_event(app::EmitEvent& sender, AppEvent event, const Json& payload) {
  return sender.emit(std::string(as_ref(event)), EventTarget::all(), payload);
}

// Listeners registered without a label hear this as well, whichever window is named.
EmitResult emit_event_to(app::EmitEvent& sender, const std::string& label, AppEvent event, const Json& payload) {
  return sender.emit(std::string(as_ref(event)), EventTarget::window(label), payload);
}

EmitResult emit_event_to_document(app::EmitEvent& sender, int32_t document, AppEvent event, const Json& payload) {
  return sender.emit(std::string(as_ref(event)), EventTarget::of_document(document), payload);
}

}  // namespace events
