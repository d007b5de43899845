#pragma once
// Events to the pages as every room sends them: an event name, the windows
// it goes to and a JSON payload. The event bus (menu_bar_and_events/)
// implements it; the catalogue's typed helpers sit beside the catalogue.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "util/expected.hpp"

namespace app {

struct EventTarget {
  enum class Kind { All, Window, Document };
  Kind kind = Kind::All;
  std::string label;        // Window
  int32_t document = 0;     // Document
  // Any kind: a webview that never receives the event (the window whose own
  // change the event carries already holds it).
  std::optional<std::string> skip_webview;

  static EventTarget all() { return {}; }
  static EventTarget all_but(std::string webview) { return {Kind::All, {}, 0, std::move(webview)}; }
  static EventTarget window(std::string label) { return {Kind::Window, std::move(label), 0, std::nullopt}; }
  static EventTarget of_document(int32_t number) { return {Kind::Document, {}, number, std::nullopt}; }
};

struct EmitError {
  // Backlog: the window still holds as many earlier events of its kind as
  // it may without having carried them out (EventBus).
  enum class Kind { IllegalName, Payload, Backlog };
  Kind kind;
  std::string detail;  // the name, the serialiser's reason, or the window's label
  std::string text() const;
};

using EmitResult = util::Expected<std::monostate, EmitError>;

class EmitEvent {
 public:
  virtual ~EmitEvent() = default;
  // Sends `event` to the listeners that `target` reaches. Usable from any thread.
  virtual EmitResult emit(const std::string& event, const EventTarget& target,
                          const nlohmann::ordered_json& payload) = 0;
  // The same for a payload the caller gives up (large byte fields are then
  // not copied).
  virtual EmitResult emit(const std::string& event, const EventTarget& target, nlohmann::ordered_json&& payload) {
    const nlohmann::ordered_json& kept = payload;
    return emit(event, target, kept);
  }
  // Whether `event` sent to `target` would reach a listener of the window
  // `label` (nothing is sent).
  virtual bool reaches(const std::string& event, const EventTarget& target, const std::string& label) const = 0;
  // Whether `event` sent to `target` would reach any listener (nothing is
  // sent): a sender whose payload costs more to make than to check may skip
  // it for nobody.
  virtual bool heard(const std::string& event, const EventTarget& target) const = 0;
};

}  // namespace app
