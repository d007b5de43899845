/*
 * Builds the cue categories of a new show by pairing the shared list of ids with a fixed table of
 * names and colors.
 */
#include "file_struct/older/legacy/v0_9_2.hpp"

#include "file_struct/older/default_users.hpp"

namespace file_struct::v0_9_2 {

std::vector<CueCategory> get_default_cue_categories() {
  struct Named {
    const char* full_name;
    const char* short_hand;
    const char* color;
  };
  // Row order matters, since rows are matched to ids by position: with ids 1 to 4, "Sound" in the
  // second row gets id 2.
  static constexpr Named named[] = {{"Lighting", "LX", "#f5b342"},
                                    {"Sound", "SX", "#f54242"},
                                    {"Audio Visual", "AV", "#9942f5"},
                                    {"Stage Management", "SM", "#4287f5"}};
  const std::vector<uint32_t> ids = older::default_category_ids();
  std::vector<CueCategory> categories;
  // Stops at the shorter of the two lists, so an id without a row, or a row without an id, gives
  // no category.
  for (size_t index = 0; index < ids.size() && index < std::size(named); ++index) {
    CueCategory category;
    category.id = ids[index];
    category.full_name = named[index].full_name;
    category.short_hand = named[index].short_hand;
    category.color = named[index].color;
    category.visible = true;
    category.default_cue_extensions = {"flag"};
    categories.push_back(std::move(category));
  }
  return categories;
}

}  // namespace file_struct::v0_9_2
