#pragma once
// A replicated document: named root containers (maps and lists) holding
// primitive values and child containers, its history of changes, and the
// export and import of that history.
//
// The document is always in auto-commit mode: local operations apply at once
// and collect in an open transaction until `commit`. Import, export and undo
// commit the open transaction first.
//
// Not thread-safe: callers that share a document between threads serialise
// access themselves.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crdt/container.hpp"
#include "crdt/deep_value.hpp"
#include "crdt/result.hpp"
#include "crdt/types.hpp"
#include "crdt/version_vector.hpp"

namespace crdt {

namespace detail {
class DocImpl;
}

using Bytes = std::vector<std::uint8_t>;

// What one import did.
struct ImportStatus {
  std::size_t applied_changes = 0;  // changes that are now part of the history
  std::size_t pending_changes = 0;  // changes of this blob held back for missing dependencies
  // The root containers the applied changes wrote into, at any depth, by
  // name, sorted, each once: a reader that follows a few roots can tell
  // from this whether an import could have changed what it reads.
  std::vector<std::string> touched_roots;
  bool has_pending() const { return pending_changes > 0; }
};

enum class EventSource { Local, Import };

// Sent after every commit that changed something and every import that applied changes.
struct ChangeEvent {
  EventSource source;
  std::string origin;  // the commit's origin text; empty for imports
};

// A root container of the document as it is now.
struct RootInfo {
  std::string name;
  ContainerKind kind;
};

// Ends a subscription when destroyed (or on `reset`).
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::move(other.cancel_)) { other.cancel_ = nullptr; }
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      cancel_ = std::move(other.cancel_);
      other.cancel_ = nullptr;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }
  void reset() {
    if (cancel_) {
      auto cancel = std::move(cancel_);
      cancel_ = nullptr;
      cancel();
    }
  }
  // Keeps the callback registered for the document's life.
  void detach() { cancel_ = nullptr; }

 private:
  std::function<void()> cancel_;
};

class Document {
 public:
  // A document with a random peer id.
  Document();
  explicit Document(PeerId peer);
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  PeerId peer_id() const;
  // Commits the open transaction, then uses `peer` for later operations.
  void set_peer_id(PeerId peer);

  // Root containers: naming one creates no operation; a write into it does.
  Map get_map(std::string_view name);
  List get_list(std::string_view name);
  // Makes an empty root container visible (one operation, unless it already is).
  Map create_map(std::string_view name);
  List create_list(std::string_view name);
  // Deletes a root container with its content, for every replica. Later
  // writes into it make it visible again, holding only those writes.
  Status delete_root(std::string_view name, ContainerKind kind);
  // A container by its slot (ContainerBase::slot), for bindings that pass
  // handles as numbers; nothing when the slot is unknown or of the other kind.
  std::optional<Map> map_at(std::uint32_t slot);
  std::optional<List> list_at(std::uint32_t slot);

  // Visible root containers, in the order of their first write.
  std::vector<RootInfo> roots() const;

  // Closes the open transaction as one change; `origin` goes to the
  // change event and the undo manager (it is not stored or sent).
  void commit(std::string_view origin = {});

  Result<Bytes> export_snapshot();
  // Every change the holder of `since` lacks (missing entries count as 0).
  Result<Bytes> export_updates(const VersionVector& since);
  // Snapshots and updates, in any order and any number of times.
  Result<ImportStatus> import(std::span<const std::uint8_t> bytes);

  // Every committed change of the history.
  VersionVector oplog_version() const;
  // What the visible state covers; equal to the oplog version (the
  // document has no detached mode) once the open transaction is committed.
  VersionVector state_version() const;
  // Changes held back for missing dependencies.
  std::size_t pending_count() const;
  bool has_uncommitted() const;

  void visit_deep(DeepVisitor& visitor) const;
  // The deep value of the named visible roots alone (in the document's order;
  // names of no visible root are left out), for readers of a few roots.
  void visit_roots(std::span<const std::string> names, DeepVisitor& visitor) const;
  // The deep value as compact JSON text; doubles keep a fraction or exponent.
  std::string to_json_text() const;
  // The same of the named roots alone, as `visit_roots` gives them.
  std::string to_json_text(std::span<const std::string> roots) const;
  // The same text handed to `sink` in consecutive pieces of some kilobytes
  // (a piece may end inside a UTF-8 sequence), for callers that pass it on
  // without holding all of it at once.
  void write_json_text(const std::function<void(std::string_view)>& sink) const;

  // Bytes of each local commit (an update holding just that change).
  Subscription subscribe_local_updates(std::function<void(const Bytes&)> callback);
  Subscription subscribe(std::function<void(const ChangeEvent&)> callback);

  detail::DocImpl& impl() { return *impl_; }
  const detail::DocImpl& impl() const { return *impl_; }

 private:
  std::unique_ptr<detail::DocImpl> impl_;
};

// A random peer id from the system's entropy source.
PeerId random_peer_id();

}  // namespace crdt
