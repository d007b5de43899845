/*
 * Checks how titles, dialog suggestions and file names follow from a document's paths.
 * DocumentPaths holds the path of the saved show and that of the PDF it came from, and either may
 * be absent; the three helpers build the cases. The rules differ in how they treat case and
 * repeated extensions, so the tables pair similar inputs whose results part.
 */
#include "state/document/names.hpp"

#include <gtest/gtest.h>

namespace document_state {
namespace {

DocumentPaths saved_at(const char* path) { return {fs::path(path), std::nullopt}; }
DocumentPaths from_pdf(const char* path) { return {std::nullopt, fs::path(path)}; }
DocumentPaths never_saved() { return {}; }

// A PDF name loses its extension while a show keeps .shw. The bytes \xff\xfe are not valid UTF-8,
// so that title falls back to "Script 1".
TEST(DocumentNames, TitlesFollowThePathAndTheSavedFlag) {
  const struct {
    DocumentPaths paths;
    bool saved;
    const char* title;
  } cases[] = {
      {from_pdf("/scripts/Hamlet.pdf"), false, "Hamlet - unsaved"},
      {from_pdf("/scripts/Hamlet.pdf"), true, "Hamlet"},
      {saved_at("/shows/Hamlet.shw"), true, "Hamlet.shw"},
      {saved_at("/shows/Hamlet.shw"), false, "Hamlet.shw - edited"},
      {never_saved(), false, "New File - unsaved"},
      {never_saved(), true, "New File"},
      {saved_at("/shows/\xff\xfe.shw"), true, "Script 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_window_title(c.paths, c.saved), c.title);
}

TEST(DocumentNames, DialogueNameDropsAFinalShwInAnyCase) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/shows/Notes.SHW", "Notes"}, {"/shows/Notes.shw", "Notes"}, {"/shows/Notes.ShW", "Notes"},
      {"/shows/.shw", ""},           {"/shows/Notes.txt", "Notes.txt"}, {"/shows/a.shw.bak", "a.shw.bak"},
  };
  for (const auto& c : cases) EXPECT_EQ(document_dialogue_name(saved_at(c.path)), c.name) << c.path;
  EXPECT_EQ(document_dialogue_name(from_pdf("/s/Hamlet.pdf")), "Hamlet");
}

TEST(DocumentNames, WidgetsTitleCarriesNoSuffix) {
  EXPECT_EQ(widgets_window_title(never_saved()), "New File - Widgets");
  EXPECT_EQ(widgets_window_title(saved_at("/a/Show.shw")), "Show.shw - Widgets");
}

// Plan.SHW.pdf without .pdf is Plan.SHW, which already ends in the extension in some case, so no
// second .shw is added.
TEST(SaveDialogSuggestion, ProposesANameAndAFolder) {
  const struct {
    DocumentPaths paths;
    SaveDialogSuggestion expected;
  } cases[] = {
      {saved_at("/shows/Hamlet.shw"), {"Hamlet.shw", fs::path("/shows")}},
      {from_pdf("/scripts/Hamlet.pdf"), {"Hamlet.shw", fs::path("/scripts")}},
      {from_pdf("/scripts/Plan.SHW.pdf"), {"Plan.SHW", fs::path("/scripts")}},
      {never_saved(), {"New File.shw", std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(save_dialog_suggestion(c.paths), c.expected);
}

// The last extension is replaced, so x.tar.gz becomes x.tar.shw; .hidden counts as a name without
// one and gets .shw appended.
TEST(PathHelpers, EnsureShwExtension) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"/a/Draft", "/a/Draft.shw"},     {"/a/Draft.SHW", "/a/Draft.SHW"}, {"/a/x.shw.bak", "/a/x.shw.shw"},
      {"/a/x.tar.gz", "/a/x.tar.shw"}, {"/a/.hidden", "/a/.hidden.shw"}, {"/a/Draft.txt", "/a/Draft.shw"},
  };
  for (const auto& c : cases) {
    fs::path path(c.in);
    ensure_shw_extension(path);
    EXPECT_EQ(path, fs::path(c.out)) << c.in;
  }
}

TEST(PathHelpers, FileNameOfAPathWithoutOneIsScript1) {
  EXPECT_EQ(file_name_of("/shows/Hamlet.shw"), "Hamlet.shw");
  EXPECT_EQ(file_name_of("/"), "Script 1");
  EXPECT_EQ(file_name_of(""), "Script 1");
  EXPECT_EQ(file_name_of("/a/.."), "Script 1");
}

// Each lower-case .shw is replaced, not just the last, and .SHW is left alone.
TEST(PathHelpers, ExportedPdfName) {
  EXPECT_EQ(exported_pdf_name("Show.shw"), "Show.pdf");
  EXPECT_EQ(exported_pdf_name("a.shw.shw"), "a.pdf.pdf");
  EXPECT_EQ(exported_pdf_name("Show.SHW"), "Show.SHW");
  EXPECT_EQ(exported_pdf_name("Show"), "Show");
}

}  // namespace
}  // namespace document_state
