#include "platform/socket_frames.hpp"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>

namespace platform {
namespace {

using commands::Json;

uint32_t read_u32_le(const uint8_t* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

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
  if (header_length > kMaxSocketHeader || header_length > message.size() - 4) return Step::Violation;
  const std::string_view text(reinterpret_cast<const char*>(message.data() + 4), header_length);
  if (commands::json_text_too_deep(text, 2)) return Step::Violation;
  const Json header = Json::parse(text, nullptr, false);
  request_ = SocketRequest{};
  uint64_t length = 0;
  if (!header.is_object() || !read_field(header, "id", request_.call) ||
      !read_field(header, "command", request_.command) || !read_field(header, "type", request_.content_type) ||
      !read_field(header, "length", length))
    return Step::Violation;
  request_.too_large = length > kMaxRequestBody;
  if (!request_.too_large) {
    request_.body.reserve(size_t(length));
    prefer_huge_pages(request_.body);
  }
  collecting_ = true;
  remaining_ = length;
  return append(message.subspan(4 + header_length));
}

RequestAssembler::Step RequestAssembler::append(std::span<const uint8_t> bytes) {
  if (bytes.size() > remaining_) return Step::Violation;
  if (!request_.too_large) request_.body.insert(request_.body.end(), bytes.begin(), bytes.end());
  remaining_ -= bytes.size();
  if (remaining_ > 0) return Step::NeedMore;
  collecting_ = false;
  return Step::Complete;
}

SocketRequest RequestAssembler::finished() { return std::move(request_); }

std::shared_ptr<const FramedAnswer> frame_answer(uint64_t call, commands::EncodedReply reply) {
  auto framed = std::make_shared<FramedAnswer>();
  framed->reply = std::move(reply);
  uint64_t length = 0;
  for (const auto& chunk : framed->reply.chunks) length += chunk.size();
  const std::string header = nlohmann::ordered_json{{"id", call},
                                                    {"status", framed->reply.status},
                                                    {"type", framed->reply.content_type},
                                                    {"length", length}}
                                 .dump();
  const auto header_length = uint32_t(header.size());
  framed->head = {uint8_t(header_length), uint8_t(header_length >> 8), uint8_t(header_length >> 16),
                  uint8_t(header_length >> 24)};
  framed->head.insert(framed->head.end(), header.begin(), header.end());

  framed->messages.push_back({std::span<const uint8_t>(framed->head)});
  size_t room = kMaxSocketMessage - framed->head.size();
  for (const auto& chunk : framed->reply.chunks) {
    for (size_t at = 0; at < chunk.size();) {
      if (room == 0) {
        framed->messages.emplace_back();
        room = kMaxSocketMessage;
      }
      const size_t piece = std::min(room, chunk.size() - at);
      framed->messages.back().emplace_back(chunk.data() + at, piece);
      at += piece;
      room -= piece;
    }
  }
  return framed;
}

}  // namespace platform
