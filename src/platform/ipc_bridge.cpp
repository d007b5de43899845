// Page → core requests: a page POSTs to orvelle://app/__ipc/<name> with JSON,
// raw bytes or the mixed form (docs/bridge.md); the answer is JSON, raw
// bytes, the mixed form, or (status 400) one JSON string with the error
// text. The caller's label comes from the webview, never from the page.
#include <memory>
#include <string>

#include "commands/bridge_codec.hpp"
#include "commands/dispatcher.hpp"
#include "logging/stage_marks.hpp"
#include "platform/shell.hpp"
#include "platform/socket_bridge.hpp"

namespace platform {
namespace {

// A command of a page whose window is not built yet, kept until it is.
struct HeldCommand {
  std::string name;
  std::string content_type;
  util::Expected<commands::Bytes, std::string> body;
  commands::Resolver resolve;
};

constexpr std::string_view kIpcPrefix = "/__ipc/";
constexpr size_t kReadChunk = 1 << 20;

std::string percent_decode(std::string_view text) {
  char* decoded = g_uri_unescape_segment(text.data(), text.data() + text.size(), nullptr);
  std::string out = decoded ? decoded : "";
  g_free(decoded);
  return out;
}

// Read in blocking 1 MiB steps (faster than small asynchronous reads) into
// a buffer sized once from the declared length; nothing past the limit.
util::Expected<commands::Bytes, std::string> read_body(WebKitURISchemeRequest* request) {
  commands::Bytes body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const goffset declared = headers ? soup_message_headers_get_content_length(headers) : 0;
  if (declared > 0 && uint64_t(declared) <= kMaxRequestBody) {
    body.reserve(size_t(declared));
    prefer_huge_pages(body);
  }
  bool too_large = false;
  for (;;) {
    const size_t start = body.size();
    body.resize(start + kReadChunk);
    gsize got = 0;
    if (!g_input_stream_read_all(stream, body.data() + start, kReadChunk, &got, nullptr, nullptr)) got = 0;
    body.resize(start + got);
    if (got < kReadChunk) break;
    if (body.size() > kMaxRequestBody) {
      too_large = true;
      break;
    }
  }
  g_object_unref(stream);
  if (too_large) return util::unexpected(std::string(kRequestTooLargeText));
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

void run_page_command(WebKitWebView* view, const std::string& name, std::string_view content_type,
                      util::Expected<commands::Bytes, std::string> body, commands::Resolver resolve) {
  if (PreparedPage* prepared = find_prepared_page(view)) {
    auto held = std::make_shared<HeldCommand>(HeldCommand{name, std::string(content_type), std::move(body), std::move(resolve)});
    prepared->held_commands.push_back([view, held](bool window_built) {
      if (!window_built) return held->resolve(commands::CommandReply::failure("The window was not opened"));
      run_page_command(view, held->name, held->content_type, std::move(held->body), std::move(held->resolve));
    });
    return;
  }
  const std::string label = label_of(view);
  if (!shell().options.access.allows(name, label, from_own_pages(view)))
    return resolve(commands::CommandReply::failure(app::refusal_text(name)));
  if (!body) return resolve(commands::CommandReply::failure(std::move(body.error())));
  logging::mark_stage("main: request taken", body->size());
  if (app::is_platform_operation(name)) {
    auto payload = commands::decode_request(content_type, std::move(*body));
    if (!payload) return resolve(commands::CommandReply::failure(std::move(payload.error())));
    static const commands::Json kNoArguments = commands::Json::object();
    const auto* args = std::get_if<commands::Json>(&*payload);
    // Both sides are lvalues, so the arguments (perhaps many megabytes) are not copied.
    if (!run_platform_operation(name, args ? *args : kNoArguments, label, resolve))
      resolve(commands::CommandReply::failure(app::refusal_text(name)));
    return;
  }
  // Decoded by the dispatcher: a command task does that on the runtime, so
  // a large body does not hold up this thread's windows.
  commands::CommandRequest command{name, commands::EncodedBody{std::string(content_type), std::move(*body)}, label};
  if (!shell().options.dispatch(command, resolve))
    resolve(commands::CommandReply::failure(commands::unknown_command_text(name)));
}

void handle_ipc_request(WebKitURISchemeRequest* request) {
  const std::string name =
      percent_decode(std::string_view(webkit_uri_scheme_request_get_path(request)).substr(kIpcPrefix.size()));
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::string_view(method) != "POST") {
    answer(request, commands::CommandReply::failure("Page commands are sent with POST"));
    return;
  }
  run_page_command(webkit_uri_scheme_request_get_web_view(request), name, content_type_of(request), read_body(request), resolver_for(request));
}

bool is_ipc_path(std::string_view path) { return path.substr(0, kIpcPrefix.size()) == kIpcPrefix; }

}  // namespace platform
