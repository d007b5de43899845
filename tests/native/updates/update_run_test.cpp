// Update runs end to end on loopback: a real HTTPS server with its own
// certificate, packages signed by Debian's minisign, a real application
// folder, and a stand-in for the dialogs and the update window.
#include "updates/update_run.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "update_fixture.hpp"
#include "updates/package_install.hpp"

namespace updates {
namespace {

using namespace update_tests;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Records what the run shows, in order, as short lines.
class RecordingUi final : public UpdateUi {
 public:
  // The answer offer_update gives; it has to be set before the run starts.
  bool accept_offer = true;
  std::vector<std::string> shown;
  std::vector<ChunkProgress> progress;
  // Follows the opening and closing calls, so that update_window_exists answers as a real window
  // would.
  bool window_open = false;

  // The dialogs finish at once, so a run does not wait for anyone and io.run() can come to its
  // end.
  runtime::Task<void> error_with_title(std::string title, std::string text) override {
    shown.push_back("error: " + title + " | " + text);
    co_return;
  }
  runtime::Task<void> error_report(std::string text) override {
    shown.push_back("report: " + text);
    co_return;
  }
  runtime::Task<void> information(std::string title, std::string text) override {
    shown.push_back("info: " + title + " | " + text);
    co_return;
  }
  runtime::Task<bool> offer_update(std::string version) override {
    shown.push_back("offer: " + version);
    co_return accept_offer;
  }
  // Succeeds each time, so a window that fails to open is not covered by these tests.
  runtime::Task<util::Expected<std::monostate, std::string>> open_update_window(std::string changelog) override {
    shown.push_back("window: " + changelog);
    window_open = true;
    co_return std::monostate{};
  }
  runtime::Task<bool> update_window_exists() override { co_return window_open; }
  void close_update_window() override {
    shown.push_back("window closed");
    window_open = false;
  }
  void request_attention() override { shown.push_back("attention"); }
  void send_progress(const ChunkProgress& chunk) override {
    // The lock allows chunks to be reported from a thread other than the one that runs the
    // coroutine. The list is read without it only after the pool has been joined.
    std::lock_guard lock(mutex_);
    progress.push_back(chunk);
  }
  void send_finish() override { shown.push_back("finished"); }

 private:
  std::mutex mutex_;
};

// Each test has its own application folder, key pair and HTTPS server. The publish functions put a
// package and a feed into site and set the routes, and run() then performs a whole update run
// against app. A package has to be published before its feed, because the feed carries the
// signature made for it.
class UpdateRun : public ::testing::Test {
 protected:
  testing_support::TempFolder scratch;
  fs::path app = scratch.path() / "orvelle-app";
  fs::path site = scratch.path() / "site";
  SigningKey release_key = SigningKey::generate(scratch.path(), "release");
  // Optional because the server writes its certificate and routes into site, a folder that exists
  // only once SetUp has created it.
  std::optional<UpdateServer> server;
  std::map<std::string, std::string> environment;
  app::AppContext context;

  void SetUp() override {
    fs::create_directories(app);
    fs::create_directories(site);
    write_text(app / "orvelle", "version 0.13.2");
    fs::permissions(app / "orvelle", fs::perms(0755));
    write_text(app / "notices.txt", "old notices");
    server.emplace(site);
    context.product_name = "Orvelle";
    context.package.version_text = "0.13.2";
    context.website_url = "https://orvelle.example/";
    // Neither this address nor this key fits the test server, so a run can only succeed when the
    // values from environment take their place.
    context.updater = {{"https://updates.orvelle.example/updater.json"}, "not the key the tests use"};
    // This map stands in for the process environment and is read through the lookup in run(), so a
    // test can change or erase an entry without affecting others.
    environment = {{"ORVELLE_TEST_UPDATE_ENDPOINT", server->url("/updater.json")},
                   {"ORVELLE_TEST_UPDATE_PUBLIC_KEY", release_key.public_base64()},
                   {"ORVELLE_TEST_UPDATE_CA_FILE", server->certificate().string()}};
  }

  // A signed package for `version` (the trusted comment names `signed_version`).
  std::string publish_package(const std::string& name, const std::string& signed_version,
                              const SigningKey& key) {
    // The program's text carries the signed version, so reading the installed file back tells
    // which release was put in place.
    return publish_entries(name, signed_version, key,
                           Json::array({{{"name", "orvelle"}, {"data", "version " + signed_version}, {"mode", 0755}},
                                        {{"name", "notices.txt"}, {"data", "n"}, {"repeat", 300000}}}));
  }

