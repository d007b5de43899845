// The document's menus: the inputs its bars are made from (recent files,
// view mode, cue categories and their visibility), keeping the bars of the
// document's own windows up to date, and the questions menu items ask.
//
// Each window carries its own bar, so a change reaches every window of
// this document and no window of another one.
#include "menu_bar_and_events/document_menu_update.hpp"
#include "menu_bar_and_events/menu_thread.hpp"
#include "state/document/instance_actor.hpp"

namespace document_state {

menus::DocumentMenuInputs DocumentInstanceActor::document_menu_inputs(RecentFiles recent_files) {
  const ShowFile show = show_file_or_default();
  menus::DocumentMenuInputs inputs;
  inputs.mode = cached_state_.show_view_mode;
  inputs.recent_files = std::move(recent_files);
  inputs.categories = show.cue_categories;
  inputs.visible_category_ids = get_visible_cue_category_ids(show, local_username());
  return inputs;
}

runtime::Task<void> DocumentInstanceActor::refresh_all_window_menus() {
  auto* layer = context_.app.menus;
  if (!layer || !context_.app.context) co_return;
  const auto inputs = document_menu_inputs(cached_state_.recent_files);
  const auto app = menus::menu_app(*layer, *context_.app.context);
  for (const auto& label : co_await document_window_labels()) {
    auto parsed = window_labels::parse_document_window_label(label);
    if (!parsed) continue;
    co_await menus::on_menu_thread(*layer, [&] {
      (void)menus::refresh_document_window_menu(app, label, parsed->window_type, inputs);
    });
  }
}

runtime::Task<void> DocumentInstanceActor::apply_view_mode_to_menus() {
  auto* layer = context_.app.menus;
  if (!layer) co_return;
  const auto inputs = document_menu_inputs(cached_state_.recent_files);
  for (const auto& label : co_await document_window_labels()) {
    co_await menus::on_menu_thread(*layer, [&] { menus::apply_view_mode_to_window_menu(*layer, label, inputs); });
  }
}

runtime::Task<void> DocumentInstanceActor::handle(SetRecentFiles message) {
  const bool changed = message.files != cached_state_.recent_files;
  cached_state_.recent_files = std::move(message.files);
  if (changed) co_await refresh_all_window_menus();
}

// The message's recent files serve this bar only; the document's own copy
// changes through `SetRecentFiles`.
runtime::Task<util::Expected<Unit, std::string>> DocumentInstanceActor::handle(SetWindowMenu message) {
  auto* layer = context_.app.menus;
  if (!layer || !context_.app.context) co_return Unit{};
  const auto inputs = document_menu_inputs(std::move(message.recent_files));
  const auto app = menus::menu_app(*layer, *context_.app.context);
  auto refreshed = co_await menus::on_menu_thread(*layer, [&] {
    return menus::refresh_document_window_menu(app, message.window_label, message.kind, inputs);
  });
  if (!refreshed) co_return util::unexpected(std::move(refreshed.error()));
  co_return Unit{};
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
