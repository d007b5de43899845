#pragma once
// Signatures in the minisign format: the public key and the detached
// signature file, and the check of a package against both. Only prehashed
// signatures are accepted: Ed25519 over the package's BLAKE2b-512 hash, and
// a second Ed25519 signature over that signature and the trusted comment.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "util/expected.hpp"

namespace updates {

using KeyId = std::array<uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<uint8_t, 32> key{};
};

struct MinisignSignature {
  KeyId key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;  // without the "trusted comment: " prefix
  std::array<uint8_t, 64> global_signature{};
};

using Blake2bHash = std::array<uint8_t, 64>;

// The text of a public-key file (two lines), or its base64 as the
// configuration keeps it. The error says what is wrong with it.
util::Expected<MinisignPublicKey, std::string> parse_public_key(std::string_view text);
// The text of a signature file (four lines), or its base64 as the feed sends it.
util::Expected<MinisignSignature, std::string> parse_signature(std::string_view text);

// Checks the signature of the package whose BLAKE2b-512 hash is given and
// returns the verified trusted comment.
util::Expected<std::string, std::string> verify_prehashed(const MinisignPublicKey& key,
                                                         const MinisignSignature& signature,
                                                         const Blake2bHash& package_hash);

// Whether a verified trusted comment names `version`: one of its fields,
// separated by tabs or spaces, is exactly "version:" followed by it.
bool trusted_comment_names_version(std::string_view comment, std::string_view version);

// Incremental BLAKE2b-512 of a package as its bytes arrive.
class PackageHasher {
 public:
  PackageHasher();
  ~PackageHasher();
  PackageHasher(PackageHasher&&) noexcept;
  PackageHasher& operator=(PackageHasher&&) noexcept;
  void update(std::span<const uint8_t> bytes);
  Blake2bHash finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace updates
