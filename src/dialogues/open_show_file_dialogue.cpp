/*
 * Hands the desktop a picker whose filter names the extension without its dot, and moves `chosen`
 * in as its callback.
 */
#include "dialogues/open_show_file_dialogue.hpp"

namespace dialogues {

void open_show_file_dialogue(const app::AppHandle& app, std::function<void(std::optional<std::string>)> chosen,
                             std::string parent_label) {
  app.desktop->pick_file(app::FileDialog{"Open Orvelle File", {{"shw_file", {"shw"}}}, {}, {}, std::move(parent_label)},
                         std::move(chosen));
}

}  // namespace dialogues
