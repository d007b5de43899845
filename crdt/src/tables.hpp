#pragma once
// Interning tables of a document: peer ids and map keys (and root names) get
// small slots that operations refer to.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crdt/types.hpp"

namespace crdt::detail {

class PeerTable {
 public:
  std::uint32_t intern(PeerId peer) {
    auto [it, inserted] = index_.try_emplace(peer, static_cast<std::uint32_t>(peers_.size()));
    if (inserted) peers_.push_back(peer);
    return it->second;
  }
  // kNone-free lookup: returns false when the peer was never seen.
  bool find(PeerId peer, std::uint32_t& slot) const {
    auto it = index_.find(peer);
    if (it == index_.end()) return false;
    slot = it->second;
    return true;
  }
  PeerId id(std::uint32_t slot) const { return peers_[slot]; }
  std::size_t size() const { return peers_.size(); }

 private:
  std::vector<PeerId> peers_;
  std::unordered_map<PeerId, std::uint32_t> index_;
};

class KeyTable {
 public:
  std::uint32_t intern(std::string_view key) {
    auto it = index_.find(std::string(key));
    if (it != index_.end()) return it->second;
    auto slot = static_cast<std::uint32_t>(keys_.size());
    keys_.emplace_back(key);
    index_.emplace(keys_.back(), slot);
    return slot;
  }
  bool find(std::string_view key, std::uint32_t& slot) const {
    auto it = index_.find(std::string(key));
    if (it == index_.end()) return false;
    slot = it->second;
    return true;
  }
  const std::string& text(std::uint32_t slot) const { return keys_[slot]; }
  std::size_t size() const { return keys_.size(); }

 private:
  std::vector<std::string> keys_;
  std::unordered_map<std::string, std::uint32_t> index_;
};

}  // namespace crdt::detail
