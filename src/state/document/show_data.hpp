#pragma once
// What the document actor reads out of a show and writes into it: the show
// read back from the show document's JSON, whose changes count as edits, the
// window states kept in one user's view settings, and the inputs of the
// document menus (view mode, cue categories, visible categories).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_struct/show_file.hpp"
#include "file_struct/view_settings.hpp"
#include "util/expected.hpp"

namespace document_state {

using file_struct::DocumentWindowState;
using file_struct::DocumentWindowType;
using file_struct::ShowFile;
using file_struct::ShowViewMode;

// The show document's JSON text read as a `ShowFile`: the record readers of
// the current schema, with "defaultUsername" taken from the member "root"
// (where the document keeps its primitive top-level fields). The error is
// the reader's text.
util::Expected<ShowFile, std::string> show_file_from_doc_json(std::string_view text);

// The show document's roots besides the cue list: few and small, so the
// document actor reads them around each change instead of the whole show.
inline constexpr std::string_view kCueListRoot = "cues";
const std::vector<std::string>& show_roots_besides_cues();

// The show without its cues (read from those roots' JSON text): everything
// the menus follow and every saved field but the cues.
util::Expected<ShowFile, std::string> show_without_cues_from_doc_json(std::string_view text);

// Whether a change of the show document touches what the show file saves.
// View settings and the other per-user view preferences never count.
bool persisted_show_file_changed(const ShowFile& before, const ShowFile& after);
bool persisted_show_file_changed(std::string_view before_json, std::string_view after_json);

using WindowStates = std::map<DocumentWindowType, DocumentWindowState>;

// The user whose view settings keep the window states: the default user
// when it has an entry, else the first entry; nothing without entries.
const std::string* window_state_user(const ShowFile& show);
WindowStates document_window_states_from_show_file(const ShowFile& show);
// Replaces that user's whole map; a show without entries keeps none.
void set_document_window_states_on_show_file(ShowFile& show, const WindowStates& states);

// The user whose entry gives the menus their view mode and category
// visibility: the local user, else the default user, else the first entry.
const file_struct::UserSettings* menu_state_user(const ShowFile& show, const std::optional<std::string>& local_user);
ShowViewMode get_show_view_mode_from_show_file(const ShowFile& show, const std::optional<std::string>& local_user);
// Ids not marked hidden, in ascending order; none without an entry.
std::vector<file_struct::CueCategoryId> get_visible_cue_category_ids(const ShowFile& show,
                                                                    const std::optional<std::string>& local_user);

}  // namespace document_state
