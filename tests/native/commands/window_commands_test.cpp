// Window, link and dialog commands against a recording desktop.
#include <gtest/gtest.h>

#include "commands/app_commands.hpp"
#include "commands/dispatcher.hpp"
#include "commands/window_commands.hpp"
#include "fake_desktop.hpp"
#include "state/app_shell/managed_state.hpp"

namespace commands {
namespace {

using test_support::FakeApp;

using test_support::run_command;

TEST(OpenExternalUrl, OnlyWebAndMailLinksReachTheOpener) {
  struct Case {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://example.org/a?b", true}, {"http://example.org", true}, {"mailto:sm@theatre.example", true},
      {"http://", true},                 {"http:/", false},            {"HTTPS://example.org", false},
      {"file:///etc/passwd", false},     {"javascript:alert(1)", false}, {"", false},
      {" https://example.org", false},   {"orvelle://app/x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    FakeApp app;
    auto reply = run_command(app, "open_external_url_command", Json{{"url", c.url}});
    if (c.opened) {
      EXPECT_FALSE(reply.failed);
      EXPECT_EQ(app.desktop.opened_urls, std::vector<std::string>{c.url});
    } else {
      EXPECT_EQ(reply.error, "Only http, https, and mailto links can be opened");
      EXPECT_TRUE(app.desktop.opened_urls.empty());
    }
  }
}

TEST(OpenExternalUrl, OpenerFailureTextReachesThePage) {
  FakeApp app;
  // The link used below passes the check on its start, so the failure can only come from the
  // opener, and its text must arrive unchanged.
  app.desktop.url_error = "No application is registered as handling this file";
  auto reply = run_command(app, "open_external_url_command", Json{{"url", "https://example.org"}});
  EXPECT_EQ(reply.error, "No application is registered as handling this file");
}

TEST(OpenWebsite, OpensTheConfiguredAddress) {
  FakeApp app;
  EXPECT_FALSE(run_command(app, "open_website_command").failed);
  // The expected address is taken from the context, so the test holds whatever address the build
  // is configured with.
  EXPECT_EQ(app.desktop.opened_urls, std::vector<std::string>{app.context.website_url});
}

// Three ways for a label to fail, each with its own text: a known window without a document, an
// unknown label (welcome differs from Welcome only in case), and a document label whose number
// does not parse. Each of the three commands must treat all four labels alike.
TEST(AuxWindows, NeedADocumentWindowLabel) {
  struct Case {
    const char* label;
    const char* error;
  } cases[] = {
      {"Welcome", "Window does not have an associated document ID"},
      {"Documentation", "Window does not have an associated document ID"},
      {"welcome", "Unknown window label: welcome"},
      {"Document:x-Pdf", "Failed to parse the document number: invalid digit found in string"},
  };
  for (const char* command :
       {"open_widgets_window_command", "open_osc_log_window_command", "open_outgoing_osc_log_window_command"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(command) + " from " + c.label);
      FakeApp app;
      EXPECT_EQ(run_command(app, command, Json::object(), c.label).error, c.error);
      EXPECT_TRUE(app.desktop.windows.empty());
    }
  }
}

// Four commands give three windows. The second comes from another window of document 2 and leads
// to the same label, Document:2-OscLog, so it brings the first log window forward instead of
// opening one.
TEST(AuxWindows, OpenOncePerKindWithTheirDefaults) {
  FakeApp app;
  EXPECT_FALSE(run_command(app, "open_osc_log_window_command", Json::object(), "Document:2-Pdf").failed);
  EXPECT_FALSE(run_command(app, "open_osc_log_window_command", Json::object(), "Document:2-Widgets").failed);
  EXPECT_FALSE(run_command(app, "open_outgoing_osc_log_window_command", Json::object(), "Document:2-Pdf").failed);
  // This label carries no document number; the window that opens belongs to document 1, as the
  // lookup further down shows.
  EXPECT_FALSE(run_command(app, "open_widgets_window_command", Json::object(), "MobileMain").failed);
  ASSERT_EQ(app.desktop.windows.size(), 3u);
  EXPECT_EQ(app.desktop.focused, std::vector<std::string>{"Document:2-OscLog"});

  const auto& log = app.desktop.windows.at("Document:2-OscLog");
  EXPECT_EQ(log.title, "OSC Log");
  EXPECT_EQ(log.inner_size, (app::Size{600, 400}));
  EXPECT_EQ(log.min_inner_size, (app::Size{400, 300}));
  // No document is registered here, so there is no saved state, and the window gets default sizes
  // and no position.
  EXPECT_FALSE(log.position.has_value());
  EXPECT_TRUE(log.intercept_close);
  EXPECT_EQ(app.desktop.windows.at("Document:2-OutgoingOscLog").title, "Outgoing OSC Log");
  const auto& widgets = app.desktop.windows.at("Document:1-Widgets");
  EXPECT_EQ(widgets.title, "Widgets");
  EXPECT_EQ(widgets.min_inner_size, (app::Size{320, 220}));
}

// An open window that cannot be brought forward is reported by name, over
// the document's script window; the command still succeeds and opens nothing.
TEST(AuxWindows, AWindowThatCannotBeFocusedIsReported) {
  const struct {
    const char* command;
    const char* text;
  } cases[] = {
      {"open_widgets_window_command",
       "Error, it seems there is a widgets window already open but unable to be focused: it is elsewhere"},
      {"open_osc_log_window_command",
       "Error, it seems there is an OSC log window already open but unable to be focused: it is elsewhere"},
      {"open_outgoing_osc_log_window_command",
       "Error, it seems there is an outgoing OSC log window already open but unable to be focused: it is elsewhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    FakeApp app;
    EXPECT_FALSE(run_command(app, c.command, Json::object(), "Document:2-Pdf").failed);
    // Set after the first command, so the window opens normally and only the second command meets
    // the error. FakeDesktop consults this field in focus_window alone, so the dialog also shows
    // that the command goes through that call.
    app.desktop.focus_error = "it is elsewhere";
    EXPECT_FALSE(run_command(app, c.command, Json::object(), "Document:2-Pdf").failed);
    EXPECT_EQ(app.desktop.windows.size(), 1u);
    ASSERT_EQ(app.desktop.dialogs.size(), 1u);
    EXPECT_EQ(app.desktop.dialogs[0].title, "Unexpected error");
    EXPECT_EQ(app.desktop.dialogs[0].message, c.text);
    EXPECT_EQ(app.desktop.dialogs[0].parent_label, "Document:2-Pdf");
  }
}

TEST(AuxWindows, UseTheDocumentsSavedStateAndTitleAndHandItTheClose) {
  FakeApp app;
  std::vector<std::string> close_requests;
  // Replaces the lookup of open documents. Only number 3 is found, so document 4 further down
  // takes the path without a document.
  app.handle.find_document = [&](int32_t number) -> boost::asio::awaitable<std::optional<app::OpenDocument>> {
    if (number != 3) co_return std::nullopt;
    app::OpenDocument doc;
    doc.window_state = [](window_labels::DocumentWindowType)
        -> boost::asio::awaitable<std::optional<file_struct::DocumentWindowState>> {
      // The expectations below show the order: x 100 and y 80 are the position, 700 by 500 the
      // inner size.
      co_return file_struct::DocumentWindowState{100, 80, 700, 500, true};
    };
    doc.widgets_title = []() -> boost::asio::awaitable<std::optional<std::string>> {
      co_return std::string("Hamlet - Widgets");
    };
    doc.request_close_window = [&close_requests](const std::string& label) -> boost::asio::awaitable<bool> {
      close_requests.push_back(label);
      co_return true;
    };
    co_return doc;
  };
  EXPECT_FALSE(run_command(app, "open_widgets_window_command", Json::object(), "Document:3-Pdf").failed);
  // The reference stays valid while other windows are added, because a std::map does not move its
  // entries; it ends when this window is erased.
  auto& widgets = app.desktop.windows.at("Document:3-Widgets");
  EXPECT_EQ(widgets.title, "Hamlet - Widgets");
  EXPECT_EQ(widgets.inner_size, (app::Size{700, 500}));
  EXPECT_EQ(widgets.position, (app::Position{100, 80}));

  // Plays the desktop's part by calling the window's own handler. The handler's work runs as a
  // task, so drain() must follow before anything is checked.
  widgets.on_event({"Document:3-Widgets", app::WindowEventKind::CloseRequested});
  app.drain();
  EXPECT_EQ(close_requests, std::vector<std::string>{"Document:3-Widgets"});
  // The document has taken over the close, so the command layer must not close the window itself.
  EXPECT_TRUE(app.desktop.closed.empty());

  // Without an open document the window simply closes.
  EXPECT_FALSE(run_command(app, "open_osc_log_window_command", Json::object(), "Document:4-Pdf").failed);
  // The lookup finds nothing for document 4, so the same event ends in close_window on the
  // desktop.
  app.desktop.windows.at("Document:4-OscLog").on_event({"Document:4-OscLog", app::WindowEventKind::CloseRequested});
  app.drain();
  EXPECT_EQ(app.desktop.closed, std::vector<std::string>{"Document:4-OscLog"});
}

TEST(AuxWindows, BuildFailureCarriesTheFrameworkText) {
  FakeApp app;
  // The message comes from the desktop, and the command is expected to put its own prefix in front
  // of it.
  app.desktop.build_error = "display went away";
  EXPECT_EQ(run_command(app, "open_widgets_window_command", Json::object(), "Document:1-Pdf").error,
            "Failed to build the window: display went away");
}

// This window belongs to no document, so it opens from the Welcome window, and the second request
// only brings the first window forward.
TEST(GlobalWindows, OpenOnceAndComeToTheFront) {
  FakeApp app;
  EXPECT_FALSE(run_command(app, "open_acknowledgements_window_command").failed);
  EXPECT_FALSE(run_command(app, "open_acknowledgements_window_command").failed);
  EXPECT_EQ(app.desktop.windows.size(), 1u);
  EXPECT_EQ(app.desktop.focused, std::vector<std::string>{"Acknowledgements"});
  const auto& about = app.desktop.windows.at("Acknowledgements");
  EXPECT_EQ(about.title, "Orvelle - Acknowledgements & Legal");
  EXPECT_EQ(about.min_inner_size, (app::Size{800, 500}));
  // Only a minimum size is set for this window; the initial size is left to the desktop.
  EXPECT_FALSE(about.inner_size.has_value());
}

// Follows one help window through three requests. A new window carries the page in its address and
// needs no event; a null page only focuses the open window; a named page focuses it and sends
// OpenDocumentation.
TEST(GlobalWindows, HelpWindowTurnsToARequestedPageWhenAlreadyOpen) {
  FakeApp app;
  (void)app.bus.listen("Documentation", "OpenDocumentation", 1, std::nullopt);
  EXPECT_FALSE(run_command(app, "open_documentation_window_command", Json{{"documentationType", "OscApi"}}).failed);
  const auto& help = app.desktop.windows.at("Documentation");
  EXPECT_TRUE(help.page.ends_with("#OscApi"));
  EXPECT_EQ(help.inner_size, (app::Size{500, 500}));
  EXPECT_TRUE(app.delivered.empty());  // a new window opens at the page itself

  EXPECT_FALSE(run_command(app, "open_documentation_window_command", Json{{"documentationType", nullptr}}).failed);
  EXPECT_TRUE(app.delivered.empty());  // focused only
  EXPECT_FALSE(run_command(app, "open_documentation_window_command", Json{{"documentationType", "Cues"}}).failed);
  ASSERT_EQ(app.delivered.size(), 1u);
  EXPECT_EQ(app.delivered[0].event, "OpenDocumentation");
  // The payload is JSON text, so the page name arrives with its quotes.
  EXPECT_EQ(app.delivered[0].payload_json, "\"Cues\"");
  // The second and third requests each focused the window; the first one built it.
  EXPECT_EQ(app.desktop.focused.size(), 2u);
}

TEST(ReportError, ShowsTheReportDialogAndAnswersAtOnce) {
  // An empty message still shows the dialog, whose text then ends after the colon and the space.
  for (const char* message : {"Cue category 7 was not found. Dangling references have been repaired.", ""}) {
    FakeApp app;
    auto reply = run_command(app, "report_error", Json{{"message", message}});
    // The fake desktop holds the dialog's answer, so a command that waited for it would have come
    // back here as the failure "no answer".
    EXPECT_FALSE(reply.failed);
    ASSERT_EQ(app.desktop.dialogs.size(), 1u);
    EXPECT_EQ(app.desktop.dialogs[0].title, "Unexpected error");
    EXPECT_EQ(app.desktop.dialogs[0].kind, app::DialogKind::Error);
    EXPECT_EQ(app.desktop.dialogs[0].message,
              "Please report this error to " + app.context.support_email + ": " + message);
  }
}

TEST(RestartApp, AnswersNullAtOnceAndReportsAGlobalStateThatCannotBeReached) {
  app_shell::ManagedState nothing_registered;
  // Two ways of not reaching the state, no managed state at all and one with nothing registered,
  // must end in the same report. The cast gives both list elements the same pointer type, which
  // the braced list needs.
  for (app_shell::ManagedState* managed : {static_cast<app_shell::ManagedState*>(nullptr), &nothing_registered}) {
    FakeApp app;
    // The call is built by hand and restart_app is invoked directly, so that the test chooses the
    // managed state.
    CommandCall call{&app.handle, "restart_app", "Welcome", Args{}, managed};
    // The answer is taken before drain() runs, so it cannot depend on the outcome of the restart.
    const auto answer = restart_app(call);
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Json(nullptr));
    app.drain();
    ASSERT_EQ(app.desktop.dialogs.size(), 1u);
    EXPECT_EQ(app.desktop.dialogs[0].title, "Unexpected error");
    EXPECT_EQ(app.desktop.dialogs[0].message,
              "Please report this error to " + app.context.support_email + ": actor not running");
  }
}

// An unset or unknown setting falls back to toggling the maximized state; Minimize with a capital
// counts as unknown. Maximizing in one direction is treated as the full toggle, and none and menu
// must do nothing.
TEST(TitleBarDoubleClick, FollowsTheDesktopSetting) {
  using A = app::WindowAction;
  struct Case {
    std::optional<std::string> setting;
    std::optional<A> action;
  } cases[] = {
      {std::nullopt, A::ToggleMaximize},   {"toggle-maximize", A::ToggleMaximize},
      {"toggle-maximize-horizontally", A::ToggleMaximize}, {"minimize", A::Minimize},
      {"lower", A::Lower},                 {"none", std::nullopt},
      {"menu", std::nullopt},              {"Minimize", A::ToggleMaximize},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting.value_or("(unset)"));
    FakeApp app;
    app.desktop.double_click_setting = c.setting;
    EXPECT_FALSE(run_command(app, "title_bar_double_click", Json::object(), "Document:1-Pdf").failed);
    if (c.action) {
      ASSERT_EQ(app.desktop.actions.size(), 1u);
      // The action must be aimed at the window that sent the command.
      EXPECT_EQ(app.desktop.actions[0], std::make_pair(std::string("Document:1-Pdf"), *c.action));
    } else {
      EXPECT_TRUE(app.desktop.actions.empty());
    }
  }
}

}  // namespace
}  // namespace commands
