#include "osc/osc_packet.hpp"

namespace osc {

std::vector<Message> flatten(Packet packet) {
  std::vector<Message> out;
  // Depth-first in order, without recursion: a stack of packets still to
  // visit, pushed in reverse so that the first element comes off first.
  std::vector<Packet> pending;
  pending.push_back(std::move(packet));
  while (!pending.empty()) {
    Packet next = std::move(pending.back());
    pending.pop_back();
    if (auto* message = std::get_if<Message>(&next.content)) {
      out.push_back(std::move(*message));
      continue;
    }
    auto& elements = std::get<Bundle>(next.content).elements;
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) pending.push_back(std::move(*it));
  }
  return out;
}

}  // namespace osc
