/*
 * Queues inbound packets per sender endpoint and hands them out in rotation. push files a packet
 * under its sender and makes room when the packet or byte limit is reached; take works through
 * turn_, which points at the senders with packets waiting. Those pointers stay valid because an
 * unordered_map does not move its elements, and because push and take erase an entry only while it
 * is outside turn_. The totals change in step with the queues.
 */
#include "osc/fair_queue.hpp"

namespace osc {

std::size_t FairPacketQueue::EndpointHash::operator()(const Endpoint& endpoint) const {
  const auto address = endpoint.address();
  std::size_t hash = endpoint.port();
  // The shift puts the address above the 16-bit port, so the two do not overlap in the low bits.
  if (address.is_v4()) return hash ^ (std::hash<std::uint32_t>{}(address.to_v4().to_uint()) << 16);
  for (const auto byte : address.to_v6().to_bytes()) hash = hash * 131 + byte;
  return hash;
}

FairPacketQueue::Sender& FairPacketQueue::sender_for(const Endpoint& endpoint) {
  if (auto found = senders_.find(endpoint); found != senders_.end()) return found->second;
  if (senders_.size() >= kMostSenders) return others_;
  return senders_[endpoint];
}

FairPacketQueue::Sender* FairPacketQueue::busiest() {
  Sender* most = nullptr;
  for (Sender* sender : turn_) {
    if (!most || sender->waiting.size() > most->waiting.size()) most = sender;
  }
  return most;
}

void FairPacketQueue::drop_newest(Sender& sender) {
  packets_ -= 1;
  bytes_ -= sender.waiting.back().bytes;
  sender.bytes -= sender.waiting.back().bytes;
  sender.waiting.pop_back();
}

FairPacketQueue::Pushed FairPacketQueue::push(InboundPacket packet, std::size_t bytes) {
  Sender& sender = sender_for(packet.sender);
  Pushed pushed;
  // Say the busiest sender holds 5 packets and this one 3: 5 > 3 + 1, so one is dropped and 4
  // remain. If the queue is still full, 4 <= 3 + 1 and the new packet is refused, with dropped at
  // 2.
  while (full(bytes)) {
    Sender* most = busiest();
    // Its own newest packet goes when the sender holds the most already.
    if (!most || most == &sender || most->waiting.size() <= sender.waiting.size() + 1) {
      // sender_for may have just made this entry; with nothing waiting it must not stay and use up
      // a place.
      if (sender.waiting.empty() && &sender != &others_) senders_.erase(packet.sender);
      return {false, pushed.dropped + 1};
    }
    drop_newest(*most);
    ++pushed.dropped;
  }
  sender.waiting.push_back({std::move(packet), bytes});
  sender.bytes += bytes;
  packets_ += 1;
  bytes_ += bytes;
  if (!sender.in_turn) {
    sender.in_turn = true;
    turn_.push_back(&sender);
  }
  return pushed;
}

std::vector<InboundPacket> FairPacketQueue::take(std::size_t most) {
  std::vector<InboundPacket> batch;
  while (batch.size() < most && !turn_.empty()) {
    Sender* sender = turn_.front();
    turn_.pop_front();
    if (sender->waiting.empty()) {
      sender->in_turn = false;
      continue;
    }
    Waiting& next = sender->waiting.front();
    packets_ -= 1;
    bytes_ -= next.bytes;
    sender->bytes -= next.bytes;
    batch.push_back(std::move(next.packet));
    sender->waiting.pop_front();
    if (!sender->waiting.empty()) {
      turn_.push_back(sender);
      continue;
    }
    sender->in_turn = false;
    // A sender with nothing waiting is forgotten, so that the table holds
    // only those with packets queued.
    if (sender != &others_) senders_.erase(batch.back().sender);
  }
  return batch;
}

void FairPacketQueue::clear() {
  senders_.clear();
  others_ = Sender{};
  turn_.clear();
  packets_ = 0;
  bytes_ = 0;
}

}  // namespace osc
