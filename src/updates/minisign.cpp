/*
 * Reads minisign public keys and signatures and checks a package's hash against them with
 * libsodium. A caller feeds the package through PackageHasher in pieces, then gives the finished
 * hash to verify_prehashed with the parsed key and signature. The trusted comment is returned only
 * once both signatures hold, and trusted_comment_names_version can then look for a version in it.
 * Failures come back as readable texts.
 */
#include "updates/minisign.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include <sodium.h>

#include "util/base64.hpp"

namespace updates {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// The algorithm tags: "Ed" on keys; "ED" on prehashed signatures.
constexpr std::array<uint8_t, 2> kKeyAlgorithm{'E', 'd'};
// The same two bytes as on a key, but on a signature they mean that the file itself was signed and
// not its hash.
constexpr std::array<uint8_t, 2> kLegacySignatureAlgorithm{'E', 'd'};
constexpr std::array<uint8_t, 2> kPrehashedAlgorithm{'E', 'D'};

bool sodium_ready() {
  // sodium_init gives 0 the first time and 1 when it was already done; only a negative value is a
  // failure.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The views point into the given text, so the parsers keep the decoded file in a local string
// while they use them. Both line endings work, and a final newline adds no empty line: "a\r\nb\n"
// gives "a" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The configuration and the feed keep the files as base64 of their text.
std::string file_text(std::string_view text) {
  // Text that already starts like a minisign file is taken as it is. Text that is not base64 is
  // also handed on unchanged, and the parser's own prefix check then rejects it.
  if (text.substr(0, kUntrustedPrefix.size()) == kUntrustedPrefix) return std::string(text);
  auto decoded = util::base64_decode(text);
  if (!decoded) return std::string(text);
  return std::string(decoded->begin(), decoded->end());
}

util::Expected<std::vector<uint8_t>, std::string> decode_line(std::string_view line, size_t size,
                                                              std::string_view what) {
  auto bytes = util::base64_decode(line);
  if (!bytes) return util::unexpected("the " + std::string(what) + " is not valid base64: " + bytes.error());
  // The exact length is what lets copy_into use fixed offsets without checks of its own.
  if (bytes->size() != size) return util::unexpected("the " + std::string(what) + " has the wrong length");
  return std::move(*bytes);
}

// Needs offset + N bytes in the vector and does not test for them; decode_line has settled the
// size beforehand.
template <size_t N>
void copy_into(std::array<uint8_t, N>& out, const std::vector<uint8_t>& bytes, size_t offset) {
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
}

std::string key_id_text(const KeyId& id) {
  // minisign shows key ids as the little-endian number in hexadecimal.
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  // The test comes before the decrement, so the unsigned index covers 0 and then stops. The bytes
  // 01 02 03 04 05 06 07 08 are shown as 0807060504030201.
  for (size_t i = id.size(); i-- > 0;) {
    text += digits[id[i] >> 4];
    text += digits[id[i] & 0xF];
  }
  return text;
}

}  // namespace

util::Expected<MinisignPublicKey, std::string> parse_public_key(std::string_view text) {
  const std::string file = file_text(text);
  auto lines = lines_of(file);
  if (lines.size() < 2 || lines[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix)
    return util::unexpected(std::string("the public key is not a minisign public key"));
  // 42 bytes: the two-byte tag, the key id from offset 2 and the 32-byte key from offset 10.
  auto bytes = decode_line(lines[1], 42, "public key");
  if (!bytes) return util::unexpected(std::move(bytes.error()));
  if (!std::equal(kKeyAlgorithm.begin(), kKeyAlgorithm.end(), bytes->begin()))
    return util::unexpected(std::string("the public key is not an Ed25519 key"));
  MinisignPublicKey key;
  copy_into(key.key_id, *bytes, 2);
  copy_into(key.key, *bytes, 10);
  return key;
}

util::Expected<MinisignSignature, std::string> parse_signature(std::string_view text) {
  const std::string file = file_text(text);
  auto lines = lines_of(file);
  if (lines.size() < 4 || lines[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix ||
      lines[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix)
    return util::unexpected(std::string("the signature is not a minisign signature"));
  // 74 bytes: the two-byte tag, the key id from offset 2 and the 64-byte signature from offset 10.
  auto bytes = decode_line(lines[1], 74, "signature");
  if (!bytes) return util::unexpected(std::move(bytes.error()));
  // Tested before the general check so that this known format gets a message saying what to do
  // about it.
  if (std::equal(kLegacySignatureAlgorithm.begin(), kLegacySignatureAlgorithm.end(), bytes->begin()))
    return util::unexpected(std::string("the signature is not prehashed (sign the package with a current minisign)"));
  if (!std::equal(kPrehashedAlgorithm.begin(), kPrehashedAlgorithm.end(), bytes->begin()))
    return util::unexpected(std::string("the signature uses an unknown algorithm"));
  auto global = decode_line(lines[3], 64, "trusted comment's signature");
  if (!global) return util::unexpected(std::move(global.error()));
  MinisignSignature signature;
  copy_into(signature.key_id, *bytes, 2);
  copy_into(signature.signature, *bytes, 10);
  // Stored without its prefix, since the global signature covers only the text after it. A changed
  // blank here would make that check fail.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  copy_into(signature.global_signature, *global, 0);
  return signature;
}

util::Expected<std::string, std::string> verify_prehashed(const MinisignPublicKey& key,
                                                         const MinisignSignature& signature,
                                                         const Blake2bHash& package_hash) {
  if (!sodium_ready()) return util::unexpected(std::string("the signature library could not start"));
  // The id is only a label and proves nothing; comparing it first gives a clearer message than a
  // failed signature would.
  if (signature.key_id != key.key_id) {
    return util::unexpected("the package was signed with another key (key id " + key_id_text(signature.key_id) +
                            ", expected " + key_id_text(key.key_id) + ")");
  }
  // The signed message is the package's hash, not the package, so the file need not be in memory.
  if (crypto_sign_verify_detached(signature.signature.data(), package_hash.data(), package_hash.size(),
                                  key.key.data()) != 0)
    return util::unexpected(std::string("the signature does not match the package"));
  // The second signature covers the 64 signature bytes followed by the comment. That binds the two
  // together: a comment taken from another signature fails here.
  std::vector<uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()) != 0)
    return util::unexpected(std::string("the signature's trusted comment has been altered"));
  return signature.trusted_comment;
}

// Compares whole fields split at blanks or tabs. For version "1.2" the field "version:1.2"
// matches, while "version:1.2.0" is 13 characters instead of 11 and does not. Two separators in a
// row make an empty field, which is passed over.
bool trusted_comment_names_version(std::string_view comment, std::string_view version) {
  constexpr std::string_view kField = "version:";
  while (!comment.empty()) {
    const auto end = comment.find_first_of(" \t");
    const auto field = comment.substr(0, end);
    if (field.size() == kField.size() + version.size() && field.substr(0, kField.size()) == kField &&
        field.substr(kField.size()) == version)
      return true;
    if (end == std::string_view::npos) break;
    comment.remove_prefix(end + 1);
  }
  return false;
}

struct PackageHasher::State {
  crypto_generichash_state blake2b;
};

PackageHasher::PackageHasher() : state_(std::make_unique<State>()) {
  (void)sodium_ready();
  // No key is given, so this is the plain hash. The length set here must equal the one finish asks
  // for.
  crypto_generichash_init(&state_->blake2b, nullptr, 0, crypto_generichash_BYTES_MAX);
}

// Defaulted here and not in the class, because the owning pointer needs the complete State to
// destroy it.
PackageHasher::~PackageHasher() = default;
PackageHasher::PackageHasher(PackageHasher&&) noexcept = default;
PackageHasher& PackageHasher::operator=(PackageHasher&&) noexcept = default;

// How the bytes are cut into pieces makes no difference to the hash, but their order does.
void PackageHasher::update(std::span<const uint8_t> bytes) {
  crypto_generichash_update(&state_->blake2b, bytes.data(), bytes.size());
}

// Closes the hash state: call it once, after the last update.
Blake2bHash PackageHasher::finish() {
  Blake2bHash hash{};
  crypto_generichash_final(&state_->blake2b, hash.data(), hash.size());
  return hash;
}

}  // namespace updates
