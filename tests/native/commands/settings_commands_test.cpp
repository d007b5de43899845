// The settings commands on a real settings file in a temporary folder.
#include <gtest/gtest.h>

#include <fstream>

#include "commands/dispatcher.hpp"
#include "commands/settings_commands.hpp"
#include "fake_desktop.hpp"
#include "settings/theme_preference.hpp"

namespace commands {
namespace {

// Adds a settings store to the fake application. The folder must be declared before the store,
// which is built from its path, and which is therefore destroyed before the folder is removed.
struct SettingsApp : test_support::FakeApp {
  test_support::TempFolder folder;
  settings::SettingsStore store{folder.path};

  // The base class builds the handle before the store exists, so the pointer can only be set here.
  SettingsApp() { handle.settings = &store; }

  std::filesystem::path file() const { return folder.path / "orvelle-settings.json"; }
  // Replaces the whole file, and closes it at the end of the statement so that the store sees the
  // full text.
  void write_file(const std::string& text) { std::ofstream(file()) << text; }
  // Reads the file anew at each call, so the tests compare what was really saved and not what the
  // store holds in memory. Parsing throws if the file is missing or damaged.
  Json on_disk() const {
    std::ifstream in(file());
    return Json::parse(in);
  }

  // Sends one command from the given window and runs it to its answer. A command that never
  // resolves comes back as the failure "no answer".
  CommandReply run(std::string name, Json args = Json::object(), std::string label = "Document:1-Pdf") {
    std::optional<CommandReply> answer;
    CommandRequest req{std::move(name), std::move(args), std::move(label)};
    Resolver resolve = [&answer](CommandReply reply) { answer = std::move(reply); };
    EXPECT_TRUE(dispatch_command(handle, req, resolve));
    drain();
    return answer.value_or(CommandReply::failure("no answer"));
  }
  // For commands expected to succeed: a failure is reported with its text, and the bare JSON
  // answer is returned.
  Json value(std::string name, Json args = Json::object()) {
    auto reply = run(std::move(name), std::move(args));
    EXPECT_FALSE(reply.failed) << reply.error;
    return std::get<Json>(reply.value);
  }
};

// Only a real boolean counts as stored. The text "false" and the number 0 are not converted: both
// answer true, and true replaces them on disk.
TEST(SettingsCommands, AutoUpdateDefaultsToTrueAndRepairsWhatIsNotABoolean) {
  struct Case {
    const char* file;  // empty: no file
    bool answer;
    Json stored_after;
  } cases[] = {
      {"", true, true},
      {R"({"auto_update":"false"})", true, true},
      {R"({"auto_update":0})", true, true},
      {R"({"auto_update":false})", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SettingsApp app;
    // With no file written, the check of the disk below also proves that reading the setting
    // created the file.
    if (*c.file) app.write_file(c.file);
    EXPECT_EQ(app.value("get_autoupdate"), Json(c.answer));
    EXPECT_EQ(app.on_disk()["auto_update"], c.stored_after);
  }
  SettingsApp app;
  EXPECT_EQ(app.value("set_autoupdate", {{"autoUpdate", false}}), Json(false));
  EXPECT_EQ(app.on_disk()["auto_update"], Json(false));
}

TEST(SettingsCommands, ThemeIsStoredAsQuotedNameAndReadBack) {
  SettingsApp app;
  (void)app.bus.listen("Document:1-Pdf", "ThemeChange", 1, std::string("Document:1-Pdf"));
  (void)app.bus.listen("Document:2-Pdf", "ThemeChange", 1, std::string("Document:2-Pdf"));
  EXPECT_EQ(app.value("set_theme_value", {{"systemTheme", "dark"}}), Json("dark"));
  // The preference is kept as JSON text inside a JSON string, so dark is stored with its own
  // quotes.
  EXPECT_EQ(app.on_disk()["theme-preference"], Json("\"dark\""));
  EXPECT_EQ(app.value("get_theme_value"), Json("dark"));
  ASSERT_EQ(app.delivered.size(), 1u);  // the calling window only
  EXPECT_EQ(app.delivered[0].webview, "Document:1-Pdf");
  EXPECT_EQ(app.delivered[0].payload_json, "\"dark\"");
  EXPECT_EQ(app.desktop.appearances, std::vector<app::Appearance>{app::Appearance::Dark});
}

// The stored string is itself parsed as JSON. A bare dark does not parse, so the default is
// answered and the text stays; a quoted light parses even with spaces around it. A number or an
// absent key is replaced by the bare name system, which reads back as system too.
TEST(SettingsCommands, StoredThemeForms) {
  struct Case {
    const char* file;
    const char* answer;
    Json stored_after;
  } cases[] = {
      {R"({"theme-preference":"dark"})", "system", "dark"},  // bare name: default, left alone
      {R"({"theme-preference":" \"light\" "})", "light", " \"light\" "},
      {R"({"theme-preference":5})", "system", "system"},
      {R"({})", "system", "system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    SettingsApp app;
    app.write_file(c.file);
    EXPECT_EQ(app.value("get_theme_value"), Json(c.answer));
    EXPECT_EQ(app.on_disk()["theme-preference"], c.stored_after);
  }
}

TEST(SettingsCommands, PdfContentThemeWorksTheSameWithoutTouchingTheAppearance) {
  SettingsApp app;
  EXPECT_EQ(app.value("get_pdf_content_theme_value"), Json("light"));
  // The getter writes the default as a bare name, while the setter below stores its value with
  // quotes.
  EXPECT_EQ(app.on_disk()["pdf-content-theme-preference"], Json("light"));
  EXPECT_EQ(app.value("set_pdf_content_theme_value", {{"pdfContentTheme", "followAppTheme"}}), Json("followAppTheme"));
  EXPECT_EQ(app.on_disk()["pdf-content-theme-preference"], Json("\"followAppTheme\""));
  EXPECT_EQ(app.value("get_pdf_content_theme_value"), Json("followAppTheme"));
  EXPECT_TRUE(app.desktop.appearances.empty());
}

// Names are matched by exact case, so Dark is refused while the arguments are read and the stored
// light survives.
TEST(SettingsCommands, ThemeOutsideTheThreeValuesChangesNothing) {
  SettingsApp app;
  app.write_file(R"({"theme-preference":"\"light\""})");
  auto reply = app.run("set_theme_value", {{"systemTheme", "Dark"}});
  EXPECT_EQ(reply.error,
            "invalid args `systemTheme` for command `set_theme_value`: unknown variant `Dark`, expected one of "
            "`system`, `light`, `dark`");
  EXPECT_EQ(app.on_disk()["theme-preference"], Json("\"light\""));
  EXPECT_TRUE(app.desktop.appearances.empty());
}

TEST(SettingsCommands, UserNamesAreTrimmedAndEmptyMeansNone) {
  // The argument and the value expected both as the answer and on disk. Blank, null and absent
  // names all mean none.
  struct Case {
    Json args;
    Json stored;
  } cases[] = {
      {{{"username", "  Ann Smith \t"}}, "Ann Smith"},
      {{{"username", "   "}}, nullptr},
      {{{"username", nullptr}}, nullptr},
      {Json::object(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    SettingsApp app;
    // Starting from an old name shows that none is written as null and does not merely leave the
    // file as it was.
    app.write_file(R"({"username":"Old"})");
    EXPECT_EQ(app.value("set_username_command", c.args), c.stored);
    EXPECT_EQ(app.on_disk()["username"], c.stored);
    // Without a collaboration, a document's pages edit under the same name.
    EXPECT_EQ(app.value("get_effective_username_command"), c.stored);
  }
  SettingsApp app;
  // A blank name already on disk also reads as none, so the rule holds for reading and not only
  // for saving.
  app.write_file(R"({"username":"   "})");
  EXPECT_EQ(app.value("get_username_command"), Json(nullptr));
}

// With a damaged file the getters answer their defaults, and setting the theme still answers,
// sends its event and changes the appearance, though nothing can be saved.
TEST(SettingsCommands, UnreadableStoreShowsTheErrorAndAnswersTheFallback) {
  SettingsApp app;
  app.write_file("{not json");
  (void)app.bus.listen("Document:1-Pdf", "ThemeChange", 1, std::nullopt);
  EXPECT_EQ(app.value("get_autoupdate"), Json(true));
  EXPECT_EQ(app.value("get_theme_value"), Json("system"));
  EXPECT_EQ(app.value("get_username_command"), Json(nullptr));
  EXPECT_EQ(app.value("set_theme_value", {{"systemTheme", "light"}}), Json("light"));
  EXPECT_EQ(app.delivered.size(), 1u);  // the event still goes out
  EXPECT_EQ(app.desktop.appearances, std::vector<app::Appearance>{app::Appearance::Light});
  // Every call meets the damage; one dialog says so while it is open.
  ASSERT_EQ(app.desktop.dialogs.size(), 1u);
  EXPECT_EQ(app.desktop.dialogs[0].title, "Error: Could not read from settings on disk");
  std::ifstream in(app.file());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{not json");  // never overwritten
  // Gives the one open dialog its answer, so that its callback is not left waiting when the app is
  // torn down.
  app.desktop.answer_dialog(true);
}

TEST(SettingsCommands, DocumentationLastPageTakesOnlyHelpPageIds) {
  SettingsApp app;
  EXPECT_EQ(app.value("set_documentation_last_page_command", {{"page", "OscApi"}}), Json(nullptr));
  EXPECT_EQ(app.on_disk()["documentation_last_page"], Json("OscApi"));
  // The refused page must leave the earlier one in place, which the next line checks.
  EXPECT_TRUE(app.run("set_documentation_last_page_command", {{"page", "Nope"}}).failed);
  EXPECT_EQ(app.on_disk()["documentation_last_page"], Json("OscApi"));
}

// The name lists are indexed by enumerator value, so they must keep the order of the enumerations,
// counted from zero without gaps. The loops run over the lists, so a new enumerator is only
// checked once its name is added.
TEST(SettingsCommands, ThemeNameListsFollowTheSettingsEnumerations) {
  for (size_t i = 0; i < kUserThemeNames.size(); ++i)
    EXPECT_EQ(kUserThemeNames[i], settings::to_string(static_cast<settings::UserThemePreference>(i)));
  for (size_t i = 0; i < kPdfContentThemeNames.size(); ++i)
    EXPECT_EQ(kPdfContentThemeNames[i], settings::to_string(static_cast<settings::PdfContentThemePreference>(i)));
}

}  // namespace
}  // namespace commands
