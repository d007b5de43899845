#pragma once
// The two replicated documents of a show: "show" (saved in the show file) and
// "session" (per-user selections, standby states and running timers; never
// saved).
#include <optional>
#include <string_view>

namespace crdt_state {

enum class CrdtDocKind { Show, Session };

inline constexpr CrdtDocKind kAllCrdtDocKinds[] = {CrdtDocKind::Show, CrdtDocKind::Session};

// "show" / "session": the form pages and commands use.
std::string_view json_text(CrdtDocKind kind);
// "Show" / "Session": the form log lines use.
std::string_view debug_name(CrdtDocKind kind);
// Only the exact lower-case texts name a kind.
std::optional<CrdtDocKind> crdt_doc_kind_from_text(std::string_view text);

}  // namespace crdt_state
