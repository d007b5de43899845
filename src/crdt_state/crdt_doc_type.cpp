/*
 * Wraps each operation of the library document in the lock `mutex_`, and builds new documents from
 * a JSON record or a snapshot. The JSON writers change the document and commit within one hold of
 * the lock, so no other call sees the state between. Failures come back as values.
 */
#include "crdt_state/crdt_doc_type.hpp"

#include "crdt/json.hpp"
#include "crdt_state/init_crdt_doc_from_serializable.hpp"
#include "crdt_state/replace_json.hpp"
#include "crdt_state/write_json_changes.hpp"

namespace crdt_state {

util::Expected<SharedCrdtDoc, InitCrdtDocError> CrdtDocType::initialize_top_level_from_serializable(
    const Json& record) {
  crdt::Document doc;
  // On failure the partly filled document is dropped here and no handle to it gets out.
  if (auto filled = populate_top_level(doc, record); !filled) return util::unexpected(std::move(filled.error()));
  // Closes the transaction before the move, so the record's content forms one change.
  doc.commit();
  return std::make_shared<CrdtDocType>(std::move(doc));
}

util::Expected<SharedCrdtDoc, std::string> CrdtDocType::initialize_from_snapshot(
    std::span<const std::uint8_t> snapshot) {
  crdt::Document doc;
  auto imported = doc.import(snapshot);
  if (!imported) return util::unexpected(imported.error().message());
  return std::make_shared<CrdtDocType>(std::move(doc));
}

void CrdtDocType::commit() {
  std::lock_guard lock(mutex_);
  doc_.commit();
}

crdt::PeerId CrdtDocType::peer_id() const {
  std::lock_guard lock(mutex_);
  return doc_.peer_id();
}

std::string CrdtDocType::to_json() const {
  std::lock_guard lock(mutex_);
  return doc_.to_json_text();
}

std::string CrdtDocType::to_json(std::span<const std::string> roots) const {
  std::lock_guard lock(mutex_);
  return doc_.to_json_text(roots);
}

Json CrdtDocType::to_json_value() const {
  std::lock_guard lock(mutex_);
  return crdt::to_json(doc_);
}

crdt::VersionVector CrdtDocType::oplog_vv() const {
  std::lock_guard lock(mutex_);
  return doc_.oplog_version();
}

crdt::VersionVector CrdtDocType::state_vv() const {
  std::lock_guard lock(mutex_);
  return doc_.state_version();
}

util::Expected<std::monostate, std::string> CrdtDocType::replace_json(const Json& value) {
  std::lock_guard lock(mutex_);
  auto replaced = replace_top_level(doc_, value);
  if (!replaced) return replaced;
  // Commits on `doc_` directly: this class's own `commit` would lock `mutex_` again, and
  // `std::mutex` is not recursive.
  doc_.commit();
  return std::monostate{};
}

util::Expected<std::monostate, std::string> CrdtDocType::write_json_changes(const Json& value) {
  std::lock_guard lock(mutex_);
  // The current content is read under the same lock as the write, so the comparison cannot be
  // outdated.
  auto written = write_top_level_changes(doc_, crdt::to_json(doc_), value);
  if (!written) return written;
  doc_.commit();
  return std::monostate{};
}

util::Expected<std::monostate, std::string> CrdtDocType::write_json_changes(const Json& before, const Json& after) {
  std::lock_guard lock(mutex_);
  // `before` is passed on as given and not compared with the document here. The lock is not held
  // between the caller's reading it and this call, so the caller must rule out changes in between.
  auto written = write_top_level_changes(doc_, before, after);
  if (!written) return written;
  doc_.commit();
  return std::monostate{};
}

crdt::Result<crdt::Bytes> CrdtDocType::export_snapshot() {
  std::lock_guard lock(mutex_);
  return doc_.export_snapshot();
}

crdt::Result<crdt::Bytes> CrdtDocType::export_updates(const crdt::VersionVector& since) {
  std::lock_guard lock(mutex_);
  return doc_.export_updates(since);
}

crdt::Result<crdt::ImportStatus> CrdtDocType::import(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  return doc_.import(bytes);
}

}  // namespace crdt_state
