#include "crdt_state/write_json_changes.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "crdt_state/init_crdt_doc_from_serializable.hpp"
#include "crdt_state/json_scalar.hpp"
#include "crdt_state/replace_json.hpp"

namespace crdt_state {
namespace {

util::Unexpected<std::string> fail(const crdt::Error& error) { return util::unexpected(error.message()); }

bool is_integer(const Json& value) { return value.is_number_integer(); }

WriteResult set_scalar(const crdt::Map& map, const std::string& key, const Json& value) {
  auto scalar = json_to_crdt_value(value);
  if (!scalar) return util::unexpected(std::move(scalar.error()));
  if (auto status = map.set(key, std::move(*scalar)); !status) return fail(status.error());
  return std::monostate{};
}

WriteResult insert_item(const crdt::List& list, std::size_t at, const Json& item) {
  if (item.is_array()) {
    auto child = list.insert_list(at);
    if (!child) return fail(child.error());
    return replace_list(*child, item);
  }
  if (item.is_object()) {
    auto child = list.insert_map(at);
    if (!child) return fail(child.error());
    return replace_map(*child, item);
  }
  auto scalar = json_to_crdt_value(item);
  if (!scalar) return util::unexpected(std::move(scalar.error()));
  if (auto status = list.insert(at, std::move(*scalar)); !status) return fail(status.error());
  return std::monostate{};
}

// A map entry brought to `after`: the child container it holds is kept and
// changed in place when it is of the right kind.
WriteResult write_entry(const crdt::Map& map, const std::string& key, const Json* before, const Json& after) {
  const std::optional<crdt::Item> current = map.get(key);
  if (after.is_object()) {
    if (current && before && before->is_object() && std::holds_alternative<crdt::Map>(*current)) {
      return write_map_changes(std::get<crdt::Map>(*current), *before, after);
    }
    auto child = map.set_map(key);
    if (!child) return fail(child.error());
    return replace_map(*child, after);
  }
  if (after.is_array()) {
    if (current && before && before->is_array() && std::holds_alternative<crdt::List>(*current)) {
      return write_list_changes(std::get<crdt::List>(*current), *before, after);
    }
    auto child = map.set_list(key);
    if (!child) return fail(child.error());
    return replace_list(*child, after);
  }
  return set_scalar(map, key, after);
}

// A list item changed in place when its container kind allows, otherwise
// deleted and inserted again.
WriteResult write_item(const crdt::List& list, std::size_t at, const Json& before, const Json& after) {
  if (same_json_value(before, after)) return std::monostate{};
  const std::optional<crdt::Item> current = list.get(at);
  if (current && before.is_object() && after.is_object() && std::holds_alternative<crdt::Map>(*current)) {
    return write_map_changes(std::get<crdt::Map>(*current), before, after);
  }
  if (current && before.is_array() && after.is_array() && std::holds_alternative<crdt::List>(*current)) {
    return write_list_changes(std::get<crdt::List>(*current), before, after);
  }
  if (auto status = list.erase(at, 1); !status) return fail(status.error());
  return insert_item(list, at, after);
}

std::optional<std::string> item_key(const Json& item) {
  if (!item.is_object()) return std::nullopt;
  auto id = item.find("id");
  if (id == item.end() || !id->is_string()) return std::nullopt;
  return id->get<std::string>();
}

// First position of each key among items [from, to).
std::unordered_map<std::string, std::size_t> key_positions(const Json& items, std::size_t from, std::size_t to) {
  std::unordered_map<std::string, std::size_t> positions;
  for (std::size_t i = from; i < to; ++i) {
    if (auto key = item_key(items[i])) positions.emplace(std::move(*key), i);
  }
  return positions;
}

// A stretch [begin, end) of a list's items.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// How items with ids of their own get from the old order to the new: which
// old items go, and where each kept one is bound for; those outside the
// longest run already in order are moved.
struct KeyedMoves {
  struct Kept {
    std::size_t old_at = 0;
    std::size_t new_at = 0;
    bool moves = false;
  };
  std::vector<std::size_t> dropped;  // ascending
  std::vector<Kept> kept;            // in old order
};

WriteResult write_middle_by_matching(const crdt::List& list, const Json& before, const Json& after, Span old_span,
                                     Span new_span) {
  const std::size_t prefix = old_span.begin;
  const std::size_t old_end = old_span.end;
  const std::size_t new_end = new_span.end;
  const auto old_positions = key_positions(before, prefix, old_end);
  const auto new_positions = key_positions(after, prefix, new_end);
  // Keys whose old item is no longer wanted where it stands: written afresh
  // elsewhere (inserted) or moved on (dropped before its new place).
  std::unordered_set<std::string> settled;

  std::size_t old_at = prefix;  // next unmatched old item
  std::size_t at = prefix;      // its position in the list as changed so far
  auto drop_old = [&]() -> WriteResult {
    if (auto status = list.erase(at, 1); !status) return fail(status.error());
    ++old_at;
    return std::monostate{};
  };
  auto unwanted = [&](const Json& item) {
    auto key = item_key(item);
    return key && (!new_positions.contains(*key) || settled.contains(*key));
  };

  for (std::size_t k = prefix; k < new_end; ++k) {
    const Json& wanted = after[k];
    const auto wanted_key = item_key(wanted);
    while (old_at < old_end && unwanted(before[old_at])) {
      if (auto step = drop_old(); !step) return step;
    }
    bool matched = false;
    while (old_at < old_end && !matched) {
      const auto old_key = item_key(before[old_at]);
      if (old_key == wanted_key && (!wanted_key || !settled.contains(*wanted_key))) {
        matched = true;
        break;
      }
      // Both items live on elsewhere: move whichever has the shorter way.
      if (old_key && wanted_key && old_positions.contains(*wanted_key) && !settled.contains(*wanted_key) &&
          old_positions.at(*wanted_key) > old_at &&
          old_positions.at(*wanted_key) - old_at <= new_positions.at(*old_key) - k) {
        settled.insert(*old_key);
        if (auto step = drop_old(); !step) return step;
        continue;
      }
      break;
    }
    if (matched) {
      if (auto step = write_item(list, at, before[old_at], wanted); !step) return step;
      ++old_at;
    } else {
      if (auto step = insert_item(list, at, wanted); !step) return step;
      if (wanted_key) settled.insert(*wanted_key);
    }
    ++at;
  }
  while (old_at < old_end) {
    if (auto step = drop_old(); !step) return step;
  }
  return std::monostate{};
}

// The longest run of `order` that ascends, as a mark per element.
std::vector<bool> longest_ascending(const std::vector<std::size_t>& order) {
  std::vector<std::size_t> tails;          // tails[k]: index of the smallest end of an ascending run of k + 1
  std::vector<std::size_t> before(order.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    auto at = std::lower_bound(tails.begin(), tails.end(), order[i],
                               [&](std::size_t tail, std::size_t value) { return order[tail] < value; });
    if (at != tails.begin()) before[i] = *(at - 1);
    if (at == tails.end()) {
      tails.push_back(i);
    } else {
      *at = i;
    }
  }
  std::vector<bool> kept(order.size(), false);
  for (std::size_t i = tails.empty() ? order.size() : tails.back(); i < order.size(); i = before[i]) kept[i] = true;
  return kept;
}

// Every item of both middles an object with its own "id": ids by position.
std::optional<std::vector<std::string>> unique_keys(const Json& items, Span span) {
  std::vector<std::string> keys;
  std::unordered_set<std::string> seen;
  for (std::size_t i = span.begin; i < span.end; ++i) {
    auto key = item_key(items[i]);
    if (!key || !seen.insert(*key).second) return std::nullopt;
    keys.push_back(std::move(*key));
  }
  return keys;
}

std::optional<KeyedMoves> plan_keyed_moves(const Json& before, const Json& after, Span old_span, Span new_span) {
  auto old_keys = unique_keys(before, old_span);
  auto new_keys = unique_keys(after, new_span);
  if (!old_keys || !new_keys) return std::nullopt;
  KeyedMoves plan;
  std::unordered_map<std::string, std::size_t> wanted_at;
  for (std::size_t k = 0; k < new_keys->size(); ++k) wanted_at.emplace((*new_keys)[k], k);
  std::vector<std::size_t> order;  // of the kept old items, their new places
  for (std::size_t i = 0; i < old_keys->size(); ++i) {
    auto wanted = wanted_at.find((*old_keys)[i]);
    if (wanted == wanted_at.end()) {
      plan.dropped.push_back(old_span.begin + i);
      continue;
    }
    plan.kept.push_back({old_span.begin + i, new_span.begin + wanted->second, false});
    order.push_back(wanted->second);
  }
  const std::vector<bool> stays = longest_ascending(order);
  std::size_t moves = 0;
  for (std::size_t i = 0; i < plan.kept.size(); ++i) {
    plan.kept[i].moves = !stays[i];
    moves += plan.kept[i].moves ? 1 : 0;
  }
  // Each move or insertion looks its neighbour up in the list as it then
  // stands; past this much work matching item by item costs less.
  constexpr std::size_t kMostLookups = 20'000'000;
  const std::size_t inserted = new_keys->size() - plan.kept.size();
  if ((moves + inserted) * (plan.kept.size() + inserted) > kMostLookups) return std::nullopt;
  return plan;
}

// Unwanted items dropped, moved items moved (their containers with them),
// new ones inserted, then the kept ones brought up to date where they stand.
WriteResult write_keyed_middle(const crdt::List& list, const Json& before, const Json& after, Span old_span,
                               Span new_span, const KeyedMoves& plan) {
  for (auto at = plan.dropped.rbegin(); at != plan.dropped.rend(); ++at) {
    if (auto status = list.erase(*at, 1); !status) return fail(status.error());
  }
  // The middle as it stands, by the new place each item is bound for.
  std::vector<std::size_t> standing;
  std::unordered_map<std::size_t, const KeyedMoves::Kept*> kept_for;
  for (const auto& kept : plan.kept) {
    standing.push_back(kept.new_at);
    kept_for.emplace(kept.new_at, &kept);
  }
  const std::size_t base = old_span.begin;
  auto place_of = [&](std::size_t new_at, std::size_t from) {
    return static_cast<std::size_t>(std::find(standing.begin() + static_cast<std::ptrdiff_t>(from), standing.end(), new_at) -
                                    standing.begin());
  };
  // Each item goes right after the one before it in the new order.
  std::size_t next = 0;  // where the item after the last placed one stands
  for (std::size_t k = new_span.begin; k < new_span.end; ++k) {
    auto kept = kept_for.find(k);
    if (kept == kept_for.end()) {
      if (auto step = insert_item(list, base + next, after[k]); !step) return step;
      standing.insert(standing.begin() + static_cast<std::ptrdiff_t>(next), k);
    } else if (kept->second->moves) {
      const std::size_t from = place_of(k, 0);
      const std::size_t to = from < next ? next - 1 : next;
      if (auto status = list.move(base + from, base + to); !status) return fail(status.error());
      standing.erase(standing.begin() + static_cast<std::ptrdiff_t>(from));
      standing.insert(standing.begin() + static_cast<std::ptrdiff_t>(to), k);
      next = to;
    } else {
      next = place_of(k, next);
    }
    ++next;
  }
  for (const auto& kept : plan.kept) {
    const std::size_t at = base + (kept.new_at - new_span.begin);
    if (auto step = write_item(list, at, before[kept.old_at], after[kept.new_at]); !step) return step;
  }
  return std::monostate{};
}

}  // namespace

bool same_json_value(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) {
    if (is_integer(a) != is_integer(b)) return false;
    if (!is_integer(a)) return a.get<double>() == b.get<double>();
    return a == b;
  }
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!same_json_value(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.items()) {
      auto other = b.find(key);
      if (other == b.end() || !same_json_value(value, *other)) return false;
    }
    return true;
  }
  return a == b;
}

