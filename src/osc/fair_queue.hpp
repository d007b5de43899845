#pragma once
// The packets a show's server holds for the show, queued by sender and
// handed over one sender after another, so that one sender flooding the
// show cannot keep the others' packets out or waiting behind its own: when
// the queue is full, the sender holding the most packets loses its newest
// one to make room for another's (or the new one, when it is its own). Each
// sender's packets keep their order. Not thread-safe: the server locks it.
#include <cstddef>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

#include "osc/osc_packet.hpp"
#include "osc/osc_server.hpp"

namespace osc {

class FairPacketQueue {
 public:
  // Senders beyond this many share one queue of their own.
  static constexpr std::size_t kMostSenders = 256;

  FairPacketQueue(std::size_t most_packets, std::size_t most_bytes)
      : most_packets_(most_packets), most_bytes_(most_bytes) {}

  // Whether the packet was queued, and how many were dropped for it (the
  // packet itself when not queued).
  struct Pushed {
    bool queued = true;
    std::size_t dropped = 0;
  };
  // `bytes`: the size of the datagram it came in.
  Pushed push(InboundPacket packet, std::size_t bytes);
  // Up to `most` packets, taking one from each sender in turn.
  std::vector<InboundPacket> take(std::size_t most);
  void clear();
  std::size_t size() const { return packets_; }

 private:
  struct Waiting {
    InboundPacket packet;
    std::size_t bytes = 0;
  };
  struct Sender {
    std::deque<Waiting> waiting;
    std::size_t bytes = 0;
    bool in_turn = false;
  };
  struct EndpointHash {
    std::size_t operator()(const Endpoint& endpoint) const;
  };

  Sender& sender_for(const Endpoint& endpoint);
  Sender* busiest();
  bool full(std::size_t adding) const { return packets_ + 1 > most_packets_ || bytes_ + adding > most_bytes_; }
  void drop_newest(Sender& sender);

  std::size_t most_packets_;
  std::size_t most_bytes_;
  std::size_t packets_ = 0;
  std::size_t bytes_ = 0;
  std::unordered_map<Endpoint, Sender, EndpointHash> senders_;
  Sender others_;                  // every sender past kMostSenders
  std::deque<Sender*> turn_;       // senders with packets, whose turn comes next first
};

}  // namespace osc
