// Any packet on the multicast DNS port: reading fails cleanly, and whatever
// reads back is written again and reads back the same.
#include <cstdint>
#include <cstdlib>

#include "crdt_backend/mdns/dns_message.hpp"

using namespace crdt_backend::mdns;

namespace {

bool same_records(const std::vector<Record>& a, const std::vector<Record>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i].same_data(b[i]) || a[i].ttl != b[i].ttl || a[i].klass != b[i].klass) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto message = decode(std::span(data, size));
  if (!message) return 0;
  for (const auto* section : {&message->answers, &message->authorities, &message->additionals}) {
    for (const auto& record : *section) {
      (void)record.a(), (void)record.ptr(), (void)record.srv(), (void)record.txt();
    }
  }
  // Labels longer than 63 bytes cannot come from a packet, so a rewrite is exact.
  auto again = decode(encode(*message));
  if (!again || again->questions.size() != message->questions.size() ||
      !same_records(again->answers, message->answers) || !same_records(again->authorities, message->authorities) ||
      !same_records(again->additionals, message->additionals)) {
    std::abort();
  }
  return 0;
}
