#pragma once
// The core's one type for a replicated document, held as a reference-counted
// handle by its owner (the document actor, which answers with values and
// never hands it out). It serialises access to the library document (which
// is not thread-safe) with a lock of its own. Every operation takes the lock
// for its own duration only; a sequence of operations is not atomic.
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "crdt/document.hpp"
#include "crdt/version_vector.hpp"
#include "crdt_state/init_crdt_doc_error.hpp"
#include "util/expected.hpp"

namespace crdt_state {

using Json = nlohmann::ordered_json;

class CrdtDocType;
using SharedCrdtDoc = std::shared_ptr<CrdtDocType>;

class CrdtDocType {
 public:
  // A document holding `record` (the JSON form of a show or session record)
  // laid out as the pages expect, committed as one change of a new peer.
  static util::Expected<SharedCrdtDoc, InitCrdtDocError> initialize_top_level_from_serializable(const Json& record);
  // A new document with the snapshot's content and history. The error is the
  // library's text.
  static util::Expected<SharedCrdtDoc, std::string> initialize_from_snapshot(std::span<const std::uint8_t> snapshot);

  // Closes the open transaction; auto-commit stays on.
  void commit();
  crdt::PeerId peer_id() const;
  // Compact JSON of the deep value: one member per root container, the
  // primitive top-level fields inside "root".
  std::string to_json() const;
  // The same object holding only the named roots.
  std::string to_json(std::span<const std::string> roots) const;
  Json to_json_value() const;
  crdt::VersionVector oplog_vv() const;
  crdt::VersionVector state_vv() const;
  // Overwrites the content in place to hold `value`, then commits.
  util::Expected<std::monostate, std::string> replace_json(const Json& value);
  // Brings the content to `value` writing only what differs from it
  // (write_json_changes.hpp), then commits.
  util::Expected<std::monostate, std::string> write_json_changes(const Json& value);
  // The same for a value of a few roots, `before` being what they hold now
  // (roots that `after` leaves out are left alone).
  util::Expected<std::monostate, std::string> write_json_changes(const Json& before, const Json& after);

  crdt::Result<crdt::Bytes> export_snapshot();
  crdt::Result<crdt::Bytes> export_updates(const crdt::VersionVector& since);
  crdt::Result<crdt::ImportStatus> import(std::span<const std::uint8_t> bytes);

  // Direct access under the lock, for writers that work container by
  // container (the handles must not outlive the call).
  template <class F>
  decltype(auto) with_document(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(doc_);
  }

  CrdtDocType() = default;
  explicit CrdtDocType(crdt::Document doc) : doc_(std::move(doc)) {}

 private:
  mutable std::mutex mutex_;
  crdt::Document doc_;
};

}  // namespace crdt_state
