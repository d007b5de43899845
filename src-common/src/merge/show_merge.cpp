/*
 * Merges selected parts of an incoming show into a current one. Timers and network destinations go
 * first and yield maps from incoming ids to resulting ids; categories follow and yield a plan per
 * incoming category. Cues are then copied according to those plans, with their extension
 * references rewritten through the maps. Arrows between cues are relinked in a further pass, and
 * the cues are sorted and references repaired at the end. Each stage relies on the results of the
 * earlier ones, so their order matters.
 */
#include "merge/show_merge.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <variant>

#include "file_struct/migrations/reference_repair.hpp"
#include "file_struct/migrations/uuid_v7.hpp"

namespace merge {
namespace {

using file_struct::CueCategory;
using file_struct::CueCategoryId;
using file_struct::CueId;
using file_struct::CueState;
using file_struct::NetworkDestination;
using file_struct::NetworkDestinationId;
using file_struct::ShowFile;
using file_struct::TimerDefinition;
using file_struct::TimerId;

// A fresh version-7 id that no record of `list` has yet.
template <class IdT, class Item>
IdT fresh_id(const std::vector<Item>& list) {
  // Uniqueness holds only against the list as it stands, so a caller must append each new item
  // before it asks for the next id.
  for (;;) {
    const IdT id = IdT::from_literal(file_struct::id_migration::new_uuid());
    if (std::none_of(list.begin(), list.end(), [&](const Item& item) { return item.id == id; })) return id;
  }
}

template <class IdT>
bool selected(const std::vector<IdT>& ids, const IdT& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The first choice for an id wins. An empty result means none was given, and the callers set the
// default: categories fall back to keep, while timers and destinations are treated as replace.
template <class Choice, class IdT>
auto option_of(const std::vector<Choice>& choices, const IdT& id) -> std::optional<decltype(Choice::option)> {
  for (const Choice& choice : choices)
    if (choice.id == id) return choice.option;
  return std::nullopt;
}

// The pointer leads into the vector, so it must not be used after the vector has grown. Null means
// no match.
template <class Item, class Same>
Item* first_matching(std::vector<Item>& list, Same same) {
  auto found = std::find_if(list.begin(), list.end(), same);
  return found == list.end() ? nullptr : &*found;
}

template <class Item, class IdT>
const Item* by_id(const std::vector<Item>& list, const IdT& id) {
  auto found = std::find_if(list.begin(), list.end(), [&](const Item& item) { return item.id == id; });
  return found == list.end() ? nullptr : &*found;
}

// Both parts must agree: one IP address with ports 8000 and 9000 makes two destinations.
bool same_address(const NetworkDestination& a, const NetworkDestination& b) {
  return a.ip_address == b.ip_address && a.port == b.port;
}

// Timers and destinations: a conflicting current item takes the incoming
// properties and keeps its id, unless the option asks for both; otherwise
// the incoming item joins with a fresh id. Answers incoming id -> resulting id.
template <class Item, class IdT, class Choice, class Conflicts, class Take>
std::map<IdT, IdT> merge_items(std::vector<Item>& current, const std::vector<Item>& incoming,
                               const std::vector<IdT>& ids, const std::vector<Choice>& options, Conflicts conflicts,
                               Take take) {
  std::map<IdT, IdT> mapped;
  for (const Item& item : incoming) {
    if (!selected(ids, item.id)) continue;
    // An empty option compares unequal to keepBoth, so an item without a choice also looks for a
    // conflict.
    if (option_of(options, item.id) != MiscMergeOption::keepBoth) {
      // The search covers items added earlier in this loop. If two selected timers share a name
      // the current show lacks, the first is added, the second then replaces its properties, and
      // both ids map to the one result.
      if (Item* existing = first_matching(current, [&](const Item& candidate) { return conflicts(candidate, item); })) {
        take(*existing, item);
        mapped[item.id] = existing->id;
        continue;
      }
    }
    Item added = item;
    // The incoming id is replaced even if it is free here. References to it are carried over
    // through the returned map.
    added.id = fresh_id<IdT>(current);
    current.push_back(added);
    mapped[item.id] = added.id;
  }
  return mapped;
}

// Where the cues of one incoming category go. The option is kept because merge_cues needs it again
// to apply favorExisting.
struct CategoryPlan {
  CueCategoryId target;
  CategoryMergeOption option;
};

void remove_cues_if(ShowFile& show, const std::function<bool(const CueState&)>& doomed) {
  show.cues.erase(std::remove_if(show.cues.begin(), show.cues.end(), doomed), show.cues.end());
}

// Appends a copy under a fresh id, makes it visible for every user of the current show and records
// the plan for its cues.
void add_category(ShowFile& show, const CueCategory& incoming, std::map<CueCategoryId, CategoryPlan>& plans,
                  CategoryMergeOption option) {
  CueCategory added = incoming;
  added.id = fresh_id<CueCategoryId>(show.cue_categories);
  show.cue_categories.push_back(added);
  for (auto& [name, user] : show.user_settings_by_username)
    user.view_settings.cue_category_visibility.try_emplace(added.id, file_struct::CueCategoryVisibility::visible);
  plans[incoming.id] = {added.id, option};
}

// Clears the way for the incoming cues, which merge_cues adds later. With current cues 1, 2, 3 and
// incoming 2, 3, 4, overwrite removes all three and favorIncoming removes 2 and 3. The other
// options remove nothing here; favorExisting does its skipping in merge_cues.
void merge_into_category(ShowFile& show, const ShowFile& incoming_show, const CueCategory& incoming,
                         CueCategory& existing, CategoryMergeOption option) {
  const CueCategoryId target = existing.id;
  if (option == CategoryMergeOption::overwrite) {
    remove_cues_if(show, [&](const CueState& cue) { return cue.cue_category == target; });
  } else if (option == CategoryMergeOption::favorIncoming) {
    // Cue numbers are compared as text, so "1" and "1.0" do not match.
    std::set<std::string> numbers;
    for (const CueState& cue : incoming_show.cues)
      if (cue.cue_category == incoming.id) numbers.insert(cue.cue_number);
    remove_cues_if(show, [&](const CueState& cue) { return cue.cue_category == target && numbers.count(cue.cue_number); });
  }
  // Done whatever the option, so even keep and favorExisting take over these incoming properties.
  // The id stays, which keeps the current cues and the users' visibility entries attached.
  existing.full_name = incoming.full_name;
  existing.short_hand = incoming.short_hand;
  existing.color = incoming.color;
  existing.settings = incoming.settings;
  existing.default_cue_extensions = incoming.default_cue_extensions;
}

std::map<CueCategoryId, CategoryPlan> merge_categories(ShowFile& show, const ShowFile& incoming,
                                                       const MergeSelection& selection) {
  std::map<CueCategoryId, CategoryPlan> plans;
  for (const CueCategory& category : incoming.cue_categories) {
    if (!selected(selection.category_ids, category.id)) continue;
    const auto option = option_of(selection.category_options, category.id).value_or(CategoryMergeOption::keep);
    // addNew skips the search by name, so it makes a new category even if one of the same name
    // exists.
    CueCategory* existing = option == CategoryMergeOption::addNew
                                ? nullptr
                                : first_matching(show.cue_categories, [&](const CueCategory& candidate) {
                                    return candidate.full_name == category.full_name;
                                  });
    if (!existing) {
      add_category(show, category, plans, option);
      continue;
    }
    merge_into_category(show, incoming, category, *existing, option);
    // The pointer is still valid, as merge_into_category changes the cue list but never the
    // category list.
    plans[category.id] = {existing->id, option};
  }
  return plans;
}

// Drops each user's visibility entries whose category is not in the merged show. erase returns the
// next iterator, so the loop advances in just one of its two ways.
void remove_dangling_category_visibility(ShowFile& show) {
  std::set<CueCategoryId> known;
  for (const CueCategory& category : show.cue_categories) known.insert(category.id);
  for (auto& [name, user] : show.user_settings_by_username) {
    auto& visibility = user.view_settings.cue_category_visibility;
    for (auto entry = visibility.begin(); entry != visibility.end();)
      entry = known.count(entry->first) ? std::next(entry) : visibility.erase(entry);
  }
}

// Rewrites the references of a merged cue's extensions to the merged show.
class ExtensionReferences {
 public:
  // Keeps references only, so both shows and both maps must outlive this object. The show's timers
  // and destinations must already be merged, because the lookups search them for matches.
  ExtensionReferences(const ShowFile& show, const ShowFile& incoming, const std::map<TimerId, TimerId>& timers,
                      const std::map<NetworkDestinationId, NetworkDestinationId>& destinations)
      : show_(show), incoming_(incoming), timers_(timers), destinations_(destinations) {}

  void rewrite(std::vector<file_struct::CueExtensionData>& extensions) const {
    for (auto& extension : extensions) {
      if (auto* timer = std::get_if<file_struct::TimerExtensionData>(&extension)) timer->timer_id = timer_id(timer->timer_id);
      if (auto* osc = std::get_if<file_struct::OscExtensionData>(&extension))
        osc->network_destination_id = destination_id(osc->network_destination_id);
    }
  }

 private:
  // An id from the merge's map comes first. A timer that was not selected is matched by name with
  // one in the merged show, and failing that the id is returned unchanged.
  TimerId timer_id(const TimerId& id) const {
    if (auto mapped = timers_.find(id); mapped != timers_.end()) return mapped->second;
    if (const TimerDefinition* theirs = by_id(incoming_.settings.timers, id)) {
      for (const TimerDefinition& ours : show_.settings.timers)
        if (ours.name == theirs->name) return ours.id;
    }
    return id;
  }

  // Works like timer_id but matches by address and port. As a destination is optional, one without
  // a match becomes empty instead of keeping an id from the other show.
  std::optional<NetworkDestinationId> destination_id(const std::optional<NetworkDestinationId>& id) const {
    if (!id) return std::nullopt;
    if (auto mapped = destinations_.find(*id); mapped != destinations_.end()) return mapped->second;
    if (const NetworkDestination* theirs = by_id(incoming_.settings.network_destinations, *id)) {
      for (const NetworkDestination& ours : show_.settings.network_destinations)
        if (same_address(ours, *theirs)) return ours.id;
    }
    return std::nullopt;
  }

  const ShowFile& show_;
  const ShowFile& incoming_;
  const std::map<TimerId, TimerId>& timers_;
  const std::map<NetworkDestinationId, NetworkDestinationId>& destinations_;
};

struct MergedCues {
  // Incoming cue id -> the cue that stands for it in the merged show: the
  // new cue, or the current cue that made "favorExisting" skip it.
  std::map<CueId, CueId> stand_ins;
  std::set<CueId> added;
};

// Adds the incoming cues of the merged categories.
MergedCues merge_cues(ShowFile& show, const ShowFile& incoming,
                                  const std::map<CueCategoryId, CategoryPlan>& plans,
                                  const ExtensionReferences& references) {
  MergedCues merged;
  for (const CueState& cue : incoming.cues) {
    auto plan = plans.find(cue.cue_category);
    // A category without a plan was not selected, so its cues stay out.
    if (plan == plans.end()) continue;
    const CueCategoryId target = plan->second.target;
    if (plan->second.option == CategoryMergeOption::favorExisting) {
      // Cues added earlier in this loop are searched too. If two incoming cues of the category
      // share a number that the current show lacks, the first is added and stands in for the
      // second.
      const CueState* same = first_matching(show.cues, [&](const CueState& candidate) {
        return candidate.cue_category == target && candidate.cue_number == cue.cue_number;
      });
      if (same) {
        merged.stand_ins.try_emplace(cue.id, same->id);
        continue;
      }
    }
    CueState added = cue;
    // The copy gets its own id because the two shows may share ids, for instance when both stem
    // from the same file.
    added.id = fresh_id<CueId>(show.cues);
    added.cue_category = target;
    references.rewrite(added.cue_extensions);
    merged.stand_ins[cue.id] = added.id;
    merged.added.insert(added.id);
    show.cues.push_back(std::move(added));
  }
  return merged;
}

// A merged cue's arrow to another incoming cue follows that cue to its id in
// the merged show; an arrow to a cue that was not merged is left for the
// reference repair to drop.
void relink_merged_cues(ShowFile& show, const MergedCues& merged) {
  // A separate pass over the finished list, because an arrow may point to a cue further down whose
  // new id was unknown when the first one was copied.
  for (CueState& cue : show.cues) {
    // Arrows of current cues already hold ids of the current show. Sending them through the map
    // could redirect them wherever both shows use the same id.
    if (!merged.added.count(cue.id) || !cue.cue_destination) continue;
    auto* link = std::get_if<file_struct::CueIdDestination>(&*cue.cue_destination);
    if (!link) continue;
    auto target = merged.stand_ins.find(link->cue_id);
    if (target != merged.stand_ins.end()) link->cue_id = target->second;
  }
}

// Orders by page, then by height on the page: page 2 at 10, page 2 at 40, page 3 at 5. The sort is
// stable, so at equal positions the current cues stay ahead of the added ones.
void sort_by_position(std::vector<CueState>& cues) {
  std::stable_sort(cues.begin(), cues.end(), [](const CueState& a, const CueState& b) {
    if (a.cue_position.page != b.cue_position.page) return a.cue_position.page < b.cue_position.page;
    return a.cue_position.y < b.cue_position.y;
  });
}

void log_warning(const char* text) { std::fprintf(stderr, "[merge] %s\n", text); }

}  // namespace

// Works on its own copy of the current show and returns it; `incoming` is only read.
ShowFile apply_merge_logic(ShowFile show, const ShowFile& incoming, const MergeSelection& selection) {
  auto& settings = show.settings;
  const auto timers = merge_items(
      settings.timers, incoming.settings.timers, selection.timer_ids, selection.timer_options,
      [](const TimerDefinition& ours, const TimerDefinition& theirs) { return ours.name == theirs.name; },
      [](TimerDefinition& ours, const TimerDefinition& theirs) {
        // The assignment below replaces the whole record, id included, so the current id is saved
        // and put back. References to this timer in the current show therefore still hold.
        const TimerId kept = ours.id;
        ours = theirs;
        ours.id = kept;
      });
  const auto destinations = merge_items(
      settings.network_destinations, incoming.settings.network_destinations, selection.destination_ids,
      selection.destination_options, same_address, [](NetworkDestination& ours, const NetworkDestination& theirs) {
        const NetworkDestinationId kept = ours.id;
        ours = theirs;
        ours.id = kept;
      });
  if (selection.warning_ignores) settings.disabled_warning_types = incoming.settings.disabled_warning_types;
  if (selection.display_settings) {
    settings.cue_scale = incoming.settings.cue_scale;
    settings.cue_destination_scale = incoming.settings.cue_destination_scale;
  }
  const auto plans = merge_categories(show, incoming, selection);
  // Runs after the categories are merged, so that the entries made for new ones count as known.
  remove_dangling_category_visibility(show);
  const ExtensionReferences references(show, incoming, timers, destinations);
  // The inner call finishes before relinking starts, and both work on the same show, so the added
  // cues are already in the list.
  relink_merged_cues(show, merge_cues(show, incoming, plans, references));
  sort_by_position(show.cues);
  // Comes last because relinking leaves unresolved arrows for it. A repair is logged to stderr and
  // does not make the merge fail.
  if (file_struct::sanitize_references_with_report(show)) log_warning("Repaired show file references while merging.");
  return show;
}

}  // namespace merge
