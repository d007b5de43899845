#pragma once
// The picker for one show file ("Open Orvelle File", ".shw" files only)
// that the Open menu items and the page's open command show. It returns at
// once; `chosen` runs once with the file, or nothing when the user
// cancelled, on the desktop's thread, and should only start a task. It
// belongs to the window `parent_label` (the one the user asked from).
#include <functional>
#include <optional>
#include <string>

#include "app/app_handle.hpp"

namespace dialogues {

void open_show_file_dialogue(const app::AppHandle& app, std::function<void(std::optional<std::string>)> chosen,
                             std::string parent_label = {});

}  // namespace dialogues
