#include "doc_impl.hpp"

namespace crdt::detail {

// Changes are kept in an order that respects causality; a blob lists them in
// that order, so a reader can apply it front to back.
Result<Bytes> DocImpl::export_blob(format::Mode mode, const VersionVector& since) {
  commit({});
  std::vector<const Change*> picked;
  for (const auto& c : oplog_.changes()) {
    if (mode == format::Mode::Snapshot || c->end() > since.get(peers_.id(c->peer))) picked.push_back(c.get());
  }
  return encode_blob(mode, picked, peers_, keys_, state_);
}

}  // namespace crdt::detail
