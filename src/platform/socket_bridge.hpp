#pragma once
// The command socket: a WebSocket on the loopback interface that carries page
// commands exactly as the custom scheme does, at several times the scheme's
// rate for large bodies (docs/bridge.md, "The command socket"). Each webview
// proves which one it is with its own secret; the core maps the secret to
// the webview and takes the label from there.
#include <functional>

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "menu_bar_and_events/event_bus.hpp"
#include "platform/socket_frames.hpp"

namespace platform {

// Starts the socket if needed and gives `view` (the window `label`'s) a new
// secret, forgotten (and its connections closed) when the view is
// destroyed. Answers what the page is told, {"port": P, "secret": "<64 hex
// digits>"}, or null when the socket cannot run (the page then keeps to the
// scheme). Main thread only.
nlohmann::ordered_json admit_to_command_socket(WebKitWebView* view, const std::string& label);

// Sends an event to the page of the window `delivery.webview` over the
// connection that carries its requests, so that byte fields arrive as bytes
// and in order with the answers, without a detour through the main thread.
// A page without one gets it from `fallback`, on the main thread. Any thread.
void send_event_to_page(events::Delivery delivery, std::function<void(events::Delivery)> fallback);

// Automated tests only: how many open connections speak for the window
// `label`, after closing them first when `drop` is set (as a connection
// lost to the page would be). Answered from the socket's thread.
void command_socket_connections(const std::string& label, bool drop, std::function<void(size_t)> answer);

}  // namespace platform
