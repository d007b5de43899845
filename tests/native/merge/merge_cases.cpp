/*
 * Expands a JSON table of merge cases into the ten argument texts a merge takes, and checks a
 * merged show against what a case expects. Loading lays each case's changes over shared base
 * records, or lifts an older file for the incoming side, and dumps the results to text. After a
 * merge, ids found in neither input get stable names, and a subset comparison then walks each
 * expected path. Naming has to come before comparing, because expectations can only mention a
 * generated id by its stable name.
 */
#include "merge_cases.hpp"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "file_struct/ids.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "file_struct/migrations/uuid_v7.hpp"
#include "shw_file/read_shw_file.hpp"

namespace merge_cases {
namespace {

// A table that can't be opened leaves the text empty, and the parse then throws, so a wrong source
// directory can't pass as a table without cases.
Json read_table() {
  std::ifstream in(std::string(ORVELLE_SOURCE_DIR) + "/tests/cases/merge.json");
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

// `show` with the keys of `changes` replaced, "settings" key by key.
Json with_changes(Json show, const Json& changes) {
  for (const auto& [key, value] : changes.items()) {
    if (key == "settings") {
      // Replacement goes one level deep: a changed "timers" replaces the whole list, while
      // settings the case doesn't name keep their earlier value.
      for (const auto& [setting, setting_value] : value.items()) show["settings"][setting] = setting_value;
    } else {
      show[key] = value;
    }
  }
  return show;
}

// A lifted older file, with ids that are the same on every run.
Json lifted_show(const std::string& relative_path) {
  // The source needs a name so that it lives until the function returns; it has to be in place
  // while the parse makes ids.
  file_struct::id_migration::ScopedUuidSource ids(file_struct::id_migration::counting_uuid_source());
  auto show = shw_file::parse_shw_file_internal(std::string(ORVELLE_SOURCE_DIR) + "/" + relative_path);
  if (!show) throw std::runtime_error(show.error());
  return Json::parse(file_struct::json_io::write_text(*show));
}

Json all_ids(const Json& list) {
  Json ids = Json::array();
  for (const Json& item : list) ids.push_back(item.at("id"));
  return ids;
}

// Ids ["a","b"] with option "x" give [["a","x"],["b","x"]].
Json with_option(const Json& ids, const Json& option) {
  Json pairs = Json::array();
  for (const Json& id : ids) pairs.push_back(Json::array({id, option}));
  return pairs;
}

MergeTexts texts_of(const Json& table, const Json& test_case) {
  const Json current = with_changes(table.at("base"), test_case.value("current", Json::object()));
  // A case with "incomingFile" takes its incoming show from that file alone. Otherwise three
  // layers are stacked, base, the table's "incoming" and the case's "incoming", and the later
  // layer wins.
  const Json incoming = test_case.contains("incomingFile")
                            ? lifted_show(test_case.at("incomingFile").get<std::string>())
                            : with_changes(with_changes(table.at("base"), table.at("incoming")),
                                           test_case.value("incoming", Json::object()));
  Json selection = test_case.at("selection");
  // The value of "allCategories" is the option given to every category of the incoming show. Ids
  // are collected here because those of a lifted file aren't written in the table; any
  // "categoryIds" in the case is overwritten.
  if (selection.contains("allCategories")) {
    selection["categoryIds"] = all_ids(incoming.at("cueCategories"));
    selection["categoryOptions"] = with_option(selection["categoryIds"], selection.at("allCategories"));
  }
  auto arg = [&](const char* key, Json fallback) { return selection.value(key, fallback).dump(); };
  // Filled by position, and all ten fields are strings, so two swapped lines would still compile.
  // The order must stay that of MergeTexts.
  return {current.dump(),
          incoming.dump(),
          arg("categoryIds", Json::array()),
          arg("categoryOptions", Json::array()),
          arg("timerIds", Json::array()),
          arg("timerOptions", Json::array()),
          arg("destinationIds", Json::array()),
          arg("destinationOptions", Json::array()),
          arg("warningIgnores", false),
          arg("displaySettings", false)};
}

bool looks_like_uuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    // Rejects both a missing hyphen at 8, 13, 18 or 23 and a stray one elsewhere.
    if (hyphen != (text[i] == '-')) return false;
    if (!hyphen && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// Numbers new ids in the order they are first met. One instance must serve all parts of a show, or
// the same id would get different names in different places.
class NewIdNames {
 public:
  explicit NewIdNames(const std::string& inputs) : inputs_(inputs) {}

  // The fixed ids of the built-in timer and destination keep their text: the
  // repair points references at them whether or not the show has them.
  std::string name(const std::string& text) {
    // A plain substring search, so an id that either input mentions anywhere, even only as a
    // reference, keeps its text.
    if (!looks_like_uuid(text) || inputs_.find(text) != std::string::npos) return text;
    if (text == file_struct::fixed_ids::default_timer.to_string() ||
        text == file_struct::fixed_ids::default_network_destination.to_string())
      return text;
    // The size is read before the insertion, so the first new id becomes "new:1". For an id
    // already in the map nothing is added and its earlier name is returned.
    auto [entry, added] = names_.try_emplace(text, "new:" + std::to_string(names_.size() + 1));
    return entry->second;
  }

  Json rename(const Json& value) {
    if (value.is_string()) return name(value.get<std::string>());
    if (value.is_array()) {
      Json out = Json::array();
      for (const Json& item : value) out.push_back(rename(item));
      return out;
    }
    if (value.is_object()) {
      Json out = Json::object();
      // The right side of the assignment is evaluated first, so ids inside a value are numbered
      // before an id used as its key.
      for (const auto& [key, item] : value.items()) out[name(key)] = rename(item);
      return out;
    }
    return value;
  }

 private:
  // Only a reference is held: the string passed in must outlive this object.
  const std::string& inputs_;
  std::map<std::string, std::string> names_;
};

// Objects may hold more than expected, arrays must match in length and order: {"a":1} accepts
// {"a":1,"b":2}, but [1] rejects [1,2].
std::optional<std::string> subset_mismatch(const Json& expected, const Json& actual, const std::string& path) {
  if (expected.is_object()) {
    if (!actual.is_object()) return path + ": expected an object, got " + actual.dump();
    for (const auto& [key, value] : expected.items()) {
      if (!actual.contains(key)) return path + "." + key + ": missing";
      if (auto found = subset_mismatch(value, actual.at(key), path + "." + key)) return found;
    }
    return std::nullopt;
  }
  if (expected.is_array()) {
    if (!actual.is_array() || actual.size() != expected.size())
      return path + ": expected " + std::to_string(expected.size()) + " items, got " + actual.dump();
    for (size_t i = 0; i < expected.size(); ++i)
      if (auto found = subset_mismatch(expected[i], actual[i], path + "[" + std::to_string(i) + "]")) return found;
    return std::nullopt;
  }
  if (expected.is_number() && actual.is_number()) {
    if (expected.get<double>() == actual.get<double>()) return std::nullopt;
  } else if (expected == actual) {
    return std::nullopt;
  }
  return path + ": expected " + expected.dump() + ", got " + actual.dump();
}

// The value at a dotted path ("settings.timers").
const Json* at_path(const Json& root, const std::string& path) {
  // The result points into `root` and is valid only as long as it. Parts are looked up as object
  // keys, so a path can't step into an array.
  const Json* node = &root;
  std::stringstream parts(path);
  for (std::string part; std::getline(parts, part, '.');) {
    if (!node->is_object() || !node->contains(part)) return nullptr;
    node = &node->at(part);
  }
  return node;
}

}  // namespace

std::vector<Case> load_cases() {
  const Json table = read_table();
  std::vector<Case> cases;
  for (const Json& test_case : table.at("cases")) {
    Case expanded{test_case.at("name").get<std::string>(), texts_of(table, test_case), test_case.at("expect"), {}};
    // Left unset, `error` means the merge has to succeed.
    if (test_case.contains("error")) expanded.error = test_case.at("error").get<std::string>();
    cases.push_back(std::move(expanded));
  }
  return cases;
}

Json with_new_ids_named(const Json& merged, const MergeTexts& texts) {
  const std::string inputs = texts.current_show + texts.incoming_show;
  NewIdNames names(inputs);
  // The merge's own records first, so that ids the defaults of a user's
  // settings bring with them come last.
  Json named = merged;
  for (const char* key : {"cues", "cueCategories", "settings", "userSettingsByUsername"})
    if (merged.contains(key)) named[key] = names.rename(merged.at(key));
  return named;
}

std::optional<std::string> mismatch(const Json& merged, const Case& test_case) {
  // Each key of "expect" is a dotted path; whatever no path reaches goes unchecked.
  for (const auto& [path, expected] : test_case.expect.items()) {
    const Json* actual = at_path(merged, path);
    if (!actual) return path + ": missing";
    if (auto found = subset_mismatch(expected, *actual, path)) return found;
  }
  return std::nullopt;
}

Json texts_json(const MergeTexts& t) {
  return Json::array({t.current_show, t.incoming_show, t.category_ids, t.category_options, t.timer_ids,
                      t.timer_options, t.destination_ids, t.destination_options, t.warning_ignores,
                      t.display_settings});
}

}  // namespace merge_cases
