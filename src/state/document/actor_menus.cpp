// The inputs of the document's menus: the recent files, the view mode and
// the cue categories that the "Add Cue" items stand for.
#include "state/document/instance_actor.hpp"

namespace document_state {

void DocumentInstanceActor::handle(SetRecentFiles message) {
  const bool changed = message.files != cached_state_.recent_files;
  cached_state_.recent_files = std::move(message.files);
  if (changed) context_.refresh_window_menus();
}

runtime::Task<std::optional<file_struct::CueCategoryId>> DocumentInstanceActor::handle(GetCueCategoryIdByIndex message) {
  if (cached_state_.show_view_mode != ShowViewMode::editMode) co_return std::nullopt;
  if (message.index == 0 || message.index > 9) co_return std::nullopt;
  const ShowFile show = show_file_or_default();
  if (message.index > show.cue_categories.size()) co_return std::nullopt;
  const auto id = show.cue_categories[message.index - 1].id;
  const auto visible = get_visible_cue_category_ids(show, local_username());
  if (std::find(visible.begin(), visible.end(), id) == visible.end()) co_return std::nullopt;
  co_return id;
}

}  // namespace document_state
