/*
 * Turns the byte messages of a connection into whole requests, and cuts answers and events into
 * messages ready to send. Incoming messages go through `take`, which holds its state between
 * calls: one message opens a request and later ones extend its body until the declared length is
 * reached. Outgoing replies and event payloads meet in `frame_message`, which builds the header
 * and lists spans over the body instead of copying it. Those spans stay valid because the returned
 * `FramedAnswer` owns or shares the memory they point into.
 */
#include "platform/socket_frames.hpp"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>

#include "logging/stage_marks.hpp"

namespace platform {
namespace {

using commands::Json;

// Each byte is widened before its shift, so the top byte cannot overflow a signed int. Bytes 10 01
// 00 00 (hex) give 0x110, or 272.
uint32_t read_u32_le(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// False for a missing field or one of the wrong kind, with `out` left as it was. For numbers, 7
// passes, while -7, 7.0 and "7" are refused.
template <typename T>
bool read_field(const Json& header, const char* key, T& out) {
  auto found = header.find(key);
  if (found == header.end()) return false;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!found->is_string()) return false;
  } else if (!found->is_number_unsigned()) {
    return false;
  }
  out = found->get<T>();
  return true;
}

}  // namespace

// Rounds the start up and the end down to 2 MiB, so that only whole huge pages inside the buffer
// are advised. A buffer at 3 MiB with a capacity of 6 MiB gets the range from 4 to 8 MiB; one with
// no whole page inside is left alone. It goes by capacity, so reserve first and fill afterwards.
void prefer_huge_pages(commands::Bytes& buffer) {
  constexpr uintptr_t kHuge = 2 << 20;
  const auto begin = (reinterpret_cast<uintptr_t>(buffer.data()) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<uintptr_t>(buffer.data()) + buffer.capacity()) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

RequestAssembler::Step RequestAssembler::take(std::span<const uint8_t> message) {
  return collecting_ ? append(message) : start(message);
}

RequestAssembler::Step RequestAssembler::start(std::span<const uint8_t> message) {
  if (message.size() < 4) return Step::Violation;
  const uint32_t header_length = read_u32_le(message.data());
  // The size test above keeps `size() - 4` from wrapping below zero.
  if (header_length > kMaxSocketHeader || header_length > message.size() - 4) return Step::Violation;
  const std::string_view text(reinterpret_cast<const char*>(message.data() + 4), header_length);
  if (commands::json_text_too_deep(text, 2)) return Step::Violation;
  // With exceptions off, bad JSON yields a discarded value, which is no object and so ends as a
  // violation below.
  const Json header = Json::parse(text, nullptr, false);
  if (header.is_object() && header.size() == 1 && header.contains("carried")) {
    // A report comes alone in its message, and its count never goes back.
    uint64_t carried = 0;
    if (!read_field(header, "carried", carried) || carried < carried_ || message.size() != 4 + header_length)
      return Step::Violation;
    carried_ = carried;
    return Step::Carried;
  }
  // Starts from a clean request, since `finished()` has moved the last one out and an old `assist`
  // must not carry over.
  request_ = SocketRequest{};
  uint64_t length = 0;
  if (!header.is_object() || !read_field(header, "id", request_.call) ||
      !read_field(header, "command", request_.command) || !read_field(header, "type", request_.content_type) ||
      !read_field(header, "length", length))
    return Step::Violation;
  if (auto assist = header.find("assist"); assist != header.end()) {
    if (!assist->is_string()) return Step::Violation;
    request_.assist = assist->get<std::string>();
  }
  logging::mark_stage("socket: request begins", length);
  // A body over the limit is still counted down to its end but not stored, so the request
  // completes normally and the connection stays in step for the next one.
  request_.too_large = length > kMaxRequestBody;
  if (!request_.too_large) {
    request_.body.reserve(size_t(length));
    prefer_huge_pages(request_.body);
  }
  collecting_ = true;
  remaining_ = length;
  // The rest of this message is the first part of the body. With a length of 0 and nothing left
  // over, the request completes at once.
  return append(message.subspan(4 + header_length));
}

RequestAssembler::Step RequestAssembler::append(std::span<const uint8_t> bytes) {
  // A message may not run on into the next request: each request begins in a message of its own.
  // This also keeps `remaining_` from wrapping and the body within its reservation.
  if (bytes.size() > remaining_) return Step::Violation;
  if (!request_.too_large) request_.body.insert(request_.body.end(), bytes.begin(), bytes.end());
  remaining_ -= bytes.size();
  if (remaining_ > 0) return Step::NeedMore;
  collecting_ = false;
  return Step::Complete;
}

SocketRequest RequestAssembler::finished() { return std::move(request_); }

uint64_t body_length(const commands::EncodedReply& reply) {
  uint64_t length = 0;
  for (const auto& chunk : reply.chunks) length += chunk.size();
  return length;
}

namespace {

// The header's own fields first, then the body's type and length; the body
// is `pieces`, which point into `framed`'s reply or what it lends.
std::shared_ptr<const FramedAnswer> frame_message(nlohmann::ordered_json header, std::shared_ptr<FramedAnswer> framed,
                                                  const std::vector<std::span<const uint8_t>>& pieces,
                                                  uint64_t assisted) {
  uint64_t length = 0;
  for (const auto& piece : pieces) length += piece.size();
  framed->length = length;
  assisted = std::min(assisted, length);
  header["type"] = framed->reply.content_type;
  header["length"] = length;
  if (assisted > 0) header["assisted"] = assisted;
  const std::string text = header.dump();
  const auto header_length = uint32_t(text.size());
  framed->head = {uint8_t(header_length), uint8_t(header_length >> 8), uint8_t(header_length >> 16),
                  uint8_t(header_length >> 24)};
  framed->head.insert(framed->head.end(), text.begin(), text.end());

  // From here on `head` must not change, as this span points into it.
  framed->messages.push_back({std::span<const uint8_t>(framed->head)});
  auto* messages = &framed->messages;
  size_t room = kMaxSocketMessage - framed->head.size();
  // With a body of 5 MiB and 2 MiB assisted, the first 3 MiB go in `messages`, after the header,
  // and the last 2 MiB in `assist_messages`.
  uint64_t to_switch = length - assisted;  // bytes before the assisting connection's share
  for (const auto& chunk : pieces) {
    for (size_t at = 0; at < chunk.size();) {
      if (to_switch == 0 && messages == &framed->messages) {
        messages = &framed->assist_messages;
        // No room left forces a new message, the first of the assisting list.
        room = 0;
      }
      // A message is opened only when there are bytes to put in it, so a body ending exactly on a
      // boundary leaves no empty one behind.
      if (room == 0) {
        messages->emplace_back();
        room = kMaxSocketMessage;
      }
      size_t piece = std::min(room, chunk.size() - at);
      if (messages == &framed->messages) piece = size_t(std::min<uint64_t>(piece, to_switch));
      messages->back().emplace_back(chunk.data() + at, piece);
      at += piece;
      room -= piece;
      if (messages == &framed->messages) to_switch -= piece;
    }
  }
  return framed;
}

std::vector<std::span<const uint8_t>> pieces_of(const commands::EncodedReply& reply) {
  std::vector<std::span<const uint8_t>> pieces;
  for (const auto& chunk : reply.chunks) pieces.emplace_back(chunk);
  return pieces;
}

}  // namespace

std::shared_ptr<const FramedAnswer> frame_answer(uint64_t call, commands::EncodedReply reply, uint64_t assisted) {
  auto framed = std::make_shared<FramedAnswer>();
  framed->reply = std::move(reply);
  // Read before the call below, whose arguments may be evaluated in any order, with `framed`
  // already moved from.
  const int status = framed->reply.status;
  const auto pieces = pieces_of(framed->reply);
  return frame_message({{"id", call}, {"status", status}}, std::move(framed), pieces, assisted);
}

std::shared_ptr<const FramedAnswer> frame_event(const std::string& name, const std::vector<uint32_t>& handler_ids,
                                                std::shared_ptr<const nlohmann::ordered_json> payload, bool counted) {
  auto framed = std::make_shared<FramedAnswer>();
  nlohmann::ordered_json header{{"event", name}, {"handlers", handler_ids}};
  if (counted) header["counted"] = true;
  if (!commands::has_binary(*payload)) {
    framed->reply = commands::encode_reply(commands::CommandReply::json(*payload));
    const auto pieces = pieces_of(framed->reply);
    return frame_message(header, std::move(framed), pieces, 0);
  }
  auto lent = commands::encode_mixed_lent(*payload);
  // The pieces refer to bytes in `owned` or in the payload, so both are stored in `framed` to live
  // as long as the messages do.
  framed->reply = {200, std::string(commands::kMixedType), std::move(lent.owned)};
  framed->lent = std::move(payload);
  return frame_message(header, std::move(framed), lent.pieces, 0);
}

}  // namespace platform
