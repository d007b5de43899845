// Events reach a page over its command connection (socket_bridge.cpp) when
// it has one, else through WebKit's argument-passing call: the event name,
// the payload's JSON text and the ids of the page's listeners are arguments,
// never spliced into the script text. The bus hands over payloads as values;
// the text is written here, only for the pages that take that road.
#include "platform/shell.hpp"
#include "platform/socket_bridge.hpp"

namespace platform {
namespace {

constexpr const char* kDeliverScript =
    "if (typeof window.__orvelleDeliverEvent === 'function')"
    "  window.__orvelleDeliverEvent(name, payload, JSON.parse(handlerIds));";

std::string ids_json(const std::vector<uint32_t>& ids) {
  std::string out = "[";
  for (size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
  return out + "]";
}

// A counted event is carried out once the call returns (the page's
// listeners run inside it), or never when it cannot be made.
void carried_out(const std::string& webview) {
  if (shell().options.events) shell().options.events->carried_out(webview, 1);
}

// `counted`: the label of the webview of a counted event, owned, or null.
void delivered(GObject* view, GAsyncResult* result, gpointer counted) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value) g_object_unref(value);
  g_clear_error(&error);  // a page that is gone or failed to handle it: nothing to undo
  if (auto* label = static_cast<std::string*>(counted)) {
    carried_out(*label);
    delete label;
  }
}

void call_deliver_function(events::Delivery delivery) {
  ShellWindow* window = find_window(delivery.webview);
  if (!window) return delivery.counted ? carried_out(delivery.webview) : void();
  if (delivery.payload_json.empty()) {
    // The bus has checked that the payload can be written.
    util::Expected<std::string, std::string> text = std::string("null");
    if (delivery.payload) text = events::payload_to_page_json(*delivery.payload);
    if (!text) return delivery.counted ? carried_out(delivery.webview) : void();
    delivery.payload_json = std::move(*text);
  }
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&arguments, "{sv}", "name", g_variant_new_string(delivery.event.c_str()));
  g_variant_builder_add(&arguments, "{sv}", "payload", g_variant_new_string(delivery.payload_json.c_str()));
  g_variant_builder_add(&arguments, "{sv}", "handlerIds", g_variant_new_string(ids_json(delivery.handler_ids).c_str()));
  auto* counted = delivery.counted ? new std::string(delivery.webview) : nullptr;
  webkit_web_view_call_async_javascript_function(window->view, kDeliverScript, -1, g_variant_builder_end(&arguments),
                                                 nullptr, nullptr, nullptr, delivered, counted);
}

}  // namespace

// Pages with a command connection hear events on it; the others through
// the call above, on the main thread.
void deliver_event(events::Delivery delivery) {
  send_event_to_page(std::move(delivery), [](events::Delivery late) { call_deliver_function(std::move(late)); });
}

}  // namespace platform
