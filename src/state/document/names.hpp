#pragma once
// What a document is called: in its window titles, in confirmation dialogs
// and in the save dialog's suggestion. Derived from where the show is saved
// (or the PDF it was made from) and whether it is saved; never stored.
#include <filesystem>
#include <optional>
#include <string>

namespace document_state {

namespace fs = std::filesystem;

struct DocumentPaths {
  std::optional<fs::path> file_path;        // where the show was read from or last saved to
  std::optional<fs::path> source_pdf_path;  // the PDF a new show was made from
};

// The file name of `file_path`; else the stem of the source PDF; else "New File".
std::string document_file_name(const DocumentPaths& paths);
// The name without a final ".shw" (any letter case), for confirmation dialogs.
std::string document_dialogue_name(const DocumentPaths& paths);
// The name, with " - unsaved" (never saved) or " - edited" (saved, changed since).
std::string script_window_title(const DocumentPaths& paths, bool saved);
std::string widgets_window_title(const DocumentPaths& paths);

// The name to propose in a save dialog: the saved file's own name, or the
// document's name with ".shw" appended unless it already ends so.
std::string save_dialog_file_name(const DocumentPaths& paths);

struct SaveDialogSuggestion {
  std::string file_name;
  std::optional<fs::path> folder;  // the saved file's folder, else the PDF's
  bool operator==(const SaveDialogSuggestion&) const = default;
};
SaveDialogSuggestion save_dialog_suggestion(const DocumentPaths& paths);

// The name of the PDF export proposed for a show saved as `show_file_name`:
// a name ending in ".shw" has every ".shw" replaced by ".pdf".
std::string exported_pdf_name(const std::string& show_file_name);

// Path helpers shared by the document code.
// The last component as text, or "Script 1" when there is none or it is not UTF-8.
std::string file_name_of(const fs::path& path);
// Gives the path the extension "shw" unless it has it in some letter case.
void ensure_shw_extension(fs::path& path);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view text);
// The extension without its dot, compared ignoring ASCII case.
bool has_extension(const fs::path& path, std::string_view extension);

}  // namespace document_state
