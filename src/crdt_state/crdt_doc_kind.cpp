/*
 * Maps the two document kinds to their texts and back; parsing compares against `json_text`, so
 * both directions share one spelling.
 */
#include "crdt_state/crdt_doc_kind.hpp"

namespace crdt_state {

std::string_view json_text(CrdtDocKind kind) { return kind == CrdtDocKind::Show ? "show" : "session"; }

std::string_view debug_name(CrdtDocKind kind) { return kind == CrdtDocKind::Show ? "Show" : "Session"; }

std::optional<CrdtDocKind> crdt_doc_kind_from_text(std::string_view text) {
  for (CrdtDocKind kind : kAllCrdtDocKinds) {
    if (json_text(kind) == text) return kind;
  }
  return std::nullopt;
}

}  // namespace crdt_state
