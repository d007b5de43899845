#pragma once
// The writes of the OSC API as plans: a request is checked and its items
// resolved into one plan before anything changes; the plan then runs on
// copies of the show and session documents' JSON values, so a plan that
// fails half-way leaves both documents as they were. The caller writes the
// changed values back to its replicas.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "file_struct/show_file.hpp"
#include "osc/api_address.hpp"
#include "osc/api_index.hpp"

namespace osc {

// One named transform on one of the two documents.
struct TransformStep {
  enum class Document { Show, Session };
  Document document = Document::Show;
  std::string name;
  std::vector<Json> args;
};

struct TransformSteps {
  std::vector<TransformStep> steps;
};

// A timer "set" or "add": the show transform, then its runtime when given,
// under the id of the timer written (for an "add" without id, the new one).
struct TimerWrite {
  std::string transform;  // "setTimer" or "addTimer"
  Json definition;
  std::optional<Json> runtime;
};

// The acting user's current selection deleted with its references.
struct DeleteSelectedCues {
  std::string user;
  bool edit_mode = true;
};

struct OscApiWrite {
  std::variant<TransformSteps, TimerWrite, DeleteSelectedCues> work;
  // Resource writes repair the show's references afterwards; the view and
  // mode switches do not.
  bool repair_references = true;
};

// What a plan did to the two values.
struct WriteEffect {
  bool show_written = false;
  bool session_written = false;
  // The show now has unsaved changes (every show write but a selected-cues
  // delete that deleted nothing).
  bool show_edited = false;
};

// What a request reads besides the message.
struct ApiRequestContext {
  const file_struct::ShowFile& show;
  std::string user;
  bool edit_mode = true;
  std::int64_t now_ms = 0;
  // Where cues are looked up, when the caller keeps one for the show.
  CueIndex* index = nullptr;
};

// The plan of a resource request other than "get" and "subscribe".
ApiResult<OscApiWrite> plan_resource_write(const Message& message, const OscResourceRequest& request,
                                           const ApiRequestContext& context);

// "/orvelle/timer/start", "/stop" and "/reset", each also with "/index".
bool is_timer_command(std::string_view address);

// The plan of a timer command ("/orvelle/timer/start" and the others, with
// "/index"): nothing when the address is none of them.
std::optional<ApiResult<OscApiWrite>> plan_timer_command(const Message& message, const ApiRequestContext& context);

// Whether an address may be a view or mode switch (it begins like one).
bool may_be_view_or_mode(std::string_view address);

// The plan of a view or mode switch; nothing for other addresses. `show`
// is the show document's JSON (the current view is read from it).
std::optional<ApiResult<OscApiWrite>> plan_view_or_mode(const Message& message, const Json& show,
                                                        const std::string& user);

ApiResult<WriteEffect> apply_write_plan(const OscApiWrite& plan, Json& show, Json& session);

// What of the show document a plan reads and writes: nothing (session
// writes), only the roots besides the cue list, the one cue a "set" names
// without moving it, or the whole show.
enum class ShowScope { None, Rest, OneCue, Whole };
ShowScope show_scope_of(const OscApiWrite& plan);

}  // namespace osc
