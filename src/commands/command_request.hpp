#pragma once
// What the bridge hands the dispatcher for one page request, and how the
// dispatcher answers. The calling window's label is filled in by the native
// side from the webview that sent the request, never taken from the page.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace commands {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<uint8_t>;

// A request body as it came, by its content type, not decoded yet: the bridge
// leaves the decoding of what a command task reads to that task, off the
// thread that received the request (a whole show's JSON takes tens of
// milliseconds to parse).
struct EncodedBody {
  std::string content_type;
  Bytes body;
};

// A request's payload: a JSON object of camelCase arguments, raw bytes, or
// a body the dispatcher decodes into one of those before it reads arguments.
using CommandPayload = std::variant<Json, Bytes, EncodedBody>;

struct CommandRequest {
  std::string name;
  CommandPayload payload;
  std::string window_label;
};

// A successful answer is JSON or raw bytes; a failure is one text.
struct CommandReply {
  std::variant<Json, Bytes> value;
  bool failed = false;
  std::string error;

  static CommandReply json(Json v) { return {std::move(v), false, {}}; }
  static CommandReply bytes(Bytes b) { return {std::move(b), false, {}}; }
  static CommandReply failure(std::string text) { return {Json(nullptr), true, std::move(text)}; }
};

// Called exactly once per request, from any thread.
using Resolver = std::function<void(CommandReply)>;

}  // namespace commands
