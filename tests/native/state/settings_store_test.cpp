/*
 * Checks how the settings file is created, read, protected and saved, and how single stored values
 * are understood. The start-up tests run initialize_persistent_store on a store in a temporary
 * folder, with hooks that record applied themes and reported errors, and then compare the file on
 * disk. A damaged file is reported once and left as it was, and the store refuses to open it
 * afterwards. The value tests pass JSON straight to the conversion functions, where nullopt stands
 * for an absent key.
 */
#include "settings/settings_store.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings/initialize_persistent_store.hpp"
#include "settings/setting_values.hpp"
#include "../logging/temp_folder.hpp"

namespace settings {
namespace {

using Json = nlohmann::ordered_json;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Records what the start-up hooks are called with. Both hooks capture this, so the object must
// stay alive and in place for as long as they may be called.
struct Startup {
  std::vector<UserThemePreference> applied;
  std::vector<std::string> errors;
  StoreStartupHooks hooks() {
    return StoreStartupHooks{
        .apply_theme = [this](UserThemePreference theme) { applied.push_back(theme); },
        .report_error = [this](const SettingsError& error) { errors.push_back(error.text()); },
    };
  }
};

TEST(SettingsStartup, FirstStartWritesTheFileWithItsFourDefaults) {
  testing_support::TempFolder folder;
  // The test does not create "config", so the first start has to make the folder as well as the
  // file.
  SettingsStore store(folder.path() / "config");
  Startup startup;
  initialize_persistent_store(store, startup.hooks());

  const auto written = Json::parse(read_text(folder.path() / "config" / "orvelle-settings.json"));
  // ordered_json also compares the order of keys, so the sequence of these four is part of the
  // check.
  EXPECT_EQ(written, Json::parse(R"({"auto_update": true, "username": null, "theme-preference": "system",
                                    "pdf-content-theme-preference": "light"})"));
  EXPECT_TRUE(startup.errors.empty());
  EXPECT_TRUE(startup.applied.empty());  // "system" needs nothing at start-up
}

TEST(SettingsStartup, PresentKeysAreNeverRewrittenAndTheSavedThemeIsApplied) {
  struct Case {
    const char* file;
    std::vector<UserThemePreference> applied;
  };
  // A saved theme is JSON text inside a JSON string: "\"dark\"" decodes to the word with its
  // quotes, which is then decoded once more. A plain dark fails that second step, and 7 is not a
  // string, so neither applies a theme.
  const std::vector<Case> cases = {
      {R"({"auto_update": false, "theme-preference": "\"dark\""})", {UserThemePreference::dark}},
      {R"({"theme-preference": "dark"})", {}},  // plain form: reads as the default, left as is
      {R"({"theme-preference": 7})", {}},
      {R"({"theme-preference": "\"light\"", "username": "  Ann "})", {UserThemePreference::light}},
  };
  for (const auto& c : cases) {
    testing_support::TempFolder folder;
    const auto path = folder.path() / "orvelle-settings.json";
    std::ofstream(path) << c.file;
    SettingsStore store(folder.path());
    Startup startup;
    initialize_persistent_store(store, startup.hooks());

    const auto before = Json::parse(c.file);
    const auto after = Json::parse(read_text(path));
    // Compared key by key, because start-up adds the missing defaults and the whole file would
    // differ. The spaces around Ann must survive: trimming happens on reading, not in the file.
    for (const auto& [key, value] : before.items()) EXPECT_EQ(after.at(key), value) << c.file << " " << key;
    for (const char* key : {"auto_update", "username", "theme-preference", "pdf-content-theme-preference"}) {
      EXPECT_TRUE(after.contains(key)) << c.file << " " << key;
    }
    EXPECT_EQ(startup.applied, c.applied) << c.file;
  }
}

TEST(SettingsStartup, ACorruptFileGivesOneClearErrorAndIsNotOverwritten) {
  // The first text is cut off and does not parse; the other two are valid JSON but not objects.
  // All three count as damage.
  for (const char* content : {"{\"auto_update\": tru", "[1, 2, 3]", "\"text\""}) {
    testing_support::TempFolder folder;
    const auto path = folder.path() / "orvelle-settings.json";
    std::ofstream(path) << content;
    SettingsStore store(folder.path());
    Startup startup;
    initialize_persistent_store(store, startup.hooks());

    ASSERT_EQ(startup.errors.size(), 1u) << content;
    EXPECT_NE(startup.errors[0].find(path.string()), std::string::npos);
    EXPECT_NE(startup.errors[0].find("damaged"), std::string::npos);
    EXPECT_EQ(read_text(path), content);
    // Later users are refused too, rather than handed an empty object to save over it.
    auto again = store.open();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().kind, SettingsError::Kind::Corrupt);
  }
}

