// The command table. Commands whose subsystems are not built yet are
// answered as unknown until their rows are added.
#include "commands/command_table.hpp"

#include <array>

#include "commands/app_commands.hpp"
#include "commands/settings_commands.hpp"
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
    sync_command("set_documentation_last_page_command",
                 {enum_arg("page", global_windows::kDocumentationWindowPages)}, set_documentation_last_page_command),
    // Settings and the application
    sync_command("get_username_command", {}, get_username_command),
    sync_command("set_username_command", {optional_arg("username", T::Text)}, set_username_command),
    sync_command("get_theme_value", {}, get_theme_value),
    sync_command("set_theme_value", {enum_arg("systemTheme", kUserThemeNames)}, set_theme_value),
    sync_command("get_pdf_content_theme_value", {}, get_pdf_content_theme_value),
    sync_command("set_pdf_content_theme_value", {enum_arg("pdfContentTheme", kPdfContentThemeNames)},
                 set_pdf_content_theme_value),
    sync_command("get_autoupdate", {}, get_autoupdate),
    sync_command("set_autoupdate", {required_arg("autoUpdate", T::Bool)}, set_autoupdate),
    sync_command("title_bar_double_click", {}, title_bar_double_click),
    sync_command("log_frontend", {required_arg("level", T::Text), required_arg("message", T::Text)}, log_frontend),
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
