#pragma once
// The event bus between core and pages. Pages register listeners (for any
// target or for one window label); an emitted event reaches the listeners
// that the delivery rules name, and each webview holding such listeners is
// called once with their ids. The bus is GTK-free: the platform supplies
// the delivery sink. Usable from any thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "menu_bar_and_events/app_event.hpp"
#include "util/expected.hpp"

namespace events {

using Json = nlohmann::ordered_json;
using Unit = std::monostate;

struct EventTarget {
  enum class Kind { All, Window, Document };
  Kind kind = Kind::All;
  std::string label;        // Window
  int32_t document = 0;     // Document

  static EventTarget all() { return {}; }
  static EventTarget window(std::string label) { return {Kind::Window, std::move(label), 0}; }
  static EventTarget of_document(int32_t number) { return {Kind::Document, {}, number}; }
};

struct EmitError {
  enum class Kind { IllegalName, Payload };
  Kind kind;
  std::string detail;  // the name, or the serialiser's reason
  std::string text() const;
};

using EmitResult = util::Expected<Unit, EmitError>;

// One call of a webview: the event, its payload as JSON text (byte fields as
// {"$bytes": base64}) and the ids of the webview's listeners that hear it.
struct Delivery {
  std::string webview;
  std::string event;
  std::string payload_json;
  std::vector<uint32_t> handler_ids;
};
using DeliverySink = std::function<void(Delivery)>;

// Sending a catalogue event to all windows or to one window.
class EmitEvent {
 public:
  virtual ~EmitEvent() = default;
  virtual EmitResult emit_event(AppEvent event, const Json& payload) = 0;
  virtual EmitResult emit_event_to(const std::string& label, AppEvent event, const Json& payload) = 0;
};

class EventBus final : public EmitEvent {
 public:
  // Events emitted before a sink is set reach nobody.
  void set_sink(DeliverySink sink);

  // Registers (or replaces) listener `handler` of `webview`. No target
  // listens for any target.
  util::Expected<Unit, EmitError> listen(const std::string& webview, const std::string& event, uint32_t handler,
                                         std::optional<std::string> target);
  void unlisten(const std::string& webview, const std::string& event, uint32_t handler);
  // Drops every listener of a webview whose page went away.
  void forget_webview(const std::string& webview);

  EmitResult emit(const std::string& event, const EventTarget& target, const Json& payload);

  EmitResult emit_event(AppEvent event, const Json& payload) override;
  EmitResult emit_event_to(const std::string& label, AppEvent event, const Json& payload) override;

  // The deliveries an emit would make, without making them (tests, tools).
  std::vector<Delivery> plan(const std::string& event, const EventTarget& target, const std::string& payload_json) const;

 private:
  struct Listener {
    std::string webview;
    std::string event;
    uint32_t handler;
    std::optional<std::string> target;
  };
  mutable std::mutex mutex_;
  std::vector<Listener> listeners_;
  DeliverySink sink_;
};

// Sends an event to the windows of one document: listeners for any target,
// and listeners whose label is a document label of that document (any kind),
// or "MobileMain" for document 1.
EmitResult emit_event_to_document(EventBus& bus, int32_t document, AppEvent event, const Json& payload);

// Whether a listener registered for `listener_label` hears an event sent to
// `target`. Listeners for any target hear everything.
bool listener_hears(const std::optional<std::string>& listener_label, const EventTarget& target);

// The payload as JSON text for pages: byte values become {"$bytes": base64}.
util::Expected<std::string, std::string> payload_to_page_json(const Json& payload);

}  // namespace events
