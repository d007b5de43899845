#pragma once
// The document's side of a collaboration: whether it hosts or joined one,
// how its binary frames leave, and the frame layouts it writes. The
// connection's tasks belong to the collaboration code; dropping the
// connection stops them.
#include <cstdint>
#include <functional>
#include <vector>

#include "crdt_state/crdt_doc_kind.hpp"
#include "runtime/cancellation.hpp"

namespace document_state {

using Bytes = std::vector<std::uint8_t>;

struct CollaborationConnection {
  enum class Role { None, Host, Client };
  Role role = Role::None;
  // To every connected client (host) or to the host (client). Never waits
  // for the network; a frame for a closed connection is dropped.
  std::function<void(Bytes frame)> send;
  runtime::DropGuard tasks;
};

// One byte (3 show, 4 session), the version vector's length as u32
// big-endian, the version vector, then the update bytes unchanged.
Bytes encode_network_crdt_update_v2(crdt_state::CrdtDocKind kind, const Bytes& vv, const Bytes& update);
// One byte (5 show, 6 session), the length as u32 big-endian, the vector.
Bytes encode_network_crdt_vv(crdt_state::CrdtDocKind kind, const Bytes& vv);

}  // namespace document_state
