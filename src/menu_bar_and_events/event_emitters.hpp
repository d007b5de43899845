#pragma once
// What document menu items tell the page: the show lives in the page's
// replica, so the core only names the user's choice and the page acts. Each
// event goes, without payload, to the one window whose menu bar was used;
// the two saves go to that document's script window, and not at all while
// the document reports a save running. Nothing here reports a failure.
#include <string>

#include "app/app_handle.hpp"

namespace event_emitters {

void goto_cue(const app::AppHandle& app, std::string label);
void undo(const app::AppHandle& app, std::string label);
void redo(const app::AppHandle& app, std::string label);
void zoom_in(const app::AppHandle& app, std::string label);
void zoom_out(const app::AppHandle& app, std::string label);
void export_pdf(const app::AppHandle& app, std::string label);
void select_all(const app::AppHandle& app, std::string label);
void clear_cue_selection(const app::AppHandle& app, std::string label);
void export_table(const app::AppHandle& app, std::string label);
void open_preferences(const app::AppHandle& app, std::string label);
void open_find(const app::AppHandle& app, std::string label);
void open_renumber_cues(const app::AppHandle& app, std::string label);
void edit_performance_layout(const app::AppHandle& app, std::string label);
void toggle_edit_performance_mode(const app::AppHandle& app, std::string label);
void open_about_show_file(const app::AppHandle& app, std::string label);
void merge_show_file(const app::AppHandle& app, std::string label);

// Start a task and return at once.
void save_show_file(const app::AppHandle& app, std::string label);
void save_as_show_file(const app::AppHandle& app, std::string label);

}  // namespace event_emitters
