#pragma once
// The event bus between core and pages. Pages register listeners (for any
// target or for one window label); an emitted event reaches the listeners
// that the delivery rules name, and each webview holding such listeners is
// called once with their ids. The bus is GTK-free: the platform supplies
// the delivery sink. Usable from any thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/emit_event.hpp"
#include "menu_bar_and_events/app_event.hpp"
#include "util/expected.hpp"

namespace events {

using Json = nlohmann::ordered_json;
using Unit = std::monostate;
using EventTarget = app::EventTarget;
using EmitError = app::EmitError;
using EmitResult = app::EmitResult;

// One call of a webview: the event, its payload as JSON text (byte fields as
// {"$bytes": base64}) and the ids of the webview's listeners that hear it.
// `payload` is the value itself (byte fields as bytes), shared by the
// deliveries of one emit, for sinks that can carry bytes as they are.
struct Delivery {
  std::string webview;
  std::string event;
  std::string payload_json;  // empty for a sink that reads values (below)
  std::vector<uint32_t> handler_ids;
  std::shared_ptr<const Json> payload;
  // The page reports when it has carried this one out (`EventBus::carried_out`).
  bool counted = false;
};

// Events that are each a piece of work for the page, carried out one after
// another (the OSC control behaviours, which a sender may send far faster
// than a page can act on them): a webview holds at most this many that it
// has not reported carried out, and a further one is refused for it
// (EmitError::Kind::Backlog) rather than piled up in its page. Other events
// are never held back.
inline constexpr std::size_t kMostUncarriedEvents = 256;
bool is_counted_event(std::string_view event);
using DeliverySink = std::function<void(Delivery)>;

// What a sink reads: the payload's JSON text, written once per emit, or the
// value alone (a sink that sends most events as values writes the text
// itself, with `payload_to_page_json`, for the few it cannot).
enum class SinkReads { Text, Values };

// Sending a catalogue event through any sender (the application handle's
// `events`): to all windows, to one window, or to the windows of one
// document (listeners for any target, and listeners whose label is a
// document label of that document, of any kind, or "MobileMain" for
// document 1).
EmitResult emit_event(app::EmitEvent& sender, AppEvent event, const Json& payload);
EmitResult emit_event_to(app::EmitEvent& sender, const std::string& label, AppEvent event, const Json& payload);
EmitResult emit_event_to_document(app::EmitEvent& sender, int32_t document, AppEvent event, const Json& payload);

class EventBus final : public app::EmitEvent {
 public:
  // Events emitted before a sink is set reach nobody.
  void set_sink(DeliverySink sink, SinkReads reads = SinkReads::Text);

  // Registers (or replaces) listener `handler` of `webview`. No target
  // listens for any target.
  util::Expected<Unit, EmitError> listen(const std::string& webview, const std::string& event, uint32_t handler,
                                         std::optional<std::string> target);
  void unlisten(const std::string& webview, const std::string& event, uint32_t handler);
  // Drops every listener of a webview whose page went away, and what it had
  // not carried out.
  void forget_webview(const std::string& webview);

  // The page of `webview` has carried out `count` more of its counted
  // deliveries, or they were lost on the way (then they never will be).
  void carried_out(const std::string& webview, std::size_t count);
  // How many counted deliveries `webview` has not carried out (tests, tools).
  std::size_t uncarried(const std::string& webview) const;

  EmitResult emit(const std::string& event, const EventTarget& target, const Json& payload) override;
  // The same, keeping the payload itself rather than a copy.
  EmitResult emit(const std::string& event, const EventTarget& target, Json&& payload) override;
  bool reaches(const std::string& event, const EventTarget& target, const std::string& label) const override;
  bool heard(const std::string& event, const EventTarget& target) const override;

  EmitResult emit_event(AppEvent event, const Json& payload) { return events::emit_event(*this, event, payload); }
  EmitResult emit_event_to(const std::string& label, AppEvent event, const Json& payload) {
    return events::emit_event_to(*this, label, event, payload);
  }

  // The deliveries an emit would make, without making them (tests, tools).
  std::vector<Delivery> plan(const std::string& event, const EventTarget& target, const std::string& payload_json) const;

 private:
  struct Listener {
    std::string webview;
    std::string event;
    uint32_t handler;
    std::optional<std::string> target;
  };
  // Whether `listener` hears `event` sent to `target`.
  static bool hears(const Listener& listener, const std::string& event, const EventTarget& target);
  template <class Payload>
  EmitResult emit_payload(const std::string& event, const EventTarget& target, Payload&& payload);

  // Takes one counted delivery for `webview` when it has room for it.
  bool take_room(const std::string& webview);

  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
  std::map<std::string, std::size_t> uncarried_;  // counted deliveries by webview
  DeliverySink sink_;
  SinkReads sink_reads_ = SinkReads::Text;
};

// Whether a listener registered for `listener_label` hears an event sent to
// `target`. Listeners for any target hear everything.
bool listener_hears(const std::optional<std::string>& listener_label, const EventTarget& target);

// The payload as JSON text for pages: byte values become {"$bytes": base64}
// and the payload's own objects of that shape are escaped (byte_markers.hpp).
util::Expected<std::string, std::string> payload_to_page_json(const Json& payload);

// A payload a page sent, in that form, as the bus takes it: markers become
// byte values again and escaped keys their own. Refused when a marker holds
// no base64 text or the payload nests too deeply.
util::Expected<Json, std::string> payload_from_page(const Json& payload);

}  // namespace events
