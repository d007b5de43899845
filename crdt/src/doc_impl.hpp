#pragma once
// The engine behind crdt::Document: the history (OpLog) and the state
// (DocState) as two halves, the texts both refer to, the changes held back
// for missing dependencies, the export cache and the listeners. Its work is
// spread over doc_local.cpp (local operations and commit), doc_read.cpp
// (reading), doc_import.cpp, doc_restore.cpp (a snapshot into an empty
// document) and doc_export.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crdt/document.hpp"
#include "crdt/partial_read.hpp"
#include "encoding/blob.hpp"
#include "encoding/snapshot_cache.hpp"
#include "history/change_batch.hpp"
#include "history/import_plan.hpp"
#include "history/oplog.hpp"
#include "listeners.hpp"
#include "model.hpp"
#include "state/doc_state.hpp"
#include "tables.hpp"
#include "text/string_pool.hpp"
#include "undo/undo_record.hpp"

namespace crdt::detail {

class DocImpl {
 public:
  explicit DocImpl(PeerId peer);

  PeerId peer_id() const { return peers_.id(self_); }
  void set_peer_id(PeerId peer);

  // Containers.
  std::uint32_t root_slot(ContainerKind kind, std::string_view name);
  Map map_handle(std::uint32_t slot) { return Map(this, slot); }
  List list_handle(std::uint32_t slot) { return List(this, slot); }
  Status create_root(std::uint32_t slot);
  Status delete_root(std::uint32_t slot);
  std::vector<RootInfo> roots() const;

  // Local operations (doc_local.cpp).
  // A public value as the document stores it (texts checked and pooled).
  Result<Val> value_of(const Scalar& value);
  Status map_set(std::uint32_t slot, std::string_view key, Val value);
  Status map_erase(std::uint32_t slot, std::string_view key);
  Status list_insert(std::uint32_t slot, std::size_t index, Val value);
  Status list_erase(std::uint32_t slot, std::size_t index, std::size_t count);
  Status list_move(std::uint32_t slot, std::size_t from, std::size_t to);
  // Used by undo: by key slot and by element ids.
  Status map_set_key(std::uint32_t slot, std::uint32_t key, Val value);
  Status map_erase_key(std::uint32_t slot, std::uint32_t key);
  Status list_insert_after(std::uint32_t slot, Id origin, std::vector<Val> values, Id* first_out = nullptr);
  Status list_erase_ids(std::uint32_t slot, const std::vector<Id>& ids);
  void commit(std::string_view origin);
  bool has_uncommitted() const { return oplog_.has_open_change(); }
  // The child container that the newest local op created.
  std::uint32_t newest_child(ContainerKind kind) const;

  // Reading (doc_read.cpp).
  std::optional<Item> map_get(std::uint32_t slot, std::string_view key);
  std::vector<std::string> map_keys(std::uint32_t slot) const;
  std::size_t map_size(std::uint32_t slot) const;
  std::size_t list_size(std::uint32_t slot) const { return state_.list(slot)->visible_count(); }
  std::optional<Item> list_get(std::uint32_t slot, std::size_t index);
  void visit_deep(DeepVisitor& v) const;
  // Only the visible roots named in `names`.
  void visit_deep(DeepVisitor& v, std::span<const std::string> names) const;
  // Elements of a visible list root as a list.
  void visit_elements(DeepVisitor& v, std::string_view name, std::span<const std::size_t> positions) const;
  std::vector<std::uint32_t> element_slots(std::string_view name) const;
  Item item_of(const Val& v);

  // History exchange.
  Result<Bytes> export_snapshot();
  Result<Bytes> export_updates(const VersionVector& since);
  Result<ImportStatus> import(std::span<const std::uint8_t> bytes);
  VersionVector oplog_version() const { return oplog_.version(peers_); }
  std::size_t pending_count() const { return pending_.store.change_count(); }

  // What the change being reported to change listeners wrote.
  std::span<const TouchedRoot> reported_touches() const { return reported_; }

  // Listeners.
  Listeners<const Bytes&>& local_update_listeners() { return local_updates_; }
  Listeners<const ChangeEvent&>& change_listeners() { return changes_; }
  Listeners<std::string_view, const std::vector<UndoRecord>&>& capture_listeners() { return captures_; }

  const PeerTable& peers() const { return peers_; }
  const KeyTable& keys() const { return keys_; }
  const StringPool& strings() const { return strings_; }
  const OpLog& oplog() const { return oplog_; }
  const DocState& state() const { return state_; }
  // The value a map write (committed or open) put into its entry, or
  // nothing when `write` is no map write.
  std::optional<Val> written_value(Id write) const;
  Status check_kind(std::uint32_t slot, ContainerKind kind) const;

 private:
  // Starts (if needed) the open change and returns the id of its next op.
  Result<Id> next_id(Counter len);
  // Applies the open change's newest op to the state.
  void apply_new_op(std::uint32_t op_index, Id id);
  Stamp stamp_of(Id id, Lamport lamport) const { return Stamp{lamport, peers_.id(id.peer)}; }
  void visit_container(DeepVisitor& v, std::uint32_t slot) const;
  void visit_value(DeepVisitor& v, const Val& value) const;
  Status check_value(std::uint32_t parent, const Val& value) const;

  // Import (doc_import.cpp, doc_restore.cpp).
  std::vector<ChangeSource> import_sources(const DecodedBlob& blob) const;
  void apply_plan(const ImportPlan& plan, std::span<const ChangeSource> sources);
  void append_and_apply(const ChangeSource& source, std::uint32_t change_index);
  // Records what a write into the container in `slot` changed: its root,
  // and the root's child it lies under.
  void note_touched(std::uint32_t slot);
  // What the running import or the open change wrote, for its change event.
  std::vector<TouchedRoot> touched_report();
  // Tells the change listeners, with `touched` readable while they run.
  void emit_change(ChangeEvent event, std::vector<TouchedRoot> touched);
  std::vector<std::size_t> visible_positions_of(const ListState& list, const std::vector<std::uint32_t>& children) const;
  std::optional<std::vector<std::size_t>> visible_positions_by_creator(const ListState& list,
                                                                       const std::vector<std::uint32_t>& children) const;
  ChangeBatch hold_back(const ImportPlan& plan, std::span<const ChangeSource> sources) const;
  bool can_restore(const DecodedBlob& blob, const ImportPlan& plan) const;
  void restore_snapshot(DecodedBlob& blob);
  BlobContext blob_context() const { return BlobContext{peers_, keys_, strings_, state_}; }

  // The blob's changes in import_sources().
  static constexpr std::uint32_t kBlobSource = 1;

  PeerTable peers_;
  KeyTable keys_;
  StringPool strings_;
  OpLog oplog_;
  DocState state_;
  std::uint32_t self_;
  std::vector<UndoRecord> txn_undo_;
  ChangeBatch pending_;
  // What the running import or the open change wrote under each root.
  struct RootTouch {
    std::uint32_t root = kNone;
    bool whole = false;
    std::vector<std::uint32_t> children;  // direct child containers of a list root
    bool children_lost = false;           // too many to track, a map root, or a snapshot
  };
  std::vector<RootTouch> touches_;
  std::vector<TouchedRoot> reported_;
  // Counts every change to history and state: the export cache's key.
  std::uint64_t revision_ = 0;
  SnapshotCache snapshot_cache_;
  Listeners<const Bytes&> local_updates_;
  Listeners<const ChangeEvent&> changes_;
  Listeners<std::string_view, const std::vector<UndoRecord>&> captures_;
};

}  // namespace crdt::detail
