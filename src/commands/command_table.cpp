// The command table. Commands whose subsystems are not built yet are
// answered as unknown until their rows are added.
#include "commands/command_table.hpp"

#include <array>

#include "commands/app_commands.hpp"
#include "commands/window_commands.hpp"
#include "global_windows/documentation_pages.hpp"

namespace commands {
namespace {

using T = ArgType;

constexpr std::array kCommands{
    // Windows, help and links
    task_command("open_widgets_window_command", {}, open_widgets_window_command),
    task_command("open_osc_log_window_command", {}, open_osc_log_window_command),
    task_command("open_outgoing_osc_log_window_command", {}, open_outgoing_osc_log_window_command),
    task_command("open_acknowledgements_window_command", {}, open_acknowledgements_window_command),
    task_command("open_documentation_window_command",
                 {enum_arg("documentationType", global_windows::kDocumentationWindowPages, true)},
                 open_documentation_window_command),
    task_command("open_external_url_command", {required_arg("url", T::Text)}, open_external_url_command),
    task_command("open_website_command", {}, open_website_command),
    // Settings and the application
    sync_command("title_bar_double_click", {}, title_bar_double_click),
    task_command("report_error", {required_arg("message", T::Text)}, report_error),
    sync_command("is_debug", {}, is_debug),
};

}  // namespace

std::span<const CommandSpec> command_table() { return kCommands; }

const CommandSpec* find_command(std::string_view name) {
  for (const auto& spec : kCommands)
    if (spec.name == name) return &spec;
  return nullptr;
}

}  // namespace commands
