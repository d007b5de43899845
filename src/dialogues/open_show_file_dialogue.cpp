#include "dialogues/open_show_file_dialogue.hpp"

namespace dialogues {

app::FileDialog open_show_file_picker() { return app::FileDialog{"Open Orvelle File", {{"shw_file", {"shw"}}}, {}, {}, {}}; }

void open_show_file_dialogue(const app::AppHandle& app, std::function<void(std::optional<std::string>)> chosen) {
  app.desktop->pick_file(open_show_file_picker(), std::move(chosen));
}

}  // namespace dialogues
