/*
 * Plays the desktop's events and the set-up hook against fake services and a fake factory, on one
 * io_context that the test runs until it is idle. The event handler and the hook share the managed
 * state, so files handed over before or during set-up are opened by it, and later ones by a task
 * of their own. Without files the welcome window opens instead. The exit test follows a grant from
 * the handshake to the exit event that uses it up.
 */
#include "state/app_shell/startup_task.hpp"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "../logging/temp_folder.hpp"
#include "../runtime/test_support.hpp"
#include "fakes.hpp"
#include "state/app_shell/run_events.hpp"
#include "state/app_shell/setup_hook.hpp"

namespace app_shell {
namespace {

using global_state::testing::FakeFactory;
using global_state::testing::FakeServices;

class Startup : public ::testing::Test {
 protected:
  boost::asio::io_context io;
  testing_support::TempFolder folder;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  std::shared_ptr<FakeFactory> factory = std::make_shared<FakeFactory>();
  std::shared_ptr<ManagedState> managed = std::make_shared<ManagedState>();
  // Built from managed, services and io, so it has to be declared after them; members are
  // initialized in the order of declaration.
  RunEventHandler run_events{managed, services, io.get_executor()};

  // The folder path starts with a slash, so the result has three slashes and names no host, which
  // marks it as a local file.
  std::string url_of(const std::string& name) { return "file://" + (folder.path() / name).string(); }
  std::filesystem::path path_of(const std::string& name) { return folder.path() / name; }

  void run_setup() {
    run_setup_hook(SetupHookContext{
        .managed = managed,
        .log_folder = folder.path() / "logs",
        .store_hooks = {},
        .deps = global_state::GlobalStateDeps{services, factory,
                                              std::make_shared<settings::SettingsStore>(folder.path() / "config"),
                                              AppExitPermit(), io.get_executor()},
    });
    // Runs the work the hook has started, so that a test can check results directly after
    // run_setup.
    settle();
  }
  void settle() { runtime::testing::run_until_idle(io); }
};

TEST_F(Startup, HandedOverFilesOpenInOrderExactlyOnceWhenEverTheyArrive) {
  // Before the set-up hook: queued (the second names no local file and is ignored).
  run_events.on_open_urls({url_of("a.shw"), "file://elsewhere/x.shw", url_of("b.shw")});
  // While the first file opens, the desktop hands over another one.
  factory->while_opening = [&](const std::filesystem::path& path) {
    if (path == path_of("a.shw")) run_events.on_open_urls({url_of("late.shw")});
  };
  run_setup();

  // The late file comes after b.shw although it arrived while a.shw was opening: it joins the end
  // of the queue. The URL with the host "elsewhere" does not appear.
  EXPECT_EQ(factory->opened, (std::vector<std::filesystem::path>{path_of("a.shw"), path_of("b.shw"),
                                                                  path_of("late.shw")}));
  EXPECT_TRUE(managed->setup_complete());
  EXPECT_EQ(services->welcome_opened, 0);
  EXPECT_EQ(services->update_checks, 1);

  // After set-up: opened at once by a task of its own.
  run_events.on_open_urls({url_of("after.shw")});
  settle();
  EXPECT_EQ(factory->opened.back(), path_of("after.shw"));
  // Three from set-up and one after it; a queue that was not emptied would open some of them
  // again.
  EXPECT_EQ(factory->opened.size(), 4u);
}

TEST_F(Startup, WithoutFilesTheWelcomeWindowOpensAndTheSettingsFileAppears) {
  run_setup();
  EXPECT_EQ(services->welcome_opened, 1);
  EXPECT_TRUE(managed->setup_complete());
  std::ifstream in(folder.path() / "config" / "orvelle-settings.json");
  std::stringstream text;
  text << in.rdbuf();
  const auto stored = nlohmann::ordered_json::parse(text.str());
  for (const char* key : {"auto_update", "username", "theme-preference", "pdf-content-theme-preference"}) {
    EXPECT_TRUE(stored.contains(key)) << key;
  }
}

TEST_F(Startup, AWelcomeWindowThatCannotOpenIsReportedAndSetUpStillCompletes) {
  services->welcome_failure = "no display";
  run_setup();
  EXPECT_EQ(services->reports, std::vector<std::string>{"Open window error: no display"});
  EXPECT_TRUE(managed->setup_complete());
}

TEST_F(Startup, FilesThatAllFailStillCompleteSetUpWithoutAWelcomeWindow) {
  factory->failures["bad.shw"] = global_state::DocumentInitError{"File Read Error", "Failed to read file: gone"};
  run_events.on_open_urls({url_of("bad.shw")});
  run_setup();
  // Files were handed over, so the welcome window stays away even though none opened; the user
  // sees the dialog with the error instead.
  EXPECT_EQ(services->welcome_opened, 0);
  EXPECT_TRUE(managed->setup_complete());
  EXPECT_EQ(services->messages.size(), 1u);
}

TEST_F(Startup, AnExitPassesOnlyOnTheGrantOfTheHandshakeAndOnlyOnce) {
  // Before set-up nothing can confirm: the exit is held back with a report.
  EXPECT_FALSE(run_events.on_exit_requested());
  settle();
  EXPECT_EQ(services->reports, std::vector<std::string>{kNoGlobalStateText});

  run_setup();
  // Returning false holds this exit event back and starts the handshake, which settle then runs to
  // its end.
  EXPECT_FALSE(run_events.on_exit_requested());
  settle();
  EXPECT_EQ(services->exits, std::vector<int>{0});  // no document: the handshake grants at once
  EXPECT_TRUE(run_events.on_exit_requested());      // the exit that follows passes
  EXPECT_FALSE(run_events.on_exit_requested());     // a grant is used up
}

TEST_F(Startup, AFocusedWindowGetsItsMenu) {
  run_setup();
  // The handler only starts the work for the menu, so the result is there after settle.
  run_events.on_window_focused("Welcome");
  settle();
  EXPECT_EQ(services->menus_installed, std::vector<std::string>{"Welcome"});
}

}  // namespace
}  // namespace app_shell
