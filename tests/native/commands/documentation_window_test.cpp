// The help window's remembered geometry and page.
#include <gtest/gtest.h>

#include <fstream>

#include <spdlog/sinks/ringbuffer_sink.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "fake_desktop.hpp"
#include "global_windows/global_windows.hpp"
#include "logging/log.hpp"

namespace global_windows {
namespace {

using Json = nlohmann::ordered_json;

TEST(DocumentationGeometry, ReadsTheStoredForms) {
  // A case has either a geometry or the exact error text. Objects may have their keys in any order
  // and carry unknown ones; arrays are read by position as x, y, width, height. Positions must fit
  // i32, so 3000000000 is refused, and sizes must fit u32, so -3 is refused. Fractions are never
  // rounded.
  struct Case {
    const char* stored;
    std::optional<DocumentationWindowGeometry> geometry;
    const char* error;
  } cases[] = {
      {R"({"x":1,"y":-2,"width":300,"height":400})", DocumentationWindowGeometry{1, -2, 300, 400}, ""},
      {R"({"height":4,"extra":true,"width":3,"y":2,"x":1})", DocumentationWindowGeometry{1, 2, 3, 4}, ""},
      {R"([10,20,600,700])", DocumentationWindowGeometry{10, 20, 600, 700}, ""},
      {R"({"x":1,"y":2,"width":3})", std::nullopt, "missing field `height`"},
      {R"("500x500")", std::nullopt, "invalid type: string \"500x500\", expected struct DocumentationWindowGeometry"},
      {R"([1,2,3])", std::nullopt, "invalid length 3, expected struct DocumentationWindowGeometry with 4 elements"},
      {R"({"x":1,"y":2,"width":-3,"height":4})", std::nullopt, "invalid value: integer `-3`, expected u32"},
      {R"({"x":3000000000,"y":2,"width":3,"height":4})", std::nullopt,
       "invalid value: integer `3000000000`, expected i32"},
      {R"({"x":1.5,"y":2,"width":3,"height":4})", std::nullopt, "invalid type: floating point `1.5`, expected i32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    auto read = geometry_from_json(Json::parse(c.stored));
    if (c.geometry) {
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_EQ(*read, *c.geometry);
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error(), c.error);
    }
  }
  // The keys are written in a fixed order, whatever order they were read in.
  EXPECT_EQ(to_json({1, 2, 3, 4}).dump(), R"({"x":1,"y":2,"width":3,"height":4})");
}

TEST(DocumentationGeometry, PhysicalToLogical) {
  // Positions and sizes are divided by the scale factor, with halves rounded away from zero, and
  // each side is raised to at least 300. Here 201 / 2 = 100.5 gives 101 and 101 / 2 = 50.5 gives
  // 51; the height 500 / 2 = 250 becomes 300.
  EXPECT_EQ(logical_geometry({{201, 101}, {1000, 500}, 2.0}), (DocumentationWindowGeometry{101, 51, 500, 300}));
  // A negative half also rounds away from zero: -3 / 2 = -1.5 gives -2.
  EXPECT_EQ(logical_geometry({{-3, 5}, {2000, 1200}, 2.0}), (DocumentationWindowGeometry{-2, 3, 1000, 600}));
  EXPECT_EQ(logical_geometry({{10, 10}, {100, 100}, 1.0}), (DocumentationWindowGeometry{10, 10, 300, 300}));
  // A scale factor of zero, or one that is not a number, gives no usable quotient, so there is no
  // geometry at all.
  EXPECT_EQ(logical_geometry({{0, 0}, {900, 900}, 0.0}), std::nullopt);
  EXPECT_EQ(logical_geometry({{0, 0}, {900, 900}, std::nan("")}), std::nullopt);
}

// A fake app with a real settings store on a temporary folder, so that tests can look at the file
// itself. The folder must be declared before the store, which is built from its path, and the
// handle points at the store member, so the object must not be copied or moved.
struct HelpApp : test_support::FakeApp {
  test_support::TempFolder folder;
  settings::SettingsStore store{folder.path};
  HelpApp() { handle.settings = &store; }

  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is on disk before the next call reads it.
  void write_settings(const std::string& text) { std::ofstream(folder.path / "orvelle-settings.json") << text; }
  // Reads the file and not the store's view of it. A missing file counts as an empty object, so a
  // test can ask for a key before anything was saved.
  Json settings_on_disk() {
    std::ifstream in(folder.path / "orvelle-settings.json");
    return in ? Json::parse(in) : Json::object();
  }
  // Spawns the opening coroutine and drains, so the window is there on return. The page is
  // captured by value because the coroutine keeps its own copy of the lambda, and the outcome is
  // discarded: tests look at the desktop instead.
  void open(std::optional<std::string> page = std::nullopt) {
    boost::asio::co_spawn(
        io, [this, page]() -> boost::asio::awaitable<void> { (void)co_await open_documentation_window(handle, page); },
        boost::asio::detached);
    drain();
  }
  // Throws if the window was never opened. What it returns are the options the window was built
  // with, including the on_event handler that the helpers below call.
  const app::WindowOptions& window() { return desktop.windows.at("Documentation"); }
  // The event with the geometry the desktop has for the window now.
  void window_event(app::WindowEventKind kind) {
    app::WindowEvent event{"Documentation", kind};
    // Without an entry on the desktop the event keeps its default geometry.
    if (auto it = desktop.geometries.find("Documentation"); it != desktop.geometries.end()) event.geometry = it->second;
    window().on_event(event);
  }
  // Takes the read result as it is, so a test can hand the handler a failed read.
  void window_event(app::WindowEventKind kind, app::WindowGeometryRead read) {
    window().on_event({"Documentation", kind, std::move(read)});
  }
};

TEST(DocumentationWindow, OpensWithTheSavedGeometryAndLastPage) {
  HelpApp app;
  app.write_settings(R"({"documentation_window_geometry":{"x":40,"y":30,"width":640,"height":480},
                         "documentation_last_page":"ShowTimers"})");
  app.open();
  EXPECT_EQ(app.window().inner_size, (app::Size{640, 480}));
  EXPECT_EQ(app.window().position, (app::Position{40, 30}));
  EXPECT_EQ(app.window().min_inner_size, (app::Size{300, 300}));
  EXPECT_TRUE(app.window().page.ends_with("#ShowTimers"));
}

// The log lines made while it lives.
struct CapturedLog {
  // The ring buffer keeps the last 64 lines, enough for one opened window.
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
  // The sink is attached for exactly the lifetime of this object, so lines from one case cannot
  // satisfy the check of the next.
  CapturedLog() { logging::add_sink(sink); }
  ~CapturedLog() { logging::remove_sink(sink); }
  // Looks for a part of a line, since the formatted lines may carry more than the message.
  bool contains(const std::string& text) const {
    for (const auto& line : sink->last_formatted())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST(DocumentationWindow, UnreadableSavedValuesGiveTheDefaultsAndTheReadersReason) {
  struct Case {
    const char* last_page;
    const char* logged;
  } cases[] = {
      {R"("Nowhere")", "Could not read last documentation page from settings: unknown variant `Nowhere`, expected one of "
                       "`Overview`, `FileManagement`,"},
      {"7", "Could not read last documentation page from settings: invalid type: integer `7`, expected variant "
            "identifier"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.last_page);
    HelpApp app;
    CapturedLog log;
    // The geometry is unreadable in both cases too, a string where an object or array belongs, so
    // the size and position checks below cover its fallback.
    app.write_settings(std::string(R"({"documentation_window_geometry":"big","documentation_last_page":)") +
                       c.last_page + "}");
    app.open();
    EXPECT_EQ(app.window().inner_size, (app::Size{500, 500}));
    EXPECT_FALSE(app.window().position.has_value());
    // With no usable page the address has no fragment at all, not an empty one.
    EXPECT_EQ(app.window().page.find('#'), std::string::npos);
    EXPECT_TRUE(app.desktop.dialogs.empty());  // a warning in the log, no dialog
    EXPECT_TRUE(log.contains(c.logged));
  }
}

// The settings as the help window reads them, counting the reads.
struct CountedSettings final : app::SettingsAccess {
  app::SettingsAccess* inner = nullptr;
  int reads = 0;
  util::Expected<std::optional<Json>, std::string> read(std::string_view key) override {
    ++reads;
    return inner->read(key);
  }
  util::Expected<std::monostate, std::string> write(std::string_view key, Json value) override {
    return inner->write(key, std::move(value));
  }
};

// Bringing the open window to the front (with or without a page to show)
// reads no settings: only building the window does.
TEST(DocumentationWindow, AnOpenWindowIsFocusedWithoutReadingTheSettings) {
  HelpApp app;
  CountedSettings counted;
  // The real store has to be picked up before the handle is redirected; the other way round inner
  // would point back at this wrapper and each read would call itself.
  counted.inner = app.handle.settings;
  app.handle.settings = &counted;
  app.write_settings(R"({"documentation_last_page":"ShowTimers"})");
  app.open();
  // Makes sure that the counter sits in the path at all; otherwise the equality below would hold
  // trivially at zero.
  ASSERT_GT(counted.reads, 0);
  const int when_built = counted.reads;
  app.open();
  app.open("OscApi");
  EXPECT_EQ(counted.reads, when_built);
  EXPECT_EQ(app.desktop.focused, (std::vector<std::string>{"Documentation", "Documentation"}));
  // This is the page the window was built with. Asking for OscApi later focuses the window but
  // does not rewrite its build options.
  EXPECT_TRUE(app.window().page.ends_with("#ShowTimers"));
}

TEST(DocumentationWindow, AnExplicitPageWinsOverTheLastOne) {
  HelpApp app;
  app.write_settings(R"({"documentation_last_page":"ShowTimers"})");
  app.open("OscApi");
  EXPECT_TRUE(app.window().page.ends_with("#OscApi"));
}

TEST(DocumentationWindow, ABurstOfMovesIsSavedOnceAfterItAndACloseAtOnce) {
  HelpApp app;
  app.open();
  // Even steps are resizes and odd ones moves, while x goes from 100 to 109. Both kinds share one
  // pending save, so only the last geometry, x = 109, reaches the file.
  for (int i = 0; i < 10; ++i) {
    app.desktop.geometries["Documentation"] = {{100 + i, 50}, {800, 600}, 1.0};
    app.window_event(i % 2 ? app::WindowEventKind::Moved : app::WindowEventKind::Resized);
  }
  app.drain();
  EXPECT_FALSE(app.settings_on_disk().contains("documentation_window_geometry"));  // not before the delay
  // An io_context that ran out of work stays stopped, and run_for would then return at once;
  // restart makes it usable again.
  app.io.restart();
  // Longer than the save delay, so the timer fires within this run.
  app.io.run_for(std::chrono::milliseconds(800));
  EXPECT_EQ(app.settings_on_disk()["documentation_window_geometry"], Json::parse(R"({"x":109,"y":50,"width":800,"height":600})"));

  // A resize, then a close before the delay: the close writes, the pending
  // save is stopped and writes nothing later.
  app.desktop.geometries["Documentation"] = {{5, 6}, {700, 500}, 1.0};
  app.window_event(app::WindowEventKind::Resized);
  app.window_event(app::WindowEventKind::CloseRequested);
  // Read straight after the close event with nothing run in between, which shows that the close
  // writes synchronously.
  EXPECT_EQ(app.settings_on_disk()["documentation_window_geometry"], Json::parse(R"({"x":5,"y":6,"width":700,"height":500})"));
  // The desktop changes without an event, so a late save that read the window afresh would show 9,
  // 9 in the file.
  app.desktop.geometries["Documentation"] = {{9, 9}, {900, 900}, 1.0};
  app.io.restart();
  app.io.run_for(std::chrono::milliseconds(800));
  EXPECT_EQ(app.settings_on_disk()["documentation_window_geometry"], Json::parse(R"({"x":5,"y":6,"width":700,"height":500})"));
}

// A geometry that cannot be read is not saved, and the log says which read
// failed; a move or resize then schedules nothing and a close writes nothing.
TEST(DocumentationWindow, AGeometryThatCannotBeReadIsLoggedAndNotSaved) {
  using Step = app::GeometryReadError::Step;
  // The first three are reads that failed at one step each. The last is a successful read whose
  // scale factor of 0 cannot be converted, so it is turned down at saving and not at reading.
  const struct {
    app::WindowGeometryRead read;
    const char* logged;
  } cases[] = {
      {util::unexpected(app::GeometryReadError{Step::Position, "gone"}), "Could not read documentation window position: gone"},
      {util::unexpected(app::GeometryReadError{Step::Size, "no size"}), "Could not read documentation window size: no size"},
      {util::unexpected(app::GeometryReadError{Step::ScaleFactor, "odd"}),
       "Could not read documentation window scale factor: odd"},
      {app::WindowGeometry{{1, 2}, {800, 600}, 0.0}, "Could not save documentation window geometry with scale factor 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    // A resize saves through the delay and a close saves at once, so both paths have to turn down
    // the bad read.
    for (auto kind : {app::WindowEventKind::Resized, app::WindowEventKind::CloseRequested}) {
      HelpApp app;
      CapturedLog log;
      app.open();
      app.window_event(kind, c.read);
      app.io.restart();
      // Gives a timer started by the resize time to fire before the file is examined.
      app.io.run_for(std::chrono::milliseconds(400));
      EXPECT_FALSE(app.settings_on_disk().contains("documentation_window_geometry"));
      EXPECT_TRUE(log.contains(c.logged));
    }
  }
}

}  // namespace
}  // namespace global_windows
