#pragma once
// Which webview holds which command-socket secret. Secrets are compared in
// constant time and never logged; a peer is known by an id that is never
// reused, so a connection can never come to speak for a later webview.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <webkit2/webkit2.h>

namespace platform {

class SocketPeers {
 public:
  static constexpr size_t kSecretBytes = 32;

  struct Admission {
    uint64_t id = 0;
    std::string secret_hex;
  };

  // A fresh random secret for `view`, the window `label`'s (main thread);
  // none when libsodium cannot start.
  std::optional<Admission> admit(WebKitWebView* view, const std::string& label);
  // The id of the peer that `view` was admitted as, now forgotten (main thread).
  std::optional<uint64_t> forget(WebKitWebView* view);
  // The peer holding `secret_hex` (any thread).
  std::optional<uint64_t> peer_with(std::string_view secret_hex) const;
  // The webview of a peer still known (main thread).
  WebKitWebView* view_of(uint64_t id) const;
  // The peer of the window labelled `label`, if it still is one (any thread).
  std::optional<uint64_t> peer_labelled(const std::string& label) const;
  // The label of a peer still known, else empty (any thread).
  std::string label_of(uint64_t id) const;

 private:
  struct Peer {
    uint64_t id;
    std::array<unsigned char, kSecretBytes> secret;
    WebKitWebView* view;
    std::string label;
  };
  mutable std::mutex mutex_;
  std::vector<Peer> peers_;
  uint64_t next_id_ = 1;
};

}  // namespace platform