WriteResult write_top_level_changes(crdt::Document& doc, const Json& before, const Json& after) {
  if (!after.is_object()) return util::unexpected(std::string(kNotAnObjectText));
  crdt::Map root = doc.get_map(kRootMapName);
  for (const auto& [key, member] : after.items()) {
    const Json* old = nullptr;
    if (before.is_object()) {
      if (auto found = before.find(key); found != before.end()) old = &*found;
    }
    if (old && same_json_value(*old, member)) continue;
    WriteResult step = std::monostate{};
    if (member.is_array()) {
      step = old && old->is_array() ? write_list_changes(doc.create_list(key), *old, member)
                                    : replace_list(doc.create_list(key), member);
    } else if (member.is_object()) {
      step = old && old->is_object() ? write_map_changes(doc.create_map(key), *old, member)
                                     : replace_map(doc.create_map(key), member);
    } else {
      step = set_scalar(root, key, member);
    }
    if (!step) return step;
  }
  return std::monostate{};
}

WriteResult write_map_changes(crdt::Map map, const Json& before, const Json& after) {
  if (!after.is_object()) return std::monostate{};
  for (const std::string& key : map.keys()) {
    if (after.contains(key)) continue;
    if (auto status = map.erase(key); !status) return fail(status.error());
  }
  for (const auto& [key, member] : after.items()) {
    const Json* old = nullptr;
    if (before.is_object()) {
      if (auto found = before.find(key); found != before.end()) old = &*found;
    }
    if (old && map.contains(key) && same_json_value(*old, member)) continue;
    if (auto step = write_entry(map, key, old, member); !step) return step;
  }
  return std::monostate{};
}

WriteResult write_list_changes(crdt::List list, const Json& before, const Json& after) {
  if (!after.is_array()) return std::monostate{};
  // The JSON we were given must describe this list; otherwise rebuild it.
  if (!before.is_array() || before.size() != list.size()) return replace_list(list, after);
  const std::size_t old_size = before.size();
  const std::size_t new_size = after.size();
  std::size_t prefix = 0;
  while (prefix < old_size && prefix < new_size && same_json_value(before[prefix], after[prefix])) ++prefix;
  std::size_t suffix = 0;
  while (suffix < old_size - prefix && suffix < new_size - prefix &&
         same_json_value(before[old_size - 1 - suffix], after[new_size - 1 - suffix])) {
    ++suffix;
  }
  const Span old_span{prefix, old_size - suffix};
  const Span new_span{prefix, new_size - suffix};
  if (auto plan = plan_keyed_moves(before, after, old_span, new_span)) {
    return write_keyed_middle(list, before, after, old_span, new_span, *plan);
  }
  return write_middle_by_matching(list, before, after, old_span, new_span);
}


}  // namespace crdt_state
