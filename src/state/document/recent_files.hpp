#pragma once
// Recent files as documents see them: newest first, each with whether the
// file was there when the list was made.
#include "menu_bar_and_events/recent_file.hpp"

namespace document_state {

using menus::RecentFile;
using menus::RecentFiles;
using menus::RecentFileStatus;

}  // namespace document_state