  // Signs the archive as it is at this moment and returns the signature for the feed. Building the
  // file again afterwards leaves that signature without a match.
  std::string publish_entries(const std::string& name, const std::string& signed_version, const SigningKey& key,
                              const Json& entries) {
    make_package(site / name, entries);
    return key.sign(site / name, "timestamp:1700000000\tfile:" + name + "\tversion:" + signed_version);
  }

  void publish_feed(const std::string& version, const std::string& package, const std::string& signature,
                    Json package_route = Json::object()) {
    // Both Linux keys lead to the same package, so the tests work on either kind of processor.
    write_text(site / "feed.json",
               Json{{"version", version},
                    {"notes", "Faster GO.\nNew widgets & timers."},
                    {"pub_date", "2025-01-02T03:04:05Z"},
                    {"platforms",
                     {{"linux-x86_64", {{"url", server->url("/" + package)}, {"signature", signature}}},
                      {"linux-aarch64", {{"url", server->url("/" + package)}, {"signature", signature}}}}}}
                   .dump());
    // emplace leaves an existing key alone, so what the test passed wins: a route with status 404
    // stays 404, and 200 is only the default.
    package_route.emplace("status", 200);
    package_route.emplace("file", package);
    server->set_routes({{"/updater.json", {{"status", 200}, {"file", "feed.json"}}}, {"/" + package, package_route}});
  }

  // What one run showed and reported.
  struct Outcome {
    std::vector<std::string> shown;
    std::vector<ChunkProgress> progress;
  };

  // Performs one complete run and returns what it showed. The coroutine runs on this thread inside
  // io.run(), while the pool's single thread is there for blocking work. The settings are built
  // anew each time from app and environment, so changes a test makes between runs take effect.
  Outcome run(bool user_initiated, bool accept = true) {
    RecordingUi ui;
    ui.accept_offer = accept;
    boost::asio::io_context io;
    boost::asio::thread_pool pool(1);
    // A missing name gives an empty result, as an unset variable would.
    auto lookup = [this](const char* name) -> std::optional<std::string> {
      auto it = environment.find(name);
      return it == environment.end() ? std::nullopt : std::optional(it->second);
    };
    UpdateRunSettings settings{build_updater_config(context, lookup, app / "orvelle"), {}, {}};
    settings.transfer.user_agent = "Orvelle-test";
    // The configuration may be an error instead of a value. Then there is no CA file to take over,
    // and the run itself has to report the error.
    if (settings.config) settings.transfer.ca_file = settings.config->ca_file;
    settings.blocking = pool.get_executor();
    // An atomic cannot be copied, so the coroutine refers to this one, which has to live until
    // io.run() has returned.
    std::atomic<bool> user{user_initiated};
    std::exception_ptr failure;
    // An exception from the coroutine is only stored here and thrown again further down, once the
    // pool has finished, so that it fails the test in the ordinary way.
    boost::asio::co_spawn(io, run_update(ui, std::move(settings), user), [&](std::exception_ptr e) { failure = e; });
    io.run();
    // Joined before the results are copied, so no work on the pool can still be adding to ui.
    pool.join();
    if (failure) std::rethrow_exception(failure);
    return {ui.shown, ui.progress};
  }

  std::vector<std::string> leftovers() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(app)) {
      const auto name = entry.path().filename().string();
      // A prefix test on the names at the top level of app. It finds folders too, which
      // folder_contents leaves out.
      if (name.rfind(kUpdateFilePrefix, 0) == 0) found.push_back(name);
    }
    return found;
  }
};

TEST_F(UpdateRun, InstallsAVerifiedPackageAndOnlyThenOffersTheRestart) {
  publish_feed("0.14.0", "orvelle-0.14.0.tar.gz", publish_package("orvelle-0.14.0.tar.gz", "0.14.0", release_key));
  auto ui = run(true);
  // ElementsAre checks the order and that nothing else was shown. There is no "window closed", so
  // after a success the window stays open.
  EXPECT_THAT(ui.shown, ElementsAre("offer: 0.14.0", "window: Faster GO.\nNew widgets & timers.", "finished",
                                    "attention"));
  EXPECT_EQ(read_text(app / "orvelle"), "version 0.14.0");
  EXPECT_EQ(read_text(app / "notices.txt"), std::string(300000, 'n'));
  EXPECT_EQ(read_text(app / kPreviousFolderName / "orvelle"), "version 0.13.2");
  EXPECT_TRUE(leftovers().empty());
  // One progress report per chunk, counting up to the announced length.
  const auto size = fs::file_size(site / "orvelle-0.14.0.tar.gz");
  // Has to stop the test when the list is empty, because back() below needs an element.
  ASSERT_FALSE(ui.progress.empty());
  // Strictly greater, so a report that repeats a size fails as well as one that goes back.
  for (size_t i = 1; i < ui.progress.size(); ++i) EXPECT_GT(ui.progress[i].progressed_size, ui.progress[i - 1].progressed_size);
  EXPECT_EQ(ui.progress.back().progressed_size, size);
  EXPECT_EQ(ui.progress.back().total_size, size);
}

