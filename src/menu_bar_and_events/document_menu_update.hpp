#pragma once
// Keeping a document window's bar right without making it again: walk the
// installed bar and change only what differs (an item's enabled flag, a
// text, the items of "Add Cue", "Renumber Cues in Category" and "Open
// Recent" when they no longer match). Making the bar afresh is the fallback
// when the bar cannot be brought into line.
#include "menu_bar_and_events/document_window_menu_bars.hpp"
#include "window_labels/window_labels.hpp"

namespace menus {

// Document items follow the mode; the three generated submenus follow the
// inputs. The first failure ends the walk (what was changed stays).
app::MenuDone update_menu_in_place(const MenuApp& app, const std::vector<app::MenuEntry>& entries,
                                   const std::string& window_label, const DocumentMenuInputs& inputs);
// Only enabled flags and the renumber titles, never the lists: what a change
// of the view mode alone needs.
app::MenuDone update_menu_items(app::MenuLayer& layer, const std::vector<app::MenuEntry>& entries,
                                const DocumentMenuInputs& inputs);
// True when every labelled item id in the bar carries this label and one does.
bool menu_items_belong_to_window(app::MenuLayer& layer, const std::vector<app::MenuEntry>& entries,
                                 const std::string& window_label);

// The whole bar of one document window, on the menus' thread. When the
// window carries a bar of its own of the right shape it is updated in
// place; otherwise (or when that fails) a new bar is made and set. The
// error is the text the document reports.
using DocumentWindowType = window_labels::DocumentWindowType;
enum class MenuRefresh { InPlace, Rebuilt };
MenuResult<MenuRefresh> refresh_document_window_menu(const MenuApp& app, const std::string& window_label,
                                                     DocumentWindowType kind, const DocumentMenuInputs& inputs);
// In place only: fails when the window has no bar or one of another shape.
app::MenuDone update_document_menu_in_place(const MenuApp& app, const std::string& window_label,
                                            DocumentWindowType kind, const DocumentMenuInputs& inputs);
// Makes the window's bar afresh and sets it.
app::MenuDone render_window_menu_for_document_window(const MenuApp& app, const std::string& window_label,
                                                     DocumentWindowType kind, const DocumentMenuInputs& inputs);
// The view mode's enabled flags on the window's bar, when the bar is this
// window's own; a failure is dropped (the next refresh corrects it).
void apply_view_mode_to_window_menu(app::MenuLayer& layer, const std::string& window_label,
                                    const DocumentMenuInputs& inputs);

}  // namespace menus
