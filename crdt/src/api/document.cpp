/*
 * Implements the public document as a thin shell around one heap-allocated DocImpl, which holds
 * the state, the history and the listeners. Root calls first turn a kind and a name into a slot
 * and then work on that slot. Reads of the deep value drive a visitor over the state; the JSON
 * functions plug in a text writer as that visitor, either collecting the text or passing it to a
 * sink.
 */
#include "crdt/document.hpp"

#include <random>

#include "doc_impl.hpp"
#include "json_text.hpp"

namespace crdt {

PeerId random_peer_id() {
  std::random_device rd;
  // Two draws fill the upper and lower 32 bits: draws of 1 and 2 give 0x0000000100000002. The
  // shifted half has zeros below, so the XOR merely joins them.
  PeerId id = (PeerId(rd()) << 32) ^ PeerId(rd());
  return id;
}

Document::Document() : Document(random_peer_id()) {}
Document::Document(PeerId peer) : impl_(std::make_unique<detail::DocImpl>(peer)) {}
// Defaulted here and not in the header because destroying the unique_ptr needs the complete
// DocImpl type.
Document::~Document() = default;
// Moving hands over the pointer, so the DocImpl keeps its address. The source is left with a null
// `impl_` and may then only be destroyed or assigned to.
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

PeerId Document::peer_id() const { return impl_->peer_id(); }
void Document::set_peer_id(PeerId peer) { impl_->set_peer_id(peer); }

Map Document::get_map(std::string_view name) { return impl_->map_handle(impl_->root_slot(ContainerKind::Map, name)); }
List Document::get_list(std::string_view name) {
  return impl_->list_handle(impl_->root_slot(ContainerKind::List, name));
}

// The handle is returned whether or not `create_root` succeeds, since looking up the slot alone is
// enough to make one.
Map Document::create_map(std::string_view name) {
  Map m = get_map(name);
  (void)impl_->create_root(m.slot());  // fails only when the counter is used up
  return m;
}

List Document::create_list(std::string_view name) {
  List l = get_list(name);
  (void)impl_->create_root(l.slot());
  return l;
}

Status Document::delete_root(std::string_view name, ContainerKind kind) {
  return impl_->delete_root(impl_->root_slot(kind, name));
}

std::optional<Map> Document::map_at(std::uint32_t slot) {
  // The bounds test must come first: it keeps `check_kind` from being asked about a slot that does
  // not exist. With 3 slots, slot 3 is already refused.
  if (slot >= impl_->state().slot_count() || !impl_->check_kind(slot, ContainerKind::Map).ok()) return std::nullopt;
  return impl_->map_handle(slot);
}

std::optional<List> Document::list_at(std::uint32_t slot) {
  if (slot >= impl_->state().slot_count() || !impl_->check_kind(slot, ContainerKind::List).ok()) return std::nullopt;
  return impl_->list_handle(slot);
}

std::vector<RootInfo> Document::roots() const { return impl_->roots(); }

void Document::commit(std::string_view origin) { impl_->commit(origin); }

Result<Bytes> Document::export_snapshot() { return impl_->export_snapshot(); }
Result<Bytes> Document::export_updates(const VersionVector& since) { return impl_->export_updates(since); }
Result<ImportStatus> Document::import(std::span<const std::uint8_t> bytes) { return impl_->import(bytes); }

VersionVector Document::oplog_version() const { return impl_->oplog_version(); }

VersionVector Document::state_version() const {
  // Uncommitted operations are visible but not yet in a change.
  VersionVector vv = impl_->oplog_version();
  return vv;
}

std::size_t Document::pending_count() const { return impl_->pending_count(); }
bool Document::has_uncommitted() const { return impl_->has_uncommitted(); }

void Document::visit_deep(DeepVisitor& visitor) const { impl_->visit_deep(visitor); }

void Document::visit_roots(std::span<const std::string> names, DeepVisitor& visitor) const {
  impl_->visit_deep(visitor, names);
}

std::string Document::to_json_text() const {
  detail::JsonTextWriter writer;
  impl_->visit_deep(writer);
  return writer.take();
}

std::string Document::to_json_text(std::span<const std::string> roots) const {
  detail::JsonTextWriter writer;
  impl_->visit_deep(writer, roots);
  return writer.take();
}

void Document::write_json_text(const std::function<void(std::string_view)>& sink) const {
  detail::JsonTextWriter writer(&sink);
  impl_->visit_deep(writer);
  // The writer hands over text in pieces, so the remainder still buffered after the visit reaches
  // the sink only through this call.
  writer.flush();
}

// The caller must keep the returned Subscription or detach it; a discarded one ends the
// registration at once.
Subscription Document::subscribe_local_updates(std::function<void(const Bytes&)> callback) {
  return impl_->local_update_listeners().add(std::move(callback));
}

Subscription Document::subscribe(std::function<void(const ChangeEvent&)> callback) {
  return impl_->change_listeners().add(std::move(callback));
}

}  // namespace crdt
