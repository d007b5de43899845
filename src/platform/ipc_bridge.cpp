// Page → core requests: a page POSTs to orvelle://app/__ipc/<name> with JSON,
// raw bytes or the mixed form (docs/bridge.md); the answer is JSON, raw
// bytes, the mixed form, or (status 400) one JSON string with the error
// text. The caller's label comes from the webview, never from the page.
#include <string>

#include "commands/bridge_codec.hpp"
#include "commands/dispatcher.hpp"
#include "platform/shell.hpp"

namespace platform {
namespace {

constexpr std::string_view kIpcPrefix = "/__ipc/";
constexpr size_t kReadChunk = 1 << 20;

std::string percent_decode(std::string_view text) {
  char* decoded = g_uri_unescape_segment(text.data(), text.data() + text.size(), nullptr);
  std::string out = decoded ? decoded : "";
  g_free(decoded);
  return out;
}

// Large bodies are read in blocking 1 MiB steps, which is faster than small
// asynchronous reads.
commands::Bytes read_body(WebKitURISchemeRequest* request) {
  commands::Bytes body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  for (;;) {
    const size_t start = body.size();
    body.resize(start + kReadChunk);
    gsize got = 0;
    if (!g_input_stream_read_all(stream, body.data() + start, kReadChunk, &got, nullptr, nullptr)) got = 0;
    body.resize(start + got);
    if (got < kReadChunk) break;
  }
  g_object_unref(stream);
  return body;
}

std::string content_type_of(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* type = headers ? soup_message_headers_get_one(headers, "Content-Type") : nullptr;
  return type ? type : "";
}

bool from_own_pages(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && std::string_view(uri).substr(0, std::string_view(kOrigin).size() + 1) == std::string(kOrigin) + "/";
}

// The body's bytes go to WebKit without another copy.
GBytes* bytes_taking(commands::Bytes body) {
  auto* owned = new commands::Bytes(std::move(body));
  return g_bytes_new_with_free_func(owned->data(), owned->size(),
                                    [](gpointer data) { delete static_cast<commands::Bytes*>(data); }, owned);
}

void answer(WebKitURISchemeRequest* request, commands::CommandReply reply) {
  auto encoded = commands::encode_reply(std::move(reply));
  GBytes* body = bytes_taking(std::move(encoded.body));
  finish_request(request, encoded.status, encoded.content_type.c_str(), body);
  g_bytes_unref(body);
}

// Answers exactly once, on the main thread, whichever thread resolves.
commands::Resolver resolver_for(WebKitURISchemeRequest* request) {
  g_object_ref(request);
  return [request](commands::CommandReply reply) {
    run_on_main_thread([request, reply = std::move(reply)]() mutable {
      answer(request, std::move(reply));
      g_object_unref(request);
    });
  };
}

}  // namespace

void handle_ipc_request(WebKitURISchemeRequest* request) {
  const std::string name =
      percent_decode(std::string_view(webkit_uri_scheme_request_get_path(request)).substr(kIpcPrefix.size()));
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const std::string label = label_of(view);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::string_view(method) != "POST") {
    answer(request, commands::CommandReply::failure("Page commands are sent with POST"));
    return;
  }
  if (!shell().options.access.allows(name, label, from_own_pages(view))) {
    answer(request, commands::CommandReply::failure(app::refusal_text(name)));
    return;
  }
  auto payload = commands::decode_request(content_type_of(request), read_body(request));
  if (!payload) {
    answer(request, commands::CommandReply::failure(std::move(payload.error())));
    return;
  }
  auto resolve = resolver_for(request);
  if (app::is_platform_operation(name)) {
    const auto* args = std::get_if<commands::Json>(&*payload);
    if (!run_platform_operation(name, args ? *args : commands::Json::object(), label, resolve))
      resolve(commands::CommandReply::failure(app::refusal_text(name)));
    return;
  }
  commands::CommandRequest command{name, std::move(*payload), label};
  if (!shell().options.dispatch(command, resolve)) {
    resolve(commands::CommandReply::failure(commands::unknown_command_text(name)));
  }
}

bool is_ipc_path(std::string_view path) { return path.substr(0, kIpcPrefix.size()) == kIpcPrefix; }

}  // namespace platform