TEST_F(UpdateRun, ReportsAProgressWithoutTotalWhenTheLengthIsNotAnnounced) {
  publish_feed("0.14.0", "p.tar.gz", publish_package("p.tar.gz", "0.14.0", release_key), {{"no_length", true}});
  auto ui = run(false);
  EXPECT_THAT(ui.shown, ElementsAre("offer: 0.14.0", "window: Faster GO.\nNew widgets & timers.", "finished",
                                    "attention"));
  ASSERT_FALSE(ui.progress.empty());
  // An unknown length leaves total_size empty instead of zero, and the package is installed all
  // the same.
  EXPECT_FALSE(ui.progress.back().total_size);
  EXPECT_EQ(read_text(app / "orvelle"), "version 0.14.0");
}

// A refused update says what was wrong with it and that nothing was
// installed; a failed download is reported as the updater saw it.
TEST_F(UpdateRun, EveryFailedDownloadLeavesTheInstalledApplicationAsItWas) {
  SigningKey stranger = SigningKey::generate(scratch.path(), "stranger");
  struct Case {
    const char* what;
    std::function<void()> publish;
    std::string shown;
  };
  const std::string refused = "error: Update Refused | ";
  const std::string deleted = " Nothing was installed, and the download has been deleted.";
  // The publish functions are called in the loop and not while the table is built, since they
  // overwrite the same feed, the same routes and mostly the same package file. The expected text
  // is matched as a part of the message, so it may stop where the details begin to vary.
  const std::vector<Case> cases{
      {"signed with another key",
       [&] { publish_feed("0.14.0", "p.tar.gz", publish_package("p.tar.gz", "0.14.0", stranger)); },
       refused + "The downloaded update was refused because its signature does not verify (the package was signed "
                 "with another key"},
      {"changed after signing",
       [&] {
         // The signature is made first and the package then built again under the same name, so a
         // genuine signature meets other bytes.
         const auto signature = publish_package("p.tar.gz", "0.14.0", release_key);
         make_package(site / "p.tar.gz", Json::array({{{"name", "orvelle"}, {"data", "evil"}, {"mode", 0755}}}));
         publish_feed("0.14.0", "p.tar.gz", signature);
       },
       refused + "The downloaded update was refused because its signature does not verify (the signature does not "
                 "match the package): it may have been altered, or not come from the makers of Orvelle." + deleted},
      {"an older release replayed",
       [&] { publish_feed("0.14.0", "old.tar.gz", publish_package("old.tar.gz", "0.12.0", release_key)); },
       refused + "The downloaded update was refused because it is signed as another release than version 0.14.0, "
                 "which the update server offered." + deleted},
      {"a signed package whose paths leave its folder",
       [&] {
         // Signed with the right key and for the right version, so the signature passes and the
         // path is what gets the package refused.
         publish_feed("0.14.0", "p.tar.gz",
                      publish_entries("p.tar.gz", "0.14.0", release_key,
                                      Json::array({{{"name", "orvelle"}, {"data", "v"}, {"mode", 0755}},
                                                   {{"name", "../../evil"}, {"data", "x"}}})));
       },
       refused + "The downloaded update was refused because its package is not a safe, complete copy of Orvelle (the "
                 "update package cannot be unpacked: the path \"../../evil\" leaves the application's folder)." +
           deleted},
      {"a package announced larger than 1 GiB",
       [&] {
         // 2ull << 30 is 2147483648 bytes, or 2 GiB, twice the limit. Only the announced length is
         // that large; the file itself stays small. The ull suffix matters because the value does
         // not fit a 32-bit int.
         publish_feed("0.14.0", "p.tar.gz", publish_package("p.tar.gz", "0.14.0", release_key),
                      {{"announce", 2ull << 30}});
       },
       refused + "The update was refused because its package is larger than 1 GiB, far more than any release of "
                 "Orvelle." + deleted},
      {"a signature that cannot be read",
       [&] { publish_feed("0.14.0", "p.tar.gz", "bm90IGEgc2lnbmF0dXJl"); },
       refused + "The update was refused because its signature cannot be read ("},
      {"a package that is not there",
       [&] {
         // These values replace the route's defaults. A failed download is no refusal, so the
         // message is a plain report without the title used for refused updates.
         publish_feed("0.14.0", "p.tar.gz", publish_package("p.tar.gz", "0.14.0", release_key),
                      {{"status", 404}, {"body", "gone"}});
       },
       "report: `Download request failed with status: 404 Not Found`"},
      {"a connection dropped part way",
       [&] { publish_feed("0.14.0", "p.tar.gz", publish_package("p.tar.gz", "0.14.0", release_key), {{"drop_after", 50}}); },
       "error: Error installing update: Request Error. | Please check your network connection and ensure that you "
       "can access the orvelle.example website, then try again"},
  };
  // One snapshot serves all cases, as none of them may change the folder; a change made by one
  // would also show in those after it.
  const auto before = folder_contents(app);
  for (const auto& [what, publish, expected] : cases) {
    publish();
    auto ui = run(true);
    // The four lines are the offer, the window, the error and the closing of the window. The check
    // has to stop the test on another count, because the lines below index into the list.
    ASSERT_EQ(ui.shown.size(), 4u) << what << ": " << ::testing::PrintToString(ui.shown);
    EXPECT_EQ(ui.shown[0], "offer: 0.14.0") << what;
    EXPECT_THAT(ui.shown[2], HasSubstr(expected)) << what;
    EXPECT_EQ(ui.shown[3], "window closed") << what;
    EXPECT_EQ(folder_contents(app), before) << what;
    EXPECT_TRUE(leftovers().empty()) << what;
    // An empty previous folder would not show in the comparison of contents, so it is looked for
    // by name.
    EXPECT_FALSE(fs::exists(app / kPreviousFolderName)) << what;
  }
  EXPECT_FALSE(fs::exists(scratch.path() / "evil"));
}

