// Page → core requests. A page POSTs to orvelle://app/__ipc/<name> with a
// JSON object (application/json) or raw bytes (application/octet-stream);
// the answer is JSON, raw bytes, or (status 400) one JSON string with the
// error text. The caller's label comes from the webview, never the page.
#include <string>

#include "commands/dispatcher.hpp"
#include "platform/shell.hpp"

namespace platform {
namespace {

constexpr size_t kReadChunk = 1 << 20;

std::string percent_decode(std::string_view text) {
  char* decoded = g_uri_unescape_segment(text.data(), text.data() + text.size(), nullptr);
  std::string out = decoded ? decoded : "";
  g_free(decoded);
  return out;
}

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

bool is_binary_request(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* type = headers ? soup_message_headers_get_content_type(headers, nullptr) : nullptr;
  return type && std::string_view(type) == "application/octet-stream";
}

bool from_own_pages(WebKitWebView* view) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && std::string_view(uri).substr(0, std::string_view(kOrigin).size() + 1) == std::string(kOrigin) + "/";
}

void answer(WebKitURISchemeRequest* request, const commands::CommandReply& reply) {
  if (reply.failed) {
    std::string text = commands::Json(reply.error).dump(-1, ' ', false, commands::Json::error_handler_t::replace);
    GBytes* body = g_bytes_new(text.data(), text.size());
    finish_request(request, 400, "application/json", body);
    g_bytes_unref(body);
  } else if (const auto* bytes = std::get_if<commands::Bytes>(&reply.value)) {
    GBytes* body = g_bytes_new(bytes->data(), bytes->size());
    finish_request(request, 200, "application/octet-stream", body);
    g_bytes_unref(body);
  } else {
    std::string text =
        std::get<commands::Json>(reply.value).dump(-1, ' ', false, commands::Json::error_handler_t::replace);
    GBytes* body = g_bytes_new(text.data(), text.size());
    finish_request(request, 200, "application/json", body);
    g_bytes_unref(body);
  }
}

// Answers exactly once, on the main thread, whichever thread resolves.
commands::Resolver resolver_for(WebKitURISchemeRequest* request) {
  g_object_ref(request);
  return [request](commands::CommandReply reply) {
    run_on_main_thread([request, reply = std::move(reply)] {
      answer(request, reply);
      g_object_unref(request);
    });
  };
}

}  // namespace

void handle_ipc_request(WebKitURISchemeRequest* request) {
  const std::string name = percent_decode(std::string_view(webkit_uri_scheme_request_get_path(request)).substr(7));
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
  const bool binary = is_binary_request(request);
  commands::Bytes body = read_body(request);
  commands::CommandPayload payload;
  if (binary) {
    payload = std::move(body);
  } else {
    auto parsed = commands::Json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded()) parsed = commands::Json::object();
    payload = std::move(parsed);
  }
  if (app::is_platform_operation(name)) {
    const auto* args = std::get_if<commands::Json>(&payload);
    answer(request, run_platform_operation(name, args ? *args : commands::Json::object(), label));
    return;
  }
  commands::CommandRequest command{name, std::move(payload), label};
  auto resolve = resolver_for(request);
  if (!shell().options.dispatch(std::move(command), resolve)) {
    resolve(commands::CommandReply::failure(commands::unknown_command_text(name)));
  }
}

}  // namespace platform
