#include "doc_impl.hpp"

namespace crdt::detail {

namespace {
// What no reader would take is refused here rather than handed out.
Result<Bytes> bounded(Bytes bytes) {
  if (bytes.size() > kMaxBlobBytes) return make_error(Errc::LimitExceeded, "the document exceeds the blob size limit");
  return bytes;
}
}  // namespace

Result<Bytes> DocImpl::export_snapshot() {
  commit({});
  return bounded(snapshot_cache_.snapshot(oplog_, blob_context(), revision_));
}

// Changes are kept in an order that respects causality; a blob lists them in
// that order, so a reader can apply it front to back.
Result<Bytes> DocImpl::export_updates(const VersionVector& since) {
  commit({});
  std::vector<Counter> known(peers_.size(), 0);
  for (const auto& [peer, end] : since.entries()) {
    std::uint32_t slot;
    if (peers_.find(peer, slot)) known[slot] = end;
  }
  return bounded(encode_updates(oplog_.store(), oplog_.changes_after(known), blob_context()));
}

}  // namespace crdt::detail
