// The command table. Commands whose subsystems are not built yet are
// answered as unknown until their rows are added.
#include "commands/command_table.hpp"

#include <array>

#include "commands/app_commands.hpp"
#include "commands/collaboration_commands.hpp"
#include "commands/document_commands.hpp"
#include "commands/file_commands.hpp"
#include "commands/merge_commands.hpp"
#include "commands/osc_commands.hpp"
#include "commands/pdf_import_commands.hpp"
#include "commands/pdf_migration_commands.hpp"
#include "commands/settings_commands.hpp"
#include "commands/window_commands.hpp"
#include "global_windows/documentation_pages.hpp"

namespace commands {
namespace {

using T = ArgType;

// A whole show, read straight from a JSON body's text, and the script PDF
// when the page changed it: the arguments of every save.
constexpr ArgList kShowAndPdf{decoded_arg("showFile", read_show_file, read_record_text<file_struct::ShowFile>),
                              optional_arg("pdfData", T::Bytes)};

// Each row ties the name a page sends to its arguments and its handler. The array's length and
// element type are deduced, so a new row needs no count, but all rows must have one type, whether
// task_command or sync_command makes them. Argument names are a contract with the handler: the
// join row declares "address" as Ipv4 and "port" as U16, and its handler reads
// args.text("address") and args.u16("port"). Rename one side alone and they no longer meet. Names
// must be unique, as find_command stops at the first match. Being constexpr, each row must be a
// constant expression.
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
    sync_command("restart_app", {}, restart_app),
    sync_command("check_for_updates_command", {}, check_for_updates_command),
    sync_command("title_bar_double_click", {}, title_bar_double_click),
    sync_command("log_frontend", {required_arg("level", T::Text), required_arg("message", T::Text)}, log_frontend),
    task_command("report_error", {required_arg("message", T::Text)}, report_error),
    sync_command("is_debug", {}, is_debug),
    // A document's replicas, PDF, saves and window geometry
    task_command("get_crdt_snapshot_command", {enum_arg("docKind", kDocKindNames)}, get_crdt_snapshot_command),
    task_command("process_internal_crdt_event_command",
                 {enum_arg("docKind", kDocKindNames), required_arg("update", T::Bytes), optional_arg("vv", T::Bytes),
                  required_arg("generation", T::U64)},
                 process_internal_crdt_event_command),
    task_command("sync_crdt_vv_command",
                 {enum_arg("docKind", kDocKindNames), required_arg("vv", T::Bytes), required_arg("generation", T::U64)},
                 sync_crdt_vv_command),
    task_command("get_crdt_root_state_command", {enum_arg("docKind", kDocKindNames)}, get_crdt_root_state_command),
    task_command("get_document_pdf", {}, get_document_pdf),
    task_command("get_document_pdf_info", {}, get_document_pdf_info),
    task_command("get_document_pdf_range", {required_arg("offset", T::U64), required_arg("length", T::U64)},
                 get_document_pdf_range),
    task_command("mark_document_edited_command", {}, mark_document_edited_command),
    // Without "pdfData" a save writes the PDF the document keeps.
    task_command("save_showfile_command", kShowAndPdf, save_showfile_command),
    task_command("save_as_showfile_command", kShowAndPdf, save_as_showfile_command),
    task_command("set_document_window_state_command",
                 {enum_arg("windowType", kDocumentWindowTypeNames),
                  record_arg("windowState", check_document_window_state)},
                 set_document_window_state_command),
    // Collaboration
    task_command("start_collaboration_server_command", {}, start_collaboration_server_command),
    task_command("save_and_start_collaboration_server_command", kShowAndPdf,
                 save_and_start_collaboration_server_command),
    task_command("stop_collaboration_server_command", {}, stop_collaboration_server_command),
    task_command("get_collaboration_client_count_command", {}, get_collaboration_client_count_command),
    task_command("get_collab_server_socket_address_command", {}, get_collab_server_socket_address_command),
    task_command("get_collaboration_role_command", {}, get_collaboration_role_command),
    task_command("get_active_collaboration_usernames_command", {}, get_active_collaboration_usernames_command),
    task_command("get_effective_username_command", {}, get_effective_username_command),
    task_command("join_collaboration_server_command",
                 {required_arg("address", T::Ipv4), required_arg("port", T::U16)}, join_collaboration_server_command),
    task_command("find_mdns_servers_command", {}, find_mdns_servers_command),
    // Opening documents, recent files and files the pages write
    task_command("new_window_open_file", {}, new_window_open_file),
    task_command("new_blank_file", {}, new_blank_file),
    task_command("new_window_with_file", {optional_arg("file", T::Text)}, new_window_with_file),
    task_command("get_recent_file_paths", {}, get_recent_file_paths),
    task_command("remove_recent_file_entry_command", {required_arg("path", T::Text)}, remove_recent_file_entry_command),
    task_command("delete_recent_file_command", {required_arg("path", T::Text)}, delete_recent_file_command),
    task_command("reveal_recent_file_in_folder_command", {required_arg("path", T::Text)},
                 reveal_recent_file_in_folder_command),
    task_command("save_string", {required_arg("string", T::Text), required_arg("filePath", T::Text)}, save_string),
    task_command("save_pdf_file", {required_arg("data", T::Bytes)}, save_pdf_file),
    sync_command("corrupted_pdf_message", {}, corrupted_pdf_message),
    // Cue positions carried over to a revised script PDF
    task_command("migrate_cue_positions_from_pdfs",
                 {required_arg("oldPdfData", T::Bytes), optional_arg("newPdfData", T::Bytes),
                  optional_arg("newPdfJobId", T::Text), required_arg("cuesJson", T::Text), optional_arg("jobId", T::Text)},
                 migrate_cue_positions_from_pdfs),
    sync_command("migrate_cue_positions",
                 {required_arg("oldDocJson", T::Text), required_arg("newDocJson", T::Text),
                  required_arg("cuesJson", T::Text)},
                 migrate_cue_positions),
    // PDF import: files into import jobs, their scans and optimisation, new shows from them
    task_command("load_pdf_import_file", {required_arg("path", T::Text)}, load_pdf_import_file),
    task_command("pick_pdf_import_file", {}, pick_pdf_import_file),
    // Another show file read for the merge dialog
    task_command("parse_shw_file_from_path", {required_arg("path", T::Text)}, parse_shw_file_from_path),
    task_command("prepare_merge_shw_file", {}, prepare_merge_shw_file),
    sync_command("get_pdf_import_bytes", {required_arg("importJobId", T::Text)}, get_pdf_import_bytes),
    sync_command("clear_pdf_import_job", {required_arg("importJobId", T::Text)}, clear_pdf_import_job),
    sync_command("take_pending_pdf_import_command", {}, take_pending_pdf_import_command),
    task_command("scan_pdf_text_content",
                 {optional_arg("pdfData", T::Bytes), optional_arg("importJobId", T::Text),
                  optional_arg("jobId", T::Text)},
                 scan_pdf_text_content),
    sync_command("cancel_pdf_inspection_command", {required_arg("jobId", T::Text)}, cancel_pdf_inspection_command),
    task_command("check_pdf_optimization", {required_arg("importJobId", T::Text), optional_arg("jobId", T::Text)},
                 check_pdf_optimization),
    task_command("optimize_pdf_for_import", {required_arg("importJobId", T::Text), required_arg("fileName", T::Text)},
                 optimize_pdf_for_import),
    sync_command("cancel_pdf_optimization_command", {required_arg("jobId", T::Text)},
                 cancel_pdf_optimization_command),
    task_command("new_document_from_pdf",
                 {required_arg("importJobId", T::Text), optional_arg("pdfPath", T::Text),
                  optional_arg("saveDirectory", T::Text)},
                 new_document_from_pdf),
    // A show's OSC server, its message logs and outgoing messages
    task_command("get_server_status", {}, get_server_status),
    task_command("get_osc_server_enabled", {}, get_osc_server_enabled),
    task_command("set_osc_server_enabled", {enum_arg("enabled", kOscServerToggleEnabledResultNames)},
                 set_osc_server_enabled),
    task_command("get_osc_network_settings", {}, get_osc_network_settings),
    task_command("set_osc_network_settings",
                 {required_arg("port", T::U16), record_arg("interface", check_network_interface)},
                 set_osc_network_settings),
    task_command("get_osc_message_log_command", {}, get_osc_message_log_command),
    task_command("clear_osc_message_log_command", {}, clear_osc_message_log_command),
    task_command("get_osc_send_log_command", {}, get_osc_send_log_command),
    task_command("clear_osc_send_log_command", {}, clear_osc_send_log_command),
    task_command("send_osc_command", {record_arg("args", check_send_osc_arguments)}, send_osc_command),
    task_command("get_available_hosting_interfaces", {}, get_available_hosting_interfaces),
};

}  // namespace

