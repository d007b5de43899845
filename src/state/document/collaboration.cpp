#include "state/document/collaboration.hpp"

namespace document_state {

namespace {

Bytes frame(std::uint8_t tag, const Bytes& vv, const Bytes& rest) {
  Bytes out;
  out.reserve(5 + vv.size() + rest.size());
  out.push_back(tag);
  const auto length = static_cast<std::uint32_t>(vv.size());
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(length >> shift));
  out.insert(out.end(), vv.begin(), vv.end());
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace

Bytes encode_network_crdt_update_v2(crdt_state::CrdtDocKind kind, const Bytes& vv, const Bytes& update) {
  return frame(kind == crdt_state::CrdtDocKind::Show ? 3 : 4, vv, update);
}

Bytes encode_network_crdt_vv(crdt_state::CrdtDocKind kind, const Bytes& vv) {
  return frame(kind == crdt_state::CrdtDocKind::Show ? 5 : 6, vv, {});
}

}  // namespace document_state
