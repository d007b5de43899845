// Serves the pages carried inside the executable under orvelle://app/, and
// routes page commands (orvelle://app/__ipc/<name>) to the bridge.
#include <string_view>

#include "platform/shell.hpp"

namespace platform {
namespace {

// Ends the request as a failed load rather than a response with a 404 status. WebKit copies the
// error, so it is still freed here.
void finish_not_found(WebKitURISchemeRequest* request, const char* path) {
  GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No page at %s", path);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void serve_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string_view path_view = path ? path : "";
  // Bridge commands go first and never reach the asset lookup; from here the bridge is responsible
  // for finishing the request.
  if (is_ipc_path(path_view)) {
    handle_ipc_request(request);
    return;
  }
  // Only the blank test page is answered here; for other paths the call returns false and the
  // lookup below goes on.
  if (shell().automation && serve_automation_page(request, path_view)) return;
  // A null path was turned into an empty one above, so it opens the welcome page just as "/" does.
  if (path_view.empty() || path_view == "/") path_view = "/pages/welcome/index.html";
  auto asset = shell().options.find_asset(path_view);
  if (!asset) {
    finish_not_found(request, path);
    return;
  }
  // Static bytes inside the executable: no copy, nothing to free.
  GBytes* bytes = g_bytes_new_static(asset->bytes.data(), asset->bytes.size());
  // The temporary string lives until the call returns, long enough for the content type to be
  // read.
  finish_request(request, 200, std::string(asset->mime_type).c_str(), bytes);
  g_bytes_unref(bytes);
}

}  // namespace

// The caller keeps its own reference to `body` and releases it afterwards; `length` is the
// stream's size in bytes.
void finish_request(WebKitURISchemeRequest* request, int status, const char* mime, GInputStream* body,
                    gint64 length) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, mime);
  // Response.headers stays empty unless the type is also set as a header,
  // and streaming WebAssembly compilation needs it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mime);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // The response takes ownership of the headers, so they are not unreferenced here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// The stream holds its own reference to the bytes, so the caller may drop its one on return.
void finish_request(WebKitURISchemeRequest* request, int status, const char* mime, GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  finish_request(request, status, mime, stream, g_bytes_get_size(body));
  g_object_unref(stream);
}

void register_app_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, kScheme, serve_scheme_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Pages of the scheme then count as secure contexts, which some web features require.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace platform
