// Page → core requests: a page POSTs to orvelle://app/__ipc/<name> with JSON,
// raw bytes or the mixed form (docs/bridge.md); the answer is JSON, raw
// bytes, the mixed form, or (status 400) one JSON string with the error
// text. The caller's label comes from the webview, never from the page.
#include <string>

#include <sys/mman.h>

#include "commands/bridge_codec.hpp"
#include "commands/dispatcher.hpp"
#include "platform/shell.hpp"

namespace platform {
namespace {

constexpr std::string_view kIpcPrefix = "/__ipc/";
constexpr size_t kReadChunk = 1 << 20;
constexpr goffset kMaxReserve = goffset(1) << 32;  // a declared length is a hint, not a promise

std::string percent_decode(std::string_view text) {
  char* decoded = g_uri_unescape_segment(text.data(), text.data() + text.size(), nullptr);
  std::string out = decoded ? decoded : "";
  g_free(decoded);
  return out;
}

// Asks for huge pages for a large buffer before it is first touched: page
// faults on fresh memory cost more than the copy itself.
void prefer_huge_pages(commands::Bytes& buffer) {
  constexpr uintptr_t kHuge = 2 << 20;
  const auto begin = (reinterpret_cast<uintptr_t>(buffer.data()) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<uintptr_t>(buffer.data()) + buffer.capacity()) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Read in blocking 1 MiB steps (faster than small asynchronous reads) into
// a buffer sized once from the declared length.
commands::Bytes read_body(WebKitURISchemeRequest* request) {
  commands::Bytes body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const goffset declared = headers ? soup_message_headers_get_content_length(headers) : 0;
  if (declared > 0 && declared <= kMaxReserve) {
    body.reserve(size_t(declared));
    prefer_huge_pages(body);
  }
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

// The body's chunks go to WebKit without another copy.
GInputStream* stream_taking(std::vector<commands::Bytes> chunks, gint64& length) {
  GInputStream* stream = g_memory_input_stream_new();
  length = 0;
  for (auto& chunk : chunks) {
    if (chunk.empty()) continue;
    auto* owned = new commands::Bytes(std::move(chunk));
    length += gint64(owned->size());
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer data) { delete static_cast<commands::Bytes*>(data); }, owned);
    g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream), bytes);
    g_bytes_unref(bytes);
  }
  return stream;
}

void answer(WebKitURISchemeRequest* request, commands::CommandReply reply) {
  auto encoded = commands::encode_reply(std::move(reply));
  gint64 length = 0;
  GInputStream* body = stream_taking(std::move(encoded.chunks), length);
  finish_request(request, encoded.status, encoded.content_type.c_str(), body, length);
  g_object_unref(body);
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
