#pragma once
// How requests and answers travel over the command socket (docs/bridge.md):
// binary messages of at most 1 MiB; a request or answer starts with a u32 LE
// length N and N bytes of a JSON header, followed by its body, continued in
// as many further messages as it takes. Free of GTK, so that it can be
// tested alone.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bridge_codec.hpp"

namespace platform {

// The largest request body the core accepts, by the scheme or the socket.
inline constexpr uint64_t kMaxRequestBody = uint64_t(1) << 30;
inline constexpr const char* kRequestTooLargeText = "Request body is larger than 1 GiB";

inline constexpr size_t kMaxSocketMessage = size_t(1) << 20;
inline constexpr size_t kMaxSocketHeader = size_t(64) << 10;
// Sent (as text, then a space and the connection's lane token) once a
// connection has shown a known secret.
inline constexpr std::string_view kSocketReady = "ready";
// An answer at least this long is split with the assisting connection a
// request names: per connection, WebKit hands messages to the page at well
// under the rate two connections reach together.
inline constexpr uint64_t kAssistMinimum = uint64_t(4) << 20;

// Asks for huge pages for a large buffer before it is first touched: page
// faults on fresh memory cost more than the copy itself.
void prefer_huge_pages(commands::Bytes& buffer);

struct SocketRequest {
  uint64_t call = 0;
  std::string command;
  std::string content_type;
  commands::Bytes body;
  bool too_large = false;  // the body was over the limit and not kept
  std::string assist;      // the lane token of a connection to carry part of the answer
};

// Collects requests, one after another, from a connection's messages.
// Between requests a page may also send a report of how many counted events
// (`frame_event`) it has carried out on the connection: a message holding
// only a header {"carried": n}.
class RequestAssembler {
 public:
  enum class Step { NeedMore, Complete, Carried, Violation };

  // A violation (a malformed header, more bytes than declared) ends the
  // connection; after Complete, `finished()` hands over the request, after
  // Carried, `carried()` is the count the page reported.
  Step take(std::span<const uint8_t> message);
  SocketRequest finished();
  uint64_t carried() const { return carried_; }

 private:
  Step start(std::span<const uint8_t> message);
  Step append(std::span<const uint8_t> bytes);

  bool collecting_ = false;
  uint64_t remaining_ = 0;
  SocketRequest request_;
  uint64_t carried_ = 0;
};

// An answer cut into messages: each message is a list of pieces pointing
// into `head`, the reply's own chunks and what `lent` keeps alive (an
// event's payload, shared with the other pages that hear it), so nothing
// large is copied. The last `assisted` bytes of the body go in
// `assist_messages`, for the assisting connection, and the header says how
// many they are.
struct FramedAnswer {
  commands::EncodedReply reply;
  std::shared_ptr<const void> lent;
  uint64_t length = 0;  // of the body
  commands::Bytes head;
  std::vector<std::vector<std::span<const uint8_t>>> messages;
  std::vector<std::vector<std::span<const uint8_t>>> assist_messages;
};

uint64_t body_length(const commands::EncodedReply& reply);
std::shared_ptr<const FramedAnswer> frame_answer(uint64_t call, commands::EncodedReply reply, uint64_t assisted = 0);
// An event for the page, in the answers' layout with the header {"event":
// name, "handlers": ids, "type", "length"}: the payload is the body, in the
// JSON or the mixed form, so that byte fields arrive as bytes, sent from the
// payload's own byte values. A `counted` one also has "counted": true in its
// header: the page reports when it has carried it out.
std::shared_ptr<const FramedAnswer> frame_event(const std::string& name, const std::vector<uint32_t>& handler_ids,
                                                std::shared_ptr<const nlohmann::ordered_json> payload,
                                                bool counted = false);

}  // namespace platform
