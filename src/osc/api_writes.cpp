/*
 * Handles OSC writes in two stages: the plan functions turn a message into an OscApiWrite without
 * changing the show or the session, and apply_write_plan later runs it on the two JSON documents.
 * A plan is a list of named transforms, a timer write that may have to find its timer's id after
 * the show has changed, or a deletion of the selection, which is read when the plan runs.
 * References to items are resolved while planning, so the transforms are given ids instead of
 * names or positions. show_scope_of tells from a plan how much of the show it may touch, and
 * WriteEffect tells afterwards which documents were written.
 */
#include "osc/api_writes.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>

#include "file_struct/uuid.hpp"
#include "osc/api_references.hpp"
#include "transforms/show_state/show_state.hpp"
#include "transforms/transforms.hpp"

namespace osc {
namespace {

using Document = TransformStep::Document;
using file_struct::ShowFile;

constexpr std::string_view kDefaultTimerId = "00000000-0000-4000-8000-000000000001";

util::Unexpected<std::string> error(std::string text) { return util::unexpected(std::move(text)); }

TransformStep show_step(std::string name, std::vector<Json> args) {
  return {Document::Show, std::move(name), std::move(args)};
}
TransformStep session_step(std::string name, std::vector<Json> args) {
  return {Document::Session, std::move(name), std::move(args)};
}
OscApiWrite steps(std::vector<TransformStep> list) { return OscApiWrite{TransformSteps{std::move(list)}}; }
OscApiWrite one_show_step(std::string name, Json payload) { return steps({show_step(std::move(name), {std::move(payload)})}); }

// The session steps that forget deleted cues: both selections of the user
// and the standby states.
std::vector<TransformStep> forget_cues_in_session(const Json& ids, const std::string& user) {
  return {session_step("deselectCuesEdit", {ids, user}), session_step("deselectCuesPerformance", {ids, user}),
          session_step("deleteCueStandbyStates", {ids})};
}

// Checks presence alone: the member is copied out whatever its type, and a payload that is no
// object is refused in the same way as one without the key.
ApiResult<Json> member_of(const Json& payload, const char* key) {
  auto found = payload.find(key);
  if (found == payload.end()) return error(std::string(key) + " is required");
  return *found;
}

// A "set": the payload, the addressed item's id forced into it.
ApiResult<Json> set_payload(const Message& message, const OscResourceRequest& request, const ShowFile& show,
                            CueIndex* index) {
  auto payload = osc_payload(message);
  if (!payload) return payload;
  // The selector can be dereferenced because plan_resource_write has refused item requests without
  // one before this is reached.
  auto id = resolve_set_target_id(show, request.resource, *request.selector, index);
  if (!id) return error(std::move(id.error()));
  return force_object_id(std::move(*payload), *id);
}

// Serves both "set" and "add". Definition and runtime are split because the first is written to
// the show and the second, when present, to the session. With a selector the resolved id is forced
// into the definition; without one the definition stays as sent, and write_timer works out the id
// if a runtime needs it.
ApiResult<OscApiWrite> plan_timer_payload(const Message& message, const OscResourceRequest& request,
                                          const ShowFile& show, const char* transform) {
  auto payload = osc_payload(message);
  if (!payload) return error(std::move(payload.error()));
  auto split = split_timer_definition_runtime(*payload);
  if (!split) return error(std::move(split.error()));
  if (request.selector) {
    auto id = resolve_set_target_id(show, request.resource, *request.selector);
    if (!id) return error(std::move(id.error()));
    auto forced = force_object_id(std::move(split->definition), *id);
    if (!forced) return error(std::move(forced.error()));
    split->definition = std::move(*forced);
  }
  return OscApiWrite{TimerWrite{transform, std::move(split->definition), std::move(split->runtime)}};
}

// Chooses the steps by resource and verb. A verb that a case does not know breaks out of the
// switch and ends at the shared refusal below.
ApiResult<OscApiWrite> plan_item_write(const Message& message, const OscResourceRequest& request,
                                       const ApiRequestContext& context) {
  const ShowFile& show = context.show;
  const OscItemSelector& selector = *request.selector;
  const std::string& verb = request.request;
  auto set_with = [&](const char* transform) -> ApiResult<OscApiWrite> {
    auto payload = set_payload(message, request, show, context.index);
    if (!payload) return error(std::move(payload.error()));
    return one_show_step(transform, std::move(*payload));
  };
  switch (request.resource) {
    case OscResource::Cue: {
      if (verb == "set") return set_with("setCue");
      if (verb == "delete") {
        auto cue = resolve_cue_reference(show, selector, context.index);
        if (!cue) return error(std::move(cue.error()));
        // One resolved id serves the show step and the session steps, so both documents drop the
        // same cue, whether the client gave an id, a name or a position.
        const std::string id = (*cue)->id.to_string();
        std::vector<TransformStep> list{show_step("deleteCue", {Json{{"id", id}}})};
        for (auto& step : forget_cues_in_session(Json::array({id}), context.user)) list.push_back(std::move(step));
        return steps(std::move(list));
      }
      if (verb == "set-state") {
        auto payload = osc_payload(message);
        if (!payload) return error(std::move(payload.error()));
        auto state = member_of(*payload, "state");
        if (!state) return error(std::move(state.error()));
        auto cue = resolve_cue_reference(show, selector, context.index);
        if (!cue) return error(std::move(cue.error()));
        // This transform is given a list of ids, so the single cue is wrapped in an array. The
        // state is passed on as sent, since member_of has checked just that it is there.
        return steps({session_step("setCueStandbyState", {Json::array({(*cue)->id.to_string()}), *state})});
      }
      break;
    }
    case OscResource::CueCategory: {
      if (verb == "set") return set_with("setCueCategory");
      if (verb == "delete") {
        auto category = resolve_cue_category(show, selector);
        if (!category) return error(std::move(category.error()));
        // Collected while planning, from the show as it is before the delete step runs, so that
        // the session steps can still name the cues that belonged to the category.
        Json cue_ids = Json::array();
        for (const auto& cue : show.cues) {
          if (cue.cue_category == (*category)->id) cue_ids.push_back(cue.id.to_string());
        }
        std::vector<TransformStep> list{show_step("deleteCueCategory", {Json{{"id", (*category)->id.to_string()}}})};
        // A category without cues leaves nothing to forget, and the plan stays a single show step.
        if (!cue_ids.empty()) {
          for (auto& step : forget_cues_in_session(cue_ids, context.user)) list.push_back(std::move(step));
        }
        return steps(std::move(list));
      }
      if (verb == "set-visibility") {
        // The argument is read before the category is looked up, so a message wrong in both ways
        // is refused for its argument.
        auto visibility = osc_visibility_argument(message);
        if (!visibility) return error(std::move(visibility.error()));
        auto category = resolve_cue_category(show, selector);
        if (!category) return error(std::move(category.error()));
        return steps({show_step("setVisibility", {context.user, Json{{"categoryId", (*category)->id.to_string()},
                                                                     {"visibility", *visibility}}})});
      }
      break;
    }
    case OscResource::Timer: {
      if (verb == "set") return plan_timer_payload(message, request, show, "setTimer");
      if (verb == "delete") {
        auto timer = resolve_timer(show, selector);
        if (!timer) return error(std::move(timer.error()));
        const std::string id = (*timer)->id.to_string();
        // Compared with the resolved timer's id, so the refusal holds for a reference by name or
        // position as well as by id.
        if (id == kDefaultTimerId) return error("The default timer cannot be deleted");
        // The session keeps runtimes under the timer's id, apart from the definition in the show,
        // so removing a timer takes a step in each document.
        return steps({show_step("deleteTimer", {Json{{"id", id}}}), session_step("deleteTimerRuntime", {id})});
      }
      if (verb == "set-time") {
        auto payload = osc_payload(message);
        if (!payload) return error(std::move(payload.error()));
        auto time = member_of(*payload, "timeMs");
        if (!time) return error(std::move(time.error()));
        auto timer = resolve_timer(show, selector);
        if (!timer) return error(std::move(timer.error()));
        // The current time is fixed while planning, so the step does not depend on when the plan
        // is run.
        return steps({session_step("setTimerTime", {(*timer)->id.to_string(), context.now_ms, *time})});
      }
      break;
    }
    case OscResource::NetworkDestination: {
      if (verb == "set") return set_with("setNetworkDestination");
      if (verb == "delete") {
        auto destination = resolve_network_destination(show, selector);
        if (!destination) return error(std::move(destination.error()));
        return one_show_step("deleteNetworkDestination", Json{{"id", (*destination)->id.to_string()}});
      }
      break;
    }
    default:
      break;
  }
  return error("Unknown OSC request: " + valid_text(message.address));
}

// Works on whole lists, so unlike plan_item_write it looks up no addressed item. Verbs it does not
// know end at the refusal after the switch.
ApiResult<OscApiWrite> plan_collection_write(const Message& message, const OscResourceRequest& request,
                                             const ApiRequestContext& context) {
  const std::string& verb = request.request;
  auto add_with = [&](const char* transform) -> ApiResult<OscApiWrite> {
    auto payload = osc_payload(message);
    if (!payload) return error(std::move(payload.error()));
    return one_show_step(transform, std::move(*payload));
  };
  switch (request.resource) {
    case OscResource::Cues:
      if (verb == "add") return add_with("addCue");
      break;
    case OscResource::CueCategories:
      if (verb == "add") return add_with("addCueCategory");
      break;
    case OscResource::NetworkDestinations:
      if (verb == "add") return add_with("addNetworkDestination");
      break;
    case OscResource::Timers:
      // Timers do not go through add_with because their payload may carry a runtime, which has to
      // reach the session.
      if (verb == "add") return plan_timer_payload(message, request, context.show, "addTimer");
      break;
    case OscResource::Warnings:
      // add_with does no more than send the whole payload to a transform, so it fits this "set"
      // too.
      if (verb == "set") return add_with("setWarnings");
      break;
    case OscResource::SelectedCues:
      if (verb == "set" && request.selector) {
        // The selector contributes its kind alone, which says how the arguments are to be read;
        // the cues themselves are named by the arguments.
        auto ids = selected_cues_set_cue_ids(message, context.show, request.selector->kind, context.index);
        if (!ids) return error(std::move(ids.error()));
        const char* transform = context.edit_mode ? "setSelectedCuesEdit" : "setSelectedCuesPerformance";
        return steps({session_step(transform, {Json(*ids), context.user})});
      }
      if (verb == "delete") {
        if (!message.args.empty()) return error(std::string(kExpectedNoArgument));
        // No ids are read while planning: delete_selected_cues looks the selection up in the
        // session when the plan runs.
        return OscApiWrite{DeleteSelectedCues{context.user, context.edit_mode}};
      }
      break;
    default:
      break;
  }
  return error("Unknown OSC request: " + valid_text(message.address));
}

struct TimerCommand {
  std::string_view transform;
  std::string_view address;
};
// Addresses stand here without the "/index" ending; is_timer_command and plan_timer_command both
// strip it before they compare.
constexpr std::array<TimerCommand, 3> kTimerCommands{{
    {"startTimer", "/orvelle/timer/start"},
    {"stopTimer", "/orvelle/timer/stop"},
    {"resetTimer", "/orvelle/timer/reset"},
}};

std::string ascii_lower(std::string_view text) {
  std::string out;
  // The cast matters: std::tolower is undefined for negative values other than EOF, and bytes
  // above 127 are negative where char is signed.
  for (const char c : text) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

// Makes spellings of a mode comparable: "Edit Mode", "edit-mode" and "EDIT_MODE" all become
// "editmode".
std::string letters_and_digits_lowered(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return out;
}

// Compares as double, so 1 and 1.0 both equal 1, while 1.5, true and the text "1" do not.
bool number_equals(const Json& value, int wanted) { return value.is_number() && value.get<double>() == wanted; }

std::optional<std::string> view_from_argument(const Json& value) {
  if (number_equals(value, 0)) return "pdf";
  if (number_equals(value, 1)) return "table";
  if (value.is_string()) {
    // Case is ignored but nothing is stripped, unlike for modes: "Table" is accepted and "table
    // view" is not.
    const std::string text = ascii_lower(value.get<std::string>());
    if (text == "pdf" || text == "table") return text;
  }
  return std::nullopt;
}

std::optional<std::string> mode_from_argument(const Json& value) {
  constexpr std::array<const char*, 3> kModes{"editMode", "performanceMode", "customizeViewMode"};
  // The number is the position in kModes, so 2 gives "customizeViewMode"; changing the order there
  // would change what clients' numbers select.
  for (int i = 0; i < 3; ++i) {
    if (number_equals(value, i)) return kModes[static_cast<std::size_t>(i)];
  }
  if (!value.is_string()) return std::nullopt;
  const std::string text = letters_and_digits_lowered(value.get<std::string>());
  if (text == "edit" || text == "editmode") return kModes[0];
  if (text == "performance" || text == "performancemode") return kModes[1];
  if (text == "customize" || text == "customizemode" || text == "customizeviewmode") return kModes[2];
  return std::nullopt;
}

// Walks down userSettingsByUsername, the user, viewSettings and currentWindow. A missing key, a
// level that is no object or a final value that is no string gives "pdf", so "/orvelle/view/next"
// takes a user without stored settings to "table".
std::string current_view(const Json& show, const std::string& user) {
  const Json* at = &show;
  for (const char* key : {"userSettingsByUsername", user.c_str(), "viewSettings", "currentWindow"}) {
    if (!at->is_object()) return "pdf";
    auto found = at->find(key);
    if (found == at->end()) return "pdf";
    at = &*found;
  }
  return at->is_string() ? at->get<std::string>() : "pdf";
}

// The one argument of "/orvelle/view" or "/orvelle/mode", read by `choose`.
template <class Choose>
ApiResult<std::string> switch_argument(const Message& message, Choose choose, const char* refusal) {
  if (message.args.size() != 1) return error(std::string(kExpectedOneArgument));
  auto chosen = choose(osc_argument_json(message.args[0]));
  if (!chosen) return error(refusal);
  return *chosen;
}

OscApiWrite display_settings_write(const std::string& user, const char* key, const std::string& value) {
  OscApiWrite write = one_show_step("setDisplaySettingsForUser", Json{{key, value}});
  auto& list = std::get<TransformSteps>(write.work).steps;
  // one_show_step supplies the payload alone, and the transform is given the user ahead of it: the
  // arguments become the user and then, for instance, {"currentWindow": "table"}.
  list[0].args.insert(list[0].args.begin(), Json(user));
  // Display settings and the start, stop and reset commands are the plans that clear this flag;
  // the others leave it as OscApiWrite sets it.
  write.repair_references = false;
  return write;
}

// Returns copies, so the list outlives a later change of the session. Integer entries become their
// decimal text, 12 giving "12", and entries of other types are skipped. A missing key or user
// gives an empty list.
std::vector<std::string> selection_of(const Json& session, const char* key, const std::string& user) {
  std::vector<std::string> ids;
  auto by_user = session.find(key);
  if (by_user == session.end() || !by_user->is_object()) return ids;
  auto entry = by_user->find(user);
  if (entry == by_user->end() || !entry->is_array()) return ids;
  for (const Json& id : *entry) {
    if (id.is_string()) ids.push_back(id.get<std::string>());
    if (id.is_number_integer()) ids.push_back(id.dump());
  }
  return ids;
}

void set_selection(Json& session, const char* key, const std::string& user) {
  // Indexing an object with an absent key creates a null member, so this line covers both a
  // missing map and one of the wrong type. The session itself has to be an object already.
  if (!session[key].is_object()) session[key] = Json::object();
  session[key][user] = Json::array();
}

ApiResult<WriteEffect> delete_selected_cues(const DeleteSelectedCues& work, Json& show, Json& session) {
  // Indexing by key throws on values such as arrays and strings, so both documents are checked
  // before either is changed.
  if (!show.is_object()) return error("Could not parse show state: not an object");
  if (!session.is_object()) return error("Could not parse session state: not an object");
  // Copied out before set_selection empties it, because the ids are needed for the cues and again
  // for the standby states. The mode decides which of the two selections is read.
  const std::vector<std::string> selected = selection_of(
      session, work.edit_mode ? "selectedCuesEditByUsername" : "selectedCuesPerformanceByUsername", work.user);
  const std::size_t cues_before = show.contains("cues") && show["cues"].is_array() ? show["cues"].size() : 0;
  transforms::show_state::delete_cues(show, selected);
  const std::size_t cues_after = show.contains("cues") && show["cues"].is_array() ? show["cues"].size() : 0;
  // One selection chose the cues, but both are emptied for this user, as the deleted cues may
  // stand in the other one too. Selections of other users are left as they are.
  set_selection(session, "selectedCuesEditByUsername", work.user);
  set_selection(session, "selectedCuesPerformanceByUsername", work.user);
  if (auto states = session.find("cueStandbyStates"); states != session.end() && states->is_object()) {
    for (const std::string& id : selected) states->erase(id);
  }
  // Both documents count as written in any case, while the show counts as edited when the number
  // of cues differs: 10 before and 8 after is an edit, 10 and 10, as with an empty selection, is
  // not.
  return WriteEffect{true, true, cues_after != cues_before};
}

// Accepts a show without settings or without a timer list and gives an empty set for it; timers
// that lack a string id are passed over.
std::set<std::string> timer_ids(const Json& show) {
  std::set<std::string> ids;
  auto settings = show.find("settings");
  if (settings == show.end() || !settings->is_object()) return ids;
  auto timers = settings->find("timers");
  if (timers == settings->end() || !timers->is_array()) return ids;
  for (const Json& timer : *timers) {
    if (timer.is_object() && timer.contains("id") && timer["id"].is_string()) ids.insert(timer["id"].get<std::string>());
  }
  return ids;
}

// An id in the definition is used in the text form Uuid gives it. Without one, the timer is found
// by comparison: with ids A and B before and A, B and C after, C is the timer just written. When
// no new id has appeared there is nothing to attach the runtime to, and the write is refused.
ApiResult<std::string> written_timer_id(const TimerWrite& work, const std::set<std::string>& before, const Json& show) {
  if (auto id = work.definition.find("id"); id != work.definition.end() && id->is_string()) {
    auto uuid = file_struct::Uuid::parse(id->get<std::string>());
    if (!uuid) return error("The timer definition id must be a valid UUID");
    return uuid->to_string();
  }
  for (const std::string& id : timer_ids(show)) {
    if (!before.contains(id)) return id;
  }
  return error("The timer definition id must be a string");
}

ApiResult<WriteEffect> write_timer(const TimerWrite& work, Json& show, Json& session) {
  // Has to be taken before the transform runs, or written_timer_id could not tell a timer added
  // without an id from those already there.
  const std::set<std::string> before = timer_ids(show);
  const Json args[] = {work.definition};
  if (auto status = transforms::apply_show_transform(work.transform, show, args); !status) return error(status.error());
  WriteEffect effect{true, false, true};
  // Without a runtime the session stays untouched and the timer's id need not be known, so a
  // definition without an id is no obstacle here.
  if (!work.runtime) return effect;
  // Comes after the show transform because an added timer may get its id there.
  auto id = written_timer_id(work, before, show);
  if (!id) return error(std::move(id.error()));
  const Json runtime_args[] = {Json(*id), *work.runtime};
  if (auto status = transforms::apply_session_transform("setTimerRuntime", session, runtime_args); !status) {
    return error(status.error());
  }
  effect.session_written = true;
  return effect;
}

// Runs the steps in list order, sending each to its own document. Later steps see what earlier
// ones have done.
ApiResult<WriteEffect> run_steps(const TransformSteps& work, Json& show, Json& session) {
  WriteEffect effect;
  for (const TransformStep& step : work.steps) {
    const bool on_show = step.document == Document::Show;
    auto status = on_show ? transforms::apply_show_transform(step.name, show, step.args)
                          : transforms::apply_session_transform(step.name, session, step.args);
    // The first failure ends the run. Steps before it have already changed the documents passed
    // in, and nothing here takes those changes back.
    if (!status) return error(status.error());
    (on_show ? effect.show_written : effect.session_written) = true;
  }
  // Here a written show counts as edited, without the comparison of cues that delete_selected_cues
  // makes.
  effect.show_edited = effect.show_written;
  return effect;
}

}  // namespace

ApiResult<OscApiWrite> plan_resource_write(const Message& message, const OscResourceRequest& request,
                                           const ApiRequestContext& context) {
  // The gate for plan_item_write and its helpers, which dereference the selector without a check
  // of their own. Collections pass with or without one.
  if (is_item_resource(request.resource)) {
    if (!request.selector) return error("Resource requests require an item reference: " + valid_text(message.address));
    return plan_item_write(message, request, context);
  }
  return plan_collection_write(message, request, context);
}

// Has to match addresses in the same way as plan_timer_command: when this is true, that function
// gives a plan or a refusal instead of an empty optional.
bool is_timer_command(std::string_view address) {
  if (address.ends_with("/index")) address.remove_suffix(std::string_view("/index").size());
  for (const TimerCommand& command : kTimerCommands) {
    if (command.address == address) return true;
  }
  return false;
}

// An empty optional means that the address is no timer command, which is different from a refusal:
// a known address with a missing or unresolved timer gives an error inside the optional.
std::optional<ApiResult<OscApiWrite>> plan_timer_command(const Message& message, const ApiRequestContext& context) {
  std::string_view address = message.address;
  // The ending decides how the argument is read: with "/orvelle/timer/start/index" the argument 2
  // is a position and starts the second timer, while without the ending it is taken as an id or a
  // name.
  const bool index_form = address.ends_with("/index");
  if (index_form) address.remove_suffix(std::string_view("/index").size());
  for (const TimerCommand& command : kTimerCommands) {
    if (command.address != address) continue;
    if (message.args.empty()) return ApiResult<OscApiWrite>(error("Timer reference is required"));
    auto selector = selector_for_argument(message.args[0], index_form);
    if (!selector) return ApiResult<OscApiWrite>(error(std::move(selector.error())));
    auto timer = resolve_timer(context.show, *selector);
    if (!timer) return ApiResult<OscApiWrite>(error(std::move(timer.error())));
    const Json args[] = {Json((*timer)->id.to_string()), Json(static_cast<double>(context.now_ms))};
    OscApiWrite write = steps({session_step(std::string(command.transform), {args[0], args[1]})});
    write.repair_references = false;
    return ApiResult<OscApiWrite>(std::move(write));
  }
  return std::nullopt;
}

// A quick test by prefix that lets through more than is handled, such as "/orvelle/viewer";
// plan_view_or_mode compares whole addresses and returns an empty optional for those.
bool may_be_view_or_mode(std::string_view address) {
  return address.starts_with("/orvelle/view") || address.starts_with("/orvelle/mode");
}

std::optional<ApiResult<OscApiWrite>> plan_view_or_mode(const Message& message, const Json& show,
                                                        const std::string& user) {
  const std::string& address = message.address;
  // Built in place: moving a finished result into the optional makes
  // optimised g++ 12 warn of an uninitialised vector.
  auto chosen = [&](ApiResult<std::string> value, const char* key) -> std::optional<ApiResult<OscApiWrite>> {
    std::optional<ApiResult<OscApiWrite>> out;
    if (!value) out.emplace(error(std::move(value.error())));
    else out.emplace(display_settings_write(user, key, *value));
    return out;
  };
  if (address == "/orvelle/view/pdf") return chosen(std::string("pdf"), "currentWindow");
  if (address == "/orvelle/view/table") return chosen(std::string("table"), "currentWindow");
  if (address == "/orvelle/view/next") {
    // Whatever is not "pdf" leads to "pdf", so the command alternates between the two views and
    // also leaves an unknown stored value for a known one.
    return chosen(std::string(current_view(show, user) == "pdf" ? "table" : "pdf"), "currentWindow");
  }
  if (address == "/orvelle/view") {
    // "/orvelle/view" takes its choice from the argument, and a refusal from switch_argument
    // passes through `chosen` unchanged.
    return chosen(switch_argument(message, view_from_argument, R"(View must be 0 (PDF view), 1 (table view), "pdf", or "table")"),
                  "currentWindow");
  }
  if (address == "/orvelle/mode/edit") return chosen(std::string("editMode"), "showViewMode");
  if (address == "/orvelle/mode/performance") return chosen(std::string("performanceMode"), "showViewMode");
  if (address == "/orvelle/mode/customize") return chosen(std::string("customizeViewMode"), "showViewMode");
  if (address == "/orvelle/mode") {
    return chosen(switch_argument(message, mode_from_argument,
                                  "Invalid mode. Must be 0 (edit mode), 1 (performance mode), 2 (customize view "
                                  "mode), or \"edit\", \"performance\", or \"customize\""),
                  "showViewMode");
  }
  return std::nullopt;
}

namespace {

// The show transforms that read and write nothing but the roots besides the
// cue list (their records' lists, the settings, the users).
bool leaves_the_cues_alone(std::string_view transform) {
  // Names left out count as touching the cues, so a forgotten one merely widens the scope. A name
  // listed wrongly would let a change of the cues be reported as Rest, so check what a transform
  // does before adding it.
  constexpr std::array<std::string_view, 9> kNames{
      "setCueCategory", "addCueCategory", "setTimer",   "addTimer",  "setNetworkDestination", "addNetworkDestination",
      "setWarnings",    "setVisibility",  "setDisplaySettingsForUser"};
  return std::find(kNames.begin(), kNames.end(), transform) != kNames.end();
}

// Session steps say nothing about the show and are skipped, so a plan made of them alone gives
// None. Listed transforms raise the scope to Rest, and the first one not listed settles it as
// Whole, whatever follows.
ShowScope scope_of_steps(const TransformSteps& work) {
  ShowScope scope = ShowScope::None;
  for (const TransformStep& step : work.steps) {
    if (step.document != Document::Show) continue;
    // Holds for a lone setCue whose payload has no "cuePosition". With that member, or with other
    // steps beside it, setCue is treated as an unlisted name and the answer is Whole.
    const bool one_cue = step.name == "setCue" && work.steps.size() == 1 && !step.args.empty() &&
                         step.args[0].is_object() && !step.args[0].contains("cuePosition");
    if (one_cue) return ShowScope::OneCue;
    if (!leaves_the_cues_alone(step.name)) return ShowScope::Whole;
    scope = ShowScope::Rest;
  }
  return scope;
}

}  // namespace

ShowScope show_scope_of(const OscApiWrite& plan) {
  if (const auto* work = std::get_if<TransformSteps>(&plan.work)) return scope_of_steps(*work);
  if (const auto* work = std::get_if<TimerWrite>(&plan.work)) {
    // Timer writes are planned with "setTimer" or "addTimer", both of which are listed, so they
    // come out as Rest.
    return leaves_the_cues_alone(work->transform) ? ShowScope::Rest : ShowScope::Whole;
  }
  // Left for DeleteSelectedCues, which takes cues out of the list.
  return ShowScope::Whole;
}

// Picks the runner by the type of work the plan holds. A new kind of work needs its own branch
// here, or the lambda would end without a result, and show_scope_of would answer Whole for it
// until told otherwise.
ApiResult<WriteEffect> apply_write_plan(const OscApiWrite& plan, Json& show, Json& session) {
  return std::visit(
      [&](const auto& work) -> ApiResult<WriteEffect> {
        using T = std::decay_t<decltype(work)>;
        if constexpr (std::is_same_v<T, TransformSteps>) return run_steps(work, show, session);
        if constexpr (std::is_same_v<T, TimerWrite>) return write_timer(work, show, session);
        if constexpr (std::is_same_v<T, DeleteSelectedCues>) return delete_selected_cues(work, show, session);
      },
      plan.work);
}

}  // namespace osc
