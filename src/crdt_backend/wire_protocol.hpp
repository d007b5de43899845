#pragma once
// Collaboration between machines: the wire protocol that host and client
// share. Text messages (JSON) carry the handshake and presence; binary
// frames carry the script PDF, updates of the two replicated documents and
// their version vectors. One codec serves both sides; reading checks every
// length against the bytes at hand before it takes anything.
//
// Binary frames: byte 0 is the kind, lengths are u32 big-endian.
//   2  PDF             the PDF bytes to the end
//   3  show update     n, n bytes of version vector, the update to the end
//   4  session update  as 3
//   5  show vv         n, exactly n bytes of version vector (n > 0)
//   6  session vv      as 5
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "crdt/version_vector.hpp"
#include "crdt_state/crdt_doc_kind.hpp"
#include "util/expected.hpp"

namespace crdt_backend {

using Bytes = std::vector<std::uint8_t>;
using crdt_state::CrdtDocKind;

// The largest message either side reads: the script PDF travels whole in
// one message. The same 1 GiB as the command bridge's request limit.
inline constexpr std::size_t kMaxCollaborationMessage = std::size_t(1) << 30;
// Before a peer is admitted only handshake texts are expected.
inline constexpr std::size_t kMaxHandshakeMessage = 64 * 1024;

// Text messages, in the protocol's variant order. Every field is required.
struct IntroductionMessage {
  std::string client_name;
  std::string client_version;
  std::string username;
  bool operator==(const IntroductionMessage&) const = default;
};
struct UsernameConflictMessage {
  std::string username;
  std::string suggested_collaborator_username;
  bool operator==(const UsernameConflictMessage&) const = default;
};
struct UsernameResolutionMessage {
  std::string username;
  bool operator==(const UsernameResolutionMessage&) const = default;
};
struct UsernameAcceptedMessage {
  std::string username;
  bool operator==(const UsernameAcceptedMessage&) const = default;
};
struct PresenceUpdateMessage {
  std::vector<std::string> active_usernames;
  bool operator==(const PresenceUpdateMessage&) const = default;
};

using WsTextMessageStruct = std::variant<IntroductionMessage, UsernameConflictMessage, UsernameResolutionMessage,
                                         UsernameAcceptedMessage, PresenceUpdateMessage>;

IntroductionMessage generate_introduction_message(std::string client_name, std::string username,
                                                  std::string client_version);

// Compact JSON: {"Variant":{"field":value,...}} with the fields in order.
std::string to_text(const WsTextMessageStruct& message);
// The message, or the reader's error text. Members that are no field are
// skipped; a missing, mistyped or repeated field, trailing content or an
// unknown variant is an error.
util::Expected<WsTextMessageStruct, std::string> parse_text_message(std::string_view text);

// Decoded binary frames. Version vectors stay encoded; whoever uses them
// decodes them.
struct PdfFrame {
  Bytes pdf;
  bool operator==(const PdfFrame&) const = default;
};
struct CrdtUpdateFrame {
  CrdtDocKind kind;
  Bytes vv;
  Bytes update;
  bool operator==(const CrdtUpdateFrame&) const = default;
};
struct VersionVectorFrame {
  CrdtDocKind kind;
  Bytes vv;
  bool operator==(const VersionVectorFrame&) const = default;
};
using CollaborationBinaryMessage = std::variant<PdfFrame, CrdtUpdateFrame, VersionVectorFrame>;

Bytes encode_pdf_frame(std::span<const std::uint8_t> pdf);
Bytes encode_network_crdt_update_v2(CrdtDocKind kind, std::span<const std::uint8_t> vv,
                                    std::span<const std::uint8_t> update);
Bytes encode_version_vector_frame(CrdtDocKind kind, std::span<const std::uint8_t> vv);
Bytes encode_version_vector_frame(CrdtDocKind kind, const crdt::VersionVector& vv);

// The frame, or nothing when its kind or lengths are not valid. Takes the
// bytes over so that a large PDF is not copied.
std::optional<CollaborationBinaryMessage> decode_collaboration_binary_message(Bytes frame);

}  // namespace crdt_backend
