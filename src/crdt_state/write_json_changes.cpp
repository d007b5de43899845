#include "crdt_state/write_json_changes.hpp"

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
  const std::size_t old_end = old_size - suffix;
  const std::size_t new_end = new_size - suffix;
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

}  // namespace crdt_state
