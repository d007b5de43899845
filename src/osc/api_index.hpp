#pragma once
// What the OSC API looks cues up by, kept between requests instead of
// searched for at each one: the positions of each cue id and of each cue
// name's comparison form (the first one is what a reference finds), the
// compact cue list as the API answers it, and the answers of the cues last
// asked for (their records as JSON and text). The owner tells the index what
// changed; it then updates the entries of the cues re-read, or starts
// afresh when cues were added, removed or moved. Each part is made when
// first needed, so a show nobody asks about costs nothing.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "file_struct/show_file.hpp"
#include "osc/api_address.hpp"

namespace osc {

// A value the API answers with, shared: lists and the cues asked for are
// kept between requests and subscriptions keep the value they last sent,
// each with its compact text once it was written.
struct ApiValue {
  std::shared_ptr<const Json> json;
  std::shared_ptr<const std::string> text;

  static ApiValue of(Json value) { return {std::make_shared<const Json>(std::move(value)), nullptr}; }
  // The compact JSON text (`compact_json`), which never holds a NUL: the
  // writer escapes every control character.
  std::string compact() const { return text ? *text : compact_json(*json); }
  std::shared_ptr<const std::string> shared_compact() const {
    return text ? text : std::make_shared<const std::string>(compact_json(*json));
  }
};

// {"id", "name"} of one cue, as the cue lists show it.
Json cue_entry_json(const file_struct::ShowFile& show, const file_struct::CueState& cue);

class CueIndex {
 public:
  // After `show` changed: `cues` are the positions of the cues re-read when
  // the list kept its order; otherwise (`order_changed`) everything starts
  // afresh. `rest_changed`: the other roots changed (the categories' short
  // hands make the names).
  void update(const file_struct::ShowFile& show, bool order_changed, bool rest_changed,
              std::span<const std::size_t> cues);

  // Positions, ascending, of the cues with this id / whose name has this comparison form.
  std::span<const std::size_t> with_id(const file_struct::ShowFile& show, const file_struct::Uuid& id);
  std::span<const std::size_t> with_name(const file_struct::ShowFile& show, const std::string& normalized);

  // {"id", "name"} of every cue in the show's order, with its text.
  const ApiValue& cue_list(const file_struct::ShowFile& show);
  // The cue at `at` as its show-file record, with its text.
  const ApiValue& cue_value(const file_struct::ShowFile& show, std::size_t at);

 private:
  template <class Key>
  struct Lookup {
    bool built = false;
    std::vector<Key> by_position;
    std::unordered_map<Key, std::vector<std::size_t>> positions;
    void clear() {
      built = false;
      by_position.clear();
      positions.clear();
    }
    void add(std::size_t at, Key key);
    void replace(std::size_t at, Key key);
  };
  void build_names(const file_struct::ShowFile& show);

  Lookup<file_struct::Uuid> ids_;
  Lookup<std::string> names_;
  // The short hands the names were made with, by category.
  std::vector<std::pair<file_struct::CueCategoryId, std::string>> short_hands_;
  std::optional<ApiValue> cue_list_;
  // By position; a few hundred at most, so that a client reading through a
  // large show does not keep all of it twice.
  std::unordered_map<std::size_t, ApiValue> cue_values_;
};

}  // namespace osc
