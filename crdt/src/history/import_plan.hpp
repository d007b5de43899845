#pragma once
// Deciding what an import applies, without changing the document: which
// changes are new, in which order their dependencies allow them, whether each
// is consistent with the history it builds on, and which wait.
#include <cstdint>
#include <span>
#include <vector>

#include "crdt/result.hpp"
#include "history/change_batch.hpp"

namespace crdt::detail {

class OpLog;
class DocState;

// Changes offered to an import: `fresh` ones come from the blob being
// imported, and any inconsistency among them fails the import; the others
// were held back by earlier imports, and an inconsistent one is dropped.
struct ChangeSource {
  const ChangeBatch* batch;
  bool fresh;
};

struct ChangeRef {
  std::uint32_t source;
  std::uint32_t change;
  friend bool operator==(const ChangeRef&, const ChangeRef&) = default;
};

struct ImportPlan {
  std::vector<ChangeRef> apply;    // in an order that respects dependencies
  std::vector<ChangeRef> pending;  // dependencies still missing
  std::size_t fresh_applied = 0;
  std::size_t fresh_pending = 0;
  std::size_t dropped = 0;  // held-back changes that proved inconsistent
};

// Sources are offered in order, and so is each source's content: changes
// whose dependencies are met keep that order in the plan.
Result<ImportPlan> plan_import(std::span<const ChangeSource> sources, const OpLog& log, const DocState& state);

}  // namespace crdt::detail