TEST_F(UpdateRun, AFolderThatCannotBeWrittenIsAnInstallError) {
  publish_feed("0.14.0", "p.tar.gz", publish_package("p.tar.gz", "0.14.0", release_key));
  // Changed after publishing, so the feed and the package are in order and only the place to
  // install to is missing. A missing folder fails for root as well, whom permission bits would not
  // stop.
  app = scratch.path() / "no-such-folder";
  auto ui = run(true);
  EXPECT_THAT(ui.shown, ElementsAre("offer: 0.14.0", "window: Faster GO.\nNew widgets & timers.",
                                    "error: Error installing update: IO Error. | Please ensure you have installed "
                                    "Orvelle to a folder you can write to and you have enough space on your disk "
                                    "for the update",
                                    "window closed"));
}

TEST_F(UpdateRun, ADeclinedUpdateOpensNothing) {
  publish_feed("0.14.0", "p.tar.gz", publish_package("p.tar.gz", "0.14.0", release_key));
  const auto before = folder_contents(app);
  auto ui = run(true, false);
  // No window was opened, so no closing is shown either.
  EXPECT_THAT(ui.shown, ElementsAre("offer: 0.14.0"));
  EXPECT_EQ(folder_contents(app), before);
}

TEST_F(UpdateRun, ReportsEachCheckOutcomeToTheUserAndNoneInASilentRun) {
  const std::string up_to_date = "info: Up to Date | You are already running the latest version of Orvelle (Version 0.13.2)";
  const std::string unreachable =
      "error: Unable to fetch update | Unable to reach update server. Please check that you can access "
      "https://orvelle.example/ on your network and try again";
  // These feeds use the form with a single package. Their addresses and signatures need not be
  // real, since a version that is not newer ends the run before a download.
  write_text(site / "same.json", R"({"version":"0.13.2","url":"https://127.0.0.1/p","signature":"s"})");
  write_text(site / "older.json", R"({"version":"0.12.9","url":"https://127.0.0.1/p","signature":"s"})");
  write_text(site / "broken.json", R"({"version": "0.14.0", "platforms": {)");
  write_text(site / "elsewhere.json", R"({"version":"0.14.0","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})");
  struct Case {
    const char* what;
    Json route;
    std::string shown;
  };
  // broken.json serves two cases: received whole it is a feed that does not parse, while cut off
  // on the way it counts as a server that cannot be reached.
  const std::vector<Case> cases{
      {"no update", {{"status", 204}}, up_to_date},
      {"the same version", {{"status", 200}, {"file", "same.json"}}, up_to_date},
      {"an older version", {{"status", 200}, {"file", "older.json"}}, up_to_date},
      {"a feed that does not parse", {{"status", 200}, {"file", "broken.json"}},
       "report: the updater response is not valid JSON"},
      {"no package for this computer", {{"status", 200}, {"file", "elsewhere.json"}},
       "report: the platform `" + this_platform_key() + "` was not found in the response `platforms` object"},
      {"a server error", {{"status", 500}, {"body", "oops"}},
       "error: Unable to fetch update | Unable to connect to update service. Check that you are connected to the "
       "internet"},
      {"a dropped connection", {{"status", 200}, {"file", "broken.json"}, {"drop_after", 3}}, unreachable},
  };
  for (const auto& [what, route, expected] : cases) {
    server->set_routes({{"/updater.json", route}});
    // Each route is run twice. When the user asked, exactly one message appears; the silent run
    // with the same answer shows nothing.
    EXPECT_THAT(run(true).shown, ElementsAre(expected)) << what;
    EXPECT_TRUE(run(false).shown.empty()) << what;
  }
  // Nothing is expected to listen on port 1, so the connection fails before any answer.
  environment["ORVELLE_TEST_UPDATE_ENDPOINT"] = "https://127.0.0.1:1/updater.json";
  EXPECT_THAT(run(true).shown, ElementsAre(unreachable));
  // A certificate the updater does not trust is a failed request too.
  environment.erase("ORVELLE_TEST_UPDATE_CA_FILE");
  // This answer means no update, so a run that accepted the certificate would say "Up to Date" and
  // fail the check below.
  server->set_routes({{"/updater.json", {{"status", 204}}}});
  // Leads back to the running server. With the closed port still set, the same message would
  // appear without the certificate playing a part.
  environment["ORVELLE_TEST_UPDATE_ENDPOINT"] = server->url("/updater.json");
  EXPECT_THAT(run(true).shown, ElementsAre(unreachable));
}

TEST_F(UpdateRun, ASilentRunStillOffersAnUpdate) {
  publish_feed("0.14.0", "p.tar.gz", publish_package("p.tar.gz", "0.14.0", release_key));
  // The second argument declines the offer, which ends the run there. A silent run keeps quiet
  // about check results, but not about an update the user has to decide on.
  EXPECT_THAT(run(false, false).shown, ElementsAre("offer: 0.14.0"));
}

TEST_F(UpdateRun, AnUpdaterThatIsNotConfiguredSaysSoWhenTheUserAsks) {
  // The address is turned down for its http scheme, and the message repeats it so the user can see
  // which setting is meant.
  environment["ORVELLE_TEST_UPDATE_ENDPOINT"] = "http://127.0.0.1:1/updater.json";
  EXPECT_THAT(run(true).shown,
              ElementsAre("report: Updates are not configured: the update feed address must use HTTPS "
                          "(http://127.0.0.1:1/updater.json)"));
  EXPECT_TRUE(run(false).shown.empty());
  // Without the override the HTTPS address from SetUp applies again, which leaves the key as the
  // setting to complain about.
  environment.erase("ORVELLE_TEST_UPDATE_ENDPOINT");
  environment["ORVELLE_TEST_UPDATE_PUBLIC_KEY"] = "bm90IGEga2V5";
  EXPECT_THAT(run(true).shown, ElementsAre(HasSubstr("Updates are not configured: the public key")));
}

TEST_F(UpdateRun, APackageAddressOutsideHttpsIsRefusedBeforeAnythingIsFetched) {
  // The feed itself still comes over HTTPS and the signature is genuine, so the http address of
  // the package is the only reason left to refuse it.
  write_text(site / "feed.json", Json{{"version", "0.14.0"}, {"url", "http://127.0.0.1/p.tar.gz"},
                                      {"signature", publish_package("p.tar.gz", "0.14.0", release_key)}}
                                     .dump());
  server->set_routes({{"/updater.json", {{"status", 200}, {"file", "feed.json"}}}});
  auto ui = run(true);
  ASSERT_EQ(ui.shown.size(), 4u);
  // The refusal is the third line because the offer was accepted and the window opened before it.
  // Its text says that nothing was downloaded, where the refusals after a download say that the
  // download was deleted.
  EXPECT_EQ(ui.shown[2],
            "error: Update Refused | The update was refused because its package is not offered over a secure (HTTPS) "
            "address. Nothing was downloaded or installed.");
}

}  // namespace
}  // namespace updates
