/*
 * Answers cue lookups and cue queries from tables that are filled on first use and corrected by
 * update after each change of the show. Ids and names each have a two-way table: position to key,
 * and key to its ascending positions. The name table also depends on the categories' short hands,
 * so a copy of those is kept to notice when it is stale. The owner must call update before the
 * next query on a changed show, since the queries trust what is already built.
 */
#include "osc/api_index.hpp"

#include <algorithm>

#include "file_struct/json_io/json_io.hpp"
#include "osc/api_references.hpp"

namespace osc {
namespace {

using file_struct::ShowFile;

constexpr std::size_t kKeptCueValues = 256;

ApiValue with_text(Json value) {
  // The text is written first because the next line moves the value away.
  auto text = std::make_shared<const std::string>(compact_json(value));
  return ApiValue{std::make_shared<const Json>(std::move(value)), std::move(text)};
}

// The pairs follow category order, so reordering the categories also compares unequal and makes
// the names afresh.
std::vector<std::pair<file_struct::CueCategoryId, std::string>> short_hands_of(const ShowFile& show) {
  std::vector<std::pair<file_struct::CueCategoryId, std::string>> out;
  out.reserve(show.cue_categories.size());
  for (const auto& category : show.cue_categories) out.emplace_back(category.id, category.short_hand);
  return out;
}

std::string name_key(const ShowFile& show, const file_struct::CueState& cue) {
  return normalize_cue_name(cue_display_name(show, cue));
}

}  // namespace

Json cue_entry_json(const ShowFile& show, const file_struct::CueState& cue) {
  return Json{{"id", cue.id.to_string()}, {"name", cue_display_name(show, cue)}};
}

template <class Key>
void CueIndex::Lookup<Key>::add(std::size_t at, Key key) {
  // The key is copied into the map before it is moved into by_position. Callers add positions 0,
  // 1, 2 and so on, which makes by_position[at] the right key and leaves each list ascending.
  positions[key].push_back(at);
  by_position.push_back(std::move(key));
}

template <class Key>
void CueIndex::Lookup<Key>::replace(std::size_t at, Key key) {
  if (by_position[at] == key) return;
  auto& old = positions[by_position[at]];
  old.erase(std::find(old.begin(), old.end(), at));
  if (old.empty()) positions.erase(by_position[at]);
  auto& now = positions[key];
  // Inserting in order keeps the first cue at the front: if positions 2 and 5 share a name and cue
  // 4 takes it, the list becomes 2, 4, 5.
  now.insert(std::lower_bound(now.begin(), now.end(), at), at);
  by_position[at] = std::move(key);
}

void CueIndex::update(const ShowFile& show, bool order_changed, bool rest_changed, std::span<const std::size_t> cues) {
  const bool nothing = !order_changed && !rest_changed && cues.empty();
  if (nothing) return;
  cue_list_.reset();
  if (order_changed) {
    ids_.clear();
    names_.clear();
    cue_values_.clear();
    return;
  }
  // Once cleared, the names are no longer marked as built, so the loop below skips them and the
  // next name lookup makes them all. The kept cue records stay, as they are written from the cue
  // alone.
  if (rest_changed && names_.built && short_hands_ != short_hands_of(show)) names_.clear();
  for (const std::size_t at : cues) {
    cue_values_.erase(at);
    if (ids_.built) ids_.replace(at, show.cues[at].id.uuid);
    if (names_.built) names_.replace(at, name_key(show, show.cues[at]));
  }
}

std::span<const std::size_t> CueIndex::with_id(const ShowFile& show, const file_struct::Uuid& id) {
  if (!ids_.built) {
    ids_.built = true;
    ids_.by_position.reserve(show.cues.size());
    for (std::size_t at = 0; at < show.cues.size(); ++at) ids_.add(at, show.cues[at].id.uuid);
  }
  // The returned span looks into the table, so it must not be held across an update.
  auto found = ids_.positions.find(id);
  if (found == ids_.positions.end()) return {};
  return found->second;
}

void CueIndex::build_names(const ShowFile& show) {
  names_.built = true;
  short_hands_ = short_hands_of(show);
  names_.by_position.reserve(show.cues.size());
  for (std::size_t at = 0; at < show.cues.size(); ++at) names_.add(at, name_key(show, show.cues[at]));
}

std::span<const std::size_t> CueIndex::with_name(const ShowFile& show, const std::string& normalized) {
  if (!names_.built) build_names(show);
  auto found = names_.positions.find(normalized);
  if (found == names_.positions.end()) return {};
  return found->second;
}

const ApiValue& CueIndex::cue_list(const ShowFile& show) {
  if (!cue_list_) {
    Json list = Json::array();
    for (const auto& cue : show.cues) list.push_back(cue_entry_json(show, cue));
    cue_list_ = with_text(std::move(list));
  }
  return *cue_list_;
}

const ApiValue& CueIndex::cue_value(const ShowFile& show, std::size_t at) {
  if (auto kept = cue_values_.find(at); kept != cue_values_.end()) return kept->second;
  // The whole store is emptied at the limit, so a reference from an earlier call may end here;
  // copy the ApiValue to keep it.
  if (cue_values_.size() >= kKeptCueValues) cue_values_.clear();
  return cue_values_.emplace(at, with_text(file_struct::json_io::write_value(show.cues[at]))).first->second;
}

}  // namespace osc