// The span points into kCommands and copies nothing. The array has static storage, so the span and
// the addresses of its rows stay valid for the whole run, and since the rows are constant, several
// threads can read them without a lock. Rows are grouped by subject, not sorted by name, so a
// reader must not use a binary search on them. Their order has no effect on a lookup while the
// names are unique.
std::span<const CommandSpec> command_table() { return kCommands; }

// Finds a row by its exact name, case included. The suffix "_command" is part of some names and
// not of others, and nothing here adds or strips it: "restart_app" is found, "restart_app_command"
// is not, while "check_for_updates_command" needs its suffix. A changed name therefore has to
// change in the pages at the same time. `name` is only read during the call; the result points
// into the table and not into the caller's text, so the request's string may go away afterwards.
const CommandSpec* find_command(std::string_view name) {
  // The loop variable has to be a reference: its address is returned, and with a copy per row that
  // address would dangle as soon as the function ended. The scan goes from the top, so
  // "open_widgets_window_command" matches on the first comparison, while
  // "get_available_hosting_interfaces", the last row, is compared with every row before it. That
  // is a few dozen short comparisons for one request, which is why no index is kept beside the
  // table that would have to follow its changes.
  for (const auto& spec : kCommands)
    if (spec.name == name) return &spec;
  // An unknown name is an ordinary outcome, not an exception, so a caller must test for null
  // before it reads the row's arguments or handler. A handler that is declared in a header but has
  // no row in the table ends here too: the row alone makes a command reachable by name.
  return nullptr;
}

}  // namespace commands