// Deep nesting is damage too: the parser has the show reader's limit, so
// 100,000 levels neither exhaust the stack nor become a huge save.
TEST(SettingsStartup, AFileNestedTooDeeplyIsDamagedAndLeftAlone) {
  testing_support::TempFolder folder;
  const auto path = folder.path() / "orvelle-settings.json";
  // The brackets match, so the text is well formed and only the depth limit can turn it down.
  const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  std::ofstream(path) << deep;
  SettingsStore store(folder.path());
  Startup startup;
  initialize_persistent_store(store, startup.hooks());
  ASSERT_EQ(startup.errors.size(), 1u);
  EXPECT_EQ(startup.errors[0], "The settings file " + path.string() +
                                   " is damaged: it is nested too deeply. Settings are not saved until the file is "
                                   "repaired or removed.");
  EXPECT_EQ(read_text(path), deep);
}

// A FIFO in the settings file's place is refused at once instead of waiting
// for a writer.
TEST(SettingsStartup, AFifoInPlaceOfTheFileIsUnreadable) {
  testing_support::TempFolder folder;
  const auto path = folder.path() / "orvelle-settings.json";
  // No writer ever opens this FIFO, so an ordinary blocking open for reading would hang the test
  // here instead of failing it.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  SettingsStore store(folder.path());
  auto opened = store.open();
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text(),
            "The settings file " + path.string() + " cannot be read: " + path.string() + " is not a regular file.");
}

TEST(SettingsStore, AFailedSaveIsReportedAndTheValueStaysInMemory) {
  // Root is not bound by the permission bits, so the save below would succeed.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  testing_support::TempFolder folder;
  SettingsStore store(folder.path());
  auto file = store.open();
  ASSERT_TRUE(file.has_value());
  ::chmod(folder.path().c_str(), 0500);
  // Mode 0500 takes away the right to create files in the folder, which makes the save fail. The
  // mode is put back before the first assertion, since a test that ended early would leave a
  // folder that cannot be emptied.
  auto saved = (*file)->set_and_save(PersistentStoreKey::Username, "Ann");
  ::chmod(folder.path().c_str(), 0700);
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().kind, SettingsError::Kind::WriteFailed);
  EXPECT_EQ((*file)->get(PersistentStoreKey::Username), Json("Ann"));
  // The value is not set again, so this save succeeds with what the failed one left in memory.
  EXPECT_TRUE((*file)->save().has_value());
  EXPECT_EQ(Json::parse(read_text(folder.path() / "orvelle-settings.json")).at("username"), "Ann");
}

TEST(SettingsStore, AFailedSaveLeavesTheOldFileWholeAndNoTemporaryBehind) {
  testing_support::TempFolder folder;
  // The target is a folder: the rename fails after the temporary was written.
  std::filesystem::create_directories(folder.path() / "orvelle-settings.json" / "inside");
  // Built directly with an empty object, so the test reaches the save without first reading the
  // path, which is a folder here.
  SettingsFile file(folder.path() / "orvelle-settings.json", Json::object());
  file.set(PersistentStoreKey::AutoUpdate, false);
  auto saved = file.save();
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(saved.error().kind, SettingsError::Kind::WriteFailed);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  // A temporary left over from the failed save would show up as a second name.
  EXPECT_EQ(names, std::vector<std::string>{"orvelle-settings.json"});
}

TEST(SettingsStore, EveryOpenHandsOutTheSameObject) {
  testing_support::TempFolder folder;
  SettingsStore store(folder.path());
  auto first = store.open();
  auto second = store.open();
  ASSERT_TRUE(first && second);
  (*first)->set(PersistentStoreKey::DocumentationLastPage, "Shortcuts");
  // The value set through one handle is seen through the other without any save. With separate
  // copies, the later save would undo the changes of the earlier one.
  EXPECT_EQ((*second)->get(PersistentStoreKey::DocumentationLastPage), Json("Shortcuts"));
}

TEST(SettingValues, UserNamesAreTrimmedAndEmptyMeansNone) {
  // Null, blank text and a number all read as no name; only the outer spaces go, so "Ann Lee"
  // stays whole.
  const std::vector<std::pair<std::optional<Json>, std::optional<std::string>>> reads = {
      {std::nullopt, std::nullopt}, {Json(nullptr), std::nullopt}, {Json("   "), std::nullopt},
      {Json(5), std::nullopt},      {Json(" Ann "), "Ann"},          {Json("Ann Lee"), "Ann Lee"},
  };
  for (const auto& [stored, expected] : reads) EXPECT_EQ(read_username(stored), expected);
  EXPECT_EQ(username_value("  Ann  "), Json("Ann"));
  EXPECT_EQ(username_value("   "), Json(nullptr));
  EXPECT_EQ(username_value(std::nullopt), Json(nullptr));
}

TEST(SettingValues, AutoUpdateReadsTrueUnlessFalseAndRunsOnlyForTrue) {
  struct Case {
    std::optional<Json> stored;
    bool getter;
    bool check_runs;
  };
  // The two functions differ for unclear values: an absent key, the text "true" and null all read
  // as true, yet only a real true lets the check run.
  const std::vector<Case> cases = {
      {std::nullopt, true, false}, {Json(true), true, true},    {Json(false), false, false},
      {Json("true"), true, false}, {Json(nullptr), true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_auto_update(c.stored), c.getter);
    EXPECT_EQ(auto_update_enabled(c.stored), c.check_runs);
  }
}

}  // namespace
}  // namespace settings
