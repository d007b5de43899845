#pragma once
// Deciding what an import applies, without changing the document: which
// changes are new, in which order their dependencies allow them, whether each
// is consistent with the history it builds on, and which wait.
#include <cstdint>
#include <vector>

#include "crdt/result.hpp"
#include "encoding/blob.hpp"

namespace crdt::detail {

class OpLog;
class DocState;

struct ImportPlan {
  std::vector<RemoteChange> apply;    // in an order that respects dependencies
  std::vector<RemoteChange> pending;  // dependencies still missing
  std::size_t fresh_applied = 0;
  std::size_t fresh_pending = 0;
  std::size_t dropped = 0;  // held-back changes that proved inconsistent
};

// `fresh` come from the blob being imported: any inconsistency among them
// fails the import. `held` were held back by earlier imports: an
// inconsistent one is dropped.
Result<ImportPlan> plan_import(std::vector<RemoteChange> fresh, std::vector<RemoteChange> held, const OpLog& log,
                               const DocState& state);

}  // namespace crdt::detail
