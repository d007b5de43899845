/*
 * Keeps the list of admitted webviews, each with a random secret, a label and an id. `admit` adds
 * an entry and `forget` removes it; in between, a connection's secret is turned into an id by
 * `peer_with`, and the id into a view or label by the lookups. One mutex guards the list, as the
 * lookups may come from different threads.
 */
#include "platform/socket_peers.hpp"

#include <sodium.h>

namespace platform {

std::optional<SocketPeers::Admission> SocketPeers::admit(WebKitWebView* view, const std::string& label) {
  if (sodium_init() < 0) return std::nullopt;
  Peer peer{0, {}, view, label};
  randombytes_buf(peer.secret.data(), peer.secret.size());
  // One character more than the 64 digits, because libsodium also writes a terminating zero, which
  // is dropped below.
  std::string hex(kSecretBytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), peer.secret.data(), peer.secret.size());
  hex.pop_back();
  std::lock_guard lock(mutex_);
  peer.id = next_id_++;
  peers_.push_back(peer);
  return Admission{peer.id, std::move(hex)};
}

std::optional<uint64_t> SocketPeers::forget(WebKitWebView* view) {
  std::lock_guard lock(mutex_);
  for (auto it = peers_.begin(); it != peers_.end(); ++it) {
    if (it->view != view) continue;
    const uint64_t id = it->id;
    sodium_memzero(it->secret.data(), it->secret.size());
    peers_.erase(it);
    return id;
  }
  return std::nullopt;
}

std::optional<uint64_t> SocketPeers::peer_with(std::string_view secret_hex) const {
  std::array<unsigned char, kSecretBytes> secret{};
  size_t length = 0;
  // Exactly 64 hex digits are accepted; malformed input is turned away before the lock is taken.
  if (secret_hex.size() != kSecretBytes * 2 ||
      sodium_hex2bin(secret.data(), secret.size(), secret_hex.data(), secret_hex.size(), nullptr, &length, nullptr) !=
          0 ||
      length != kSecretBytes)
    return std::nullopt;
  std::optional<uint64_t> found;
  std::lock_guard lock(mutex_);
  // Every peer is compared, so the time taken does not depend on which one matches.
  for (const Peer& peer : peers_)
    if (sodium_memcmp(peer.secret.data(), secret.data(), kSecretBytes) == 0) found = peer.id;
  sodium_memzero(secret.data(), secret.size());
  return found;
}

// The lock is released before the caller uses the pointer. Staying on the main thread, where
// `forget` also runs, keeps the entry from being removed in between.
WebKitWebView* SocketPeers::view_of(uint64_t id) const {
  std::lock_guard lock(mutex_);
  for (const Peer& peer : peers_)
    if (peer.id == id) return peer.view;
  return nullptr;
}

std::string SocketPeers::label_of(uint64_t id) const {
  std::lock_guard lock(mutex_);
  for (const Peer& peer : peers_)
    if (peer.id == id) return peer.label;
  return {};
}

// Entries stay in order of admission, so with ids 1 and 4 both under one label, the search from
// the back gives 4.
std::optional<uint64_t> SocketPeers::peer_labelled(const std::string& label) const {
  std::lock_guard lock(mutex_);
  // The newest admission: a window built again under a label it had
  // before has a webview (and secret) of its own.
  for (auto it = peers_.rbegin(); it != peers_.rend(); ++it)
    if (it->label == label) return it->id;
  return std::nullopt;
}

}  // namespace platform
