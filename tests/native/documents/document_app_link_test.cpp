// What the documents hand the global actor and their windows through the
// application link: messages whose loss the user would see reach their actor
// even when its mailbox is full at that moment.
#include <gtest/gtest.h>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "document_core_support.hpp"
#include "logging/log.hpp"
#include "settings/settings_store.hpp"

namespace document_test {
namespace {

template <class Ref, class Message>
void fill_mailbox(const Ref& actor, const Message& message) {
  for (int sent = 0; actor.try_tell(message).has_value(); ++sent) ASSERT_LT(sent, 100000) << "the mailbox never filled";
}

TEST(AppLink, ASavedFileReachesTheRecentFilesThroughAFullMailbox) {
  Core core;
  fill_mailbox(*core.global, global_state::AddRecentFile{"/shows/Other.shw"});
  auto context = document_state::app_document_context(core.app, core.io.get_executor(), core.managed(), nullptr,
                                                      core.services, core.dir / "cache");
  context.add_recent_file("/shows/Saved.shw");
  core.settle();
  const auto recent = core.run(core.global->ask(global_state::GetRecentFilePaths{})).value();
  ASSERT_FALSE(recent.empty());
  EXPECT_EQ(recent.front().path, "/shows/Saved.shw");
}

TEST(AppLink, AnAuxiliaryWindowsCloseRequestReachesAFullDocument) {
  Core core;
  file_struct::ShwFile file;
  file.pdf_bytes = {'%', 'P', 'D', 'F'};
  set_document_window_states_on_show_file(file.show_file, {{DocumentWindowType::Pdf, {0, 0, 900, 700, true}},
                                                            {DocumentWindowType::Widgets, {40, 50, 300, 200, true}}});
  const auto path = core.dir / "Busy.shw";
  ASSERT_TRUE(shw_file::write_shw_file(path, file, "9.8.7").has_value());
  ASSERT_EQ(core.open(path), 1);
  ASSERT_TRUE(core.desktop.windows.contains("Document:1-Widgets"));

  fill_mailbox(core.document(1), LogCrdtSyncMetrics{});
  core.desktop.windows.at("Document:1-Widgets")
      .options.on_event(app::WindowEvent{"Document:1-Widgets", app::WindowEventKind::CloseRequested});
  core.settle();
  EXPECT_FALSE(core.desktop.windows.contains("Document:1-Widgets"));
  EXPECT_TRUE(core.desktop.windows.contains("Document:1-Pdf"));
}

// The user name a new show is made for comes from the settings, without the
// blanks around it; blanks alone or a value that is not text give none.
TEST(AppLink, ANewShowsDefaultUserIsTheTrimmedSettingsName) {
  struct Case {
    const char* stored;
    std::optional<std::string> name;
  } cases[] = {
      {R"("  Ada Lovelace \t")", "Ada Lovelace"},
      {R"("Stage Manager")", "Stage Manager"},
      {R"("   ")", std::nullopt},
      {R"("")", std::nullopt},
      {"7", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Core core;
    std::ofstream(core.dir / "orvelle-settings.json") << R"({"username":)" << c.stored << "}";
    settings::SettingsStore store(core.dir);
    auto context = document_state::app_document_context(core.app, core.io.get_executor(), core.managed(), &store,
                                                        core.services, core.dir / "cache");
    const auto name = context.persistent_username();
    EXPECT_EQ(name, c.name);
    const auto show = default_show_file_for_new_document(name);
    const auto blank = file_struct::ShowFile{};
    EXPECT_EQ(show.default_username, c.name ? c.name : blank.default_username);
    if (c.name) {
      EXPECT_EQ(show.user_settings_by_username.size(), blank.user_settings_by_username.size());
      EXPECT_TRUE(show.user_settings_by_username.contains(*c.name));
      EXPECT_FALSE(show.user_settings_by_username.contains(std::string(file_struct::kDefaultUserName)));
    } else {
      EXPECT_EQ(show.user_settings_by_username, blank.user_settings_by_username);
    }
  }
}

// The synchronisation counters reach the log as soon as a show opens (then
// once a minute while it stays open).
TEST(AppLink, AnOpenedShowLogsItsSyncCountersAtOnce) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256);
  logging::add_sink(sink);
  {
    Core core;
    ASSERT_EQ(core.open(core.write_show("Counted.shw")), 1);
    core.settle();
    core.close(1);
    core.settle();
  }
  logging::remove_sink(sink);
  int lines = 0;
  for (const auto& line : sink->last_formatted())
    if (line.find("CRDT sync metrics: incremental_updates=0 ") != std::string::npos) ++lines;
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace document_test
