/*
 * Derives names from the two optional paths by text and path operations alone, without reading the
 * disk. document_file_name makes the basic choice, and the titles, the dialogue name and the
 * suggestion for an unsaved show build on it, so changing its order of preference changes them
 * too. Extensions are judged without regard to ASCII case, except in exported_pdf_name.
 */
#include "state/document/names.hpp"

#include <algorithm>
#include <cctype>

#include "util/utf8.hpp"

namespace document_state {

namespace {

constexpr const char* kNoFileName = "Script 1";
constexpr const char* kNewFileName = "New File";

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // The size test comes first because this form of std::equal reads b for the whole length of a.
  // The casts keep bytes above 127 from reaching tolower as negative values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Compares plain text, so a name that is just ".shw" matches, while has_extension sees no
// extension in it.
bool ends_with_shw(std::string_view name) {
  return name.size() >= 4 && equals_ignoring_ascii_case(name.substr(name.size() - 4), ".shw");
}

std::optional<fs::path> parent_folder(const std::optional<fs::path>& path) {
  if (!path || !path->has_parent_path()) return std::nullopt;
  return path->parent_path();
}

}  // namespace

std::string lossy_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = util::utf8_sequence_length(text, at);
    // A length of zero means no valid sequence starts here. Stepping one byte gives one U+FFFD per
    // bad byte and guarantees the loop ends.
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      at += 1;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string file_name_of(const fs::path& path) {
  const fs::path name = path.filename();
  const std::string text = name.string();
  if (text.empty() || text == "." || text == ".." || !util::is_valid_utf8(text)) return kNoFileName;
  return text;
}

bool has_extension(const fs::path& path, std::string_view extension) {
  const std::string ext = path.extension().string();  // with its dot; empty for ".hidden"
  // The size test also ensures ext is not empty, as substr(1) on an empty view would throw.
  return ext.size() == extension.size() + 1 && equals_ignoring_ascii_case(std::string_view(ext).substr(1), extension);
}

void ensure_shw_extension(fs::path& path) {
  // "Play.SHW" stays as it is, while "Play.pdf" and "Play" both become "Play.shw".
  if (has_extension(path, "shw") && util::is_valid_utf8(path.extension().string())) return;
  path.replace_extension("shw");
}

std::string document_file_name(const DocumentPaths& paths) {
  if (paths.file_path) return file_name_of(*paths.file_path);
  if (paths.source_pdf_path) {
    const std::string stem = paths.source_pdf_path->stem().string();
    if (!stem.empty() && util::is_valid_utf8(stem)) return stem;
    return file_name_of(*paths.source_pdf_path);
  }
  return kNewFileName;
}

std::string document_dialogue_name(const DocumentPaths& paths) {
  std::string name = document_file_name(paths);
  if (ends_with_shw(name)) name.resize(name.size() - 4);
  return name;
}

std::string script_window_title(const DocumentPaths& paths, bool saved) {
  std::string title = document_file_name(paths);
  if (!saved) title += paths.file_path ? " - edited" : " - unsaved";
  return title;
}

std::string widgets_window_title(const DocumentPaths& paths) { return document_file_name(paths) + " - Widgets"; }

std::string save_dialog_file_name(const DocumentPaths& paths) {
  if (paths.file_path) return file_name_of(*paths.file_path);
  std::string name = document_file_name(paths);
  // Appends instead of replacing, so a PDF stem such as "Act 1.2" becomes "Act 1.2.shw" and keeps
  // its ".2".
  if (!has_extension(fs::path(name), "shw")) name += ".shw";
  return name;
}

SaveDialogSuggestion save_dialog_suggestion(const DocumentPaths& paths) {
  auto folder = parent_folder(paths.file_path);
  // A bare file name has no parent, so it too falls back to the PDF's folder.
  if (!folder) folder = parent_folder(paths.source_pdf_path);
  return {save_dialog_file_name(paths), std::move(folder)};
}

std::string exported_pdf_name(const std::string& show_file_name) {
  if (show_file_name.size() < 4 || show_file_name.compare(show_file_name.size() - 4, 4, ".shw") != 0) {
    return show_file_name;
  }
  std::string name;
  for (std::size_t at = 0; at < show_file_name.size();) {
    // Near the end compare looks at fewer than four characters and cannot match. "a.shw.b.shw"
    // becomes "a.pdf.b.pdf".
    if (show_file_name.compare(at, 4, ".shw") == 0) {
      name += ".pdf";
      at += 4;
    } else {
      name += show_file_name[at++];
    }
  }
  return name;
}

}  // namespace document_state
