// "setCue", "addCue", "deleteCue" and "deleteCues".
#include <algorithm>
#include <unordered_set>

#include "file_struct/cue.hpp"
#include "transforms/helpers.hpp"
#include "transforms/show_state/cue_order.hpp"
#include "transforms/show_state/cue_payload.hpp"
#include "transforms/show_state/records.hpp"
#include "transforms/show_state/show_state.hpp"

namespace transforms::show_state {
namespace {

using file_struct::CueState;
using helpers::obj_find;

// The shape and strikethrough keys are not listed because add_cue fills them in when they are
// missing.
constexpr std::string_view kAddCueKeys[] = {"cueNumber",      "cueCategory",    "cueNotes",      "cueDestination",
                                            "cuePosition",    "cueDescription", "cueExtensions", "ignoredWarningTypes"};

// "cueIds must be an array" / "cueIds must contain strings".
struct CueIdList {
  // An empty array is accepted and deletes nothing. The strings are used as sent, so they match
  // only ids stored with exactly the same text.
  Read<std::vector<std::string>> read(Args args) const {
    const Json* list = arg_at(args, 0);
    if (!list || !list->is_array()) return fail("cueIds must be an array");
    std::vector<std::string> ids;
    for (const Json& element : *list) {
      if (!element.is_string()) return fail("cueIds must contain strings");
      ids.push_back(element.get<std::string>());
    }
    return ids;
  }
};

Status set_cue(Json& state, const Json* payload) {
  if (auto checked = validate_cue_payload(*payload); !checked) return checked;
  auto cue_id = id(*payload);
  if (!cue_id) return fail(std::move(cue_id.error()));
  auto cues = array_mut(state, "cues");
  if (!cues) return fail(std::move(cues.error()));
  // The merge tests a copy before storing it, so up to here a failure has left the state
  // unchanged.
  if (auto merged = merge_existing_by_id<CueState>(**cues, *payload, *cue_id, kCue); !merged) return merged;
  // Cue order depends on the position alone, so an edit of other keys leaves the list in its
  // present order.
  if (payload->contains("cuePosition")) sort_cues(**cues);
  return done();
}

Status add_cue(Json& state, const Json* payload) {
  // Presence is tested before form, so a payload that lacks a key and also has a malformed one is
  // reported for the missing key.
  if (auto present = require_fields(*payload, kAddCueKeys); !present) return present;
  if (auto checked = validate_cue_payload(*payload); !checked) return checked;
  auto cue_id = optional_id(*payload);
  if (!cue_id) return fail(std::move(cue_id.error()));
  // The payload is read-only, so the defaults go into a copy; they are set before the insert so
  // that the record check sees the complete cue.
  Json cue = *payload;
  if (!cue.contains("cueDestinationShape")) cue["cueDestinationShape"] = "none";
  if (!cue.contains("cueDestinationStrikethrough")) cue["cueDestinationStrikethrough"] = false;
  auto cues = array_mut(state, "cues");
  if (!cues) return fail(std::move(cues.error()));
  // The inner optional is passed on as it is: without a value, insert_new_by_id makes a new id
  // that is free in this list.
  auto added = insert_new_by_id<CueState>(**cues, std::move(cue), std::move(*cue_id), kCue);
  if (!added) return fail(std::move(added.error()));
  // The new cue was appended at the end, whatever its position, so the sort is needed to bring it
  // to its place.
  sort_cues(**cues);
  return done();
}

Status delete_cue(Json& state, const Json* payload) {
  auto cue_id = id(*payload);
  if (!cue_id) return fail(std::move(cue_id.error()));
  // An id that no cue has is not an error; the transform succeeds.
  delete_cues(state, {*cue_id});
  return done();
}

Status delete_listed_cues(Json& state, std::vector<std::string> cue_ids) {
  delete_cues(state, cue_ids);
  return done();
}

}  // namespace

void delete_cues(Json& state, const std::vector<std::string>& cue_ids) {
  Json* cues = obj_find(state, "cues");
  if (!cues || !cues->is_array()) return;
  // A set keeps the work to one pass over the cues however many ids are given, and duplicate ids
  // do no harm.
  const std::unordered_set<std::string> deleted(cue_ids.begin(), cue_ids.end());
  auto is_deleted = [&](const Json* id) { return id && id->is_string() && deleted.contains(id->get<std::string>()); };
  auto& list = cues->get_ref<Json::array_t&>();
  // Removal comes first, so the loop below visits just the cues that stay. If cue B jumps to a
  // deleted cue A, B is kept and its "cueDestination" becomes null; a destination without a
  // matching "cueId" is untouched.
  std::erase_if(list, [&](const Json& cue) { return is_deleted(obj_find(cue, "id")); });
  for (Json& cue : list) {
    Json* destination = obj_find(cue, "cueDestination");
    if (destination && destination->is_object() && is_deleted(obj_find(*destination, "cueId"))) {
      *destination = nullptr;
    }
  }
}

std::span<const TransformRow> cue_transforms() {
  // Built on the first call and kept for the life of the program, so the returned span stays
  // valid.
  static const TransformRow table[] = {
      {"setCue", with_args(&set_cue, Payload{})},
      {"addCue", with_args(&add_cue, Payload{})},
      {"deleteCue", with_args(&delete_cue, Payload{})},
      {"deleteCues", with_args(&delete_listed_cues, CueIdList{})},
  };
  return table;
}

}  // namespace transforms::show_state
