// Message dialogs and pop-up messages: texts, kinds, answers and receivers.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "dialogues/message_dialogs.hpp"
#include "dialogues/popup_messages.hpp"
#include "fake_desktop.hpp"

namespace dialogues {
namespace {

using test_support::FakeApp;
using Answer = util::Expected<bool, std::string>;

// The outer optional stays empty until the coroutine ends; the inner Expected then holds either
// the button chosen or an error text. The lambda writes to the local result by reference, so the
// coroutine has to end before this returns: pass nullopt only when the dialog finishes without a
// user.
std::optional<Answer> ask_warning(FakeApp& app, std::optional<bool> user_answer) {
  std::optional<Answer> result;
  boost::asio::co_spawn(
      app.io,
      [&]() -> boost::asio::awaitable<void> {
        result = co_await warning_ok_cancel(app.handle, "Unsaved changes", "Close anyway?", "Close", "Cancel");
      },
      boost::asio::detached);
  // The spawned coroutine has not run before this; the drain takes it as far as the open dialog,
  // or to its end if the dialog is dropped.
  app.drain();
  if (user_answer) {
    EXPECT_FALSE(result.has_value());  // still waiting for the user
    app.desktop.answer_dialog(*user_answer);
    // A second drain lets the resumed coroutine store its answer before result is returned.
    app.drain();
  }
  return result;
}

TEST(WarningOkCancel, AnswersWithTheButtonChosen) {
  // Each answer gets its own FakeApp, so dialogs.at(0) belongs to this round.
  for (bool ok : {true, false}) {
    FakeApp app;
    auto answer = ask_warning(app, ok);
    // Two layers are checked: the optional is full once the coroutine ended, and the Expected has
    // a value when a button was pressed rather than an error returned. The two stars below unwrap
    // them in that order.
    ASSERT_TRUE(answer && answer->has_value());
    EXPECT_EQ(**answer, ok);
    const auto& dialog = app.desktop.dialogs.at(0);
    EXPECT_EQ(dialog.kind, app::DialogKind::Warning);
    EXPECT_EQ(dialog.title, "Unsaved changes");
    EXPECT_EQ(dialog.ok_label, "Close");
    EXPECT_EQ(dialog.cancel_label, "Cancel");
  }
}

TEST(WarningOkCancel, ADialogThatGoesAwayUnansweredGivesChannelClosed) {
  FakeApp app;
  app.desktop.drop_dialog_callbacks = true;
  // With nullopt the helper neither answers nor checks that the question is still pending, since
  // here the coroutine ends within the first drain.
  auto answer = ask_warning(app, std::nullopt);
  ASSERT_TRUE(answer.has_value());
  ASSERT_FALSE(answer->has_value());
  EXPECT_EQ(answer->error(), "channel closed");
}

// Its texts and buttons, over the window it was given; "Open System
// Settings" opens the folder in the file manager, "Not Now" opens nothing.
TEST(FolderAccess, AsksAndOpensTheFolderOnlyWhenAskedTo) {
  for (bool open : {true, false}) {
    SCOPED_TRACE(open);
    FakeApp app;
    // This is a plain call, not a coroutine: the dialog is expected as soon as it returns, with no
    // drain.
    macos_folder_access_denied_message(app.handle, "Document:2-Pdf", "/shows/Act One");
    ASSERT_EQ(app.desktop.dialogs.size(), 1u);
    const auto& dialog = app.desktop.dialogs[0];
    EXPECT_EQ(dialog.title, "Folder Access Required");
    EXPECT_EQ(dialog.message,
              "Orvelle is unable to save the file due to a permissions error.\n\nCheck that Orvelle has access to "
              "your selected folder in System Settings > Privacy & Security > Files & Folders, or try saving to a "
              "different folder.");
    EXPECT_EQ(dialog.kind, app::DialogKind::Warning);
    EXPECT_EQ(dialog.ok_label, "Open System Settings");
    EXPECT_EQ(dialog.cancel_label, "Not Now");
    EXPECT_EQ(dialog.parent_label, "Document:2-Pdf");
    EXPECT_TRUE(app.desktop.opened_urls.empty());  // not before the answer
    app.desktop.answer_dialog(open);
    EXPECT_EQ(app.desktop.opened_urls, open ? std::vector<std::string>{"file:///shows/Act%20One"} : std::vector<std::string>{});
  }
}

// A question taken back before the user answered: the dialog is withdrawn
// and the answer is "no"; a later click changes nothing.
TEST(WarningOkCancel, AWithdrawnQuestionIsClosedAndAnswersNo) {
  FakeApp app;
  runtime::CancellationSource withdraw;
  std::optional<Answer> result;
  boost::asio::co_spawn(
      app.io,
      [&]() -> boost::asio::awaitable<void> {
        result = co_await warning_ok_cancel(app.handle, "Collaboration Request", "Admit Ann?", "Admit", "Refuse",
                                            "Document:1-Script", withdraw.token());
      },
      boost::asio::detached);
  app.drain();
  EXPECT_FALSE(result.has_value());
  // The key recorded here identifies the open dialog and is compared with the withdrawn one
  // further down.
  ASSERT_EQ(app.desktop.dialog_keys.size(), 1u);
  EXPECT_EQ(app.desktop.dialogs.at(0).parent_label, "Document:1-Script");
  withdraw.cancel();
  app.drain();
  // Withdrawal gives a proper value, false, and not an error, so callers can tell it from the
  // "channel closed" case.
  ASSERT_TRUE(result && result->has_value());
  EXPECT_FALSE(**result);
  // Comparing the whole lists shows that exactly this dialog was withdrawn, and only once.
  EXPECT_EQ(app.desktop.withdrawn_keys, app.desktop.dialog_keys);
  app.desktop.answer_dialog(true);
  app.drain();
  EXPECT_FALSE(**result);
}

TEST(ErrorMessageReport, WaitsForTheUserWithoutHoldingTheThread) {
  FakeApp app;
  // The report returns nothing to inspect, so this flag is what shows whether the coroutine got
  // past its co_await.
  bool finished = false;
  boost::asio::co_spawn(
      app.io,
      [&]() -> boost::asio::awaitable<void> {
        co_await error_message_report(app.handle, "actor not running");
        finished = true;
      },
      boost::asio::detached);
  app.drain();  // returns: nothing is blocked while the dialog is open
  EXPECT_FALSE(finished);
  // The address is taken from the app's context, so the expected text follows whatever the fake is
  // set up with.
  EXPECT_EQ(app.desktop.dialogs.at(0).message,
            "Please report this error to " + app.context.support_email + ": actor not running");
  app.desktop.answer_dialog(true);
  app.drain();
  EXPECT_TRUE(finished);
}

TEST(StoreError, ShowsTheFixedTitleWithoutWaiting) {
  FakeApp app;
  store_error(app.handle, "expected value at line 1 column 1");
  ASSERT_EQ(app.desktop.dialogs.size(), 1u);
  EXPECT_EQ(app.desktop.dialogs[0].title, "Error: Could not read from settings on disk");
  EXPECT_EQ(app.desktop.dialogs[0].message, "expected value at line 1 column 1");
  app.desktop.answer_dialog(true);
}

// Everything that reads a damaged settings file reports it; while its dialog
// is open the same text is not shown a second time.
TEST(StoreError, TheSameTextIsShownOnceWhileItsDialogIsOpen) {
  FakeApp app;
  store_error(app.handle, "damaged");
  store_error(app.handle, "damaged");
  store_error(app.handle, "unreadable");
  // Three calls make two dialogs: the second "damaged" is dropped, while "unreadable" is a
  // different text and gets its own.
  ASSERT_EQ(app.desktop.dialogs.size(), 2u);
  app.desktop.answer_dialog(true);
  app.desktop.answer_dialog(true);
  // Both dialogs are answered by now, so the same text counts as new again and makes the third
  // dialog.
  store_error(app.handle, "damaged");
  EXPECT_EQ(app.desktop.dialogs.size(), 3u);
  app.desktop.answer_dialog(true);
}

TEST(PopupMessages, FailureToOneWindowIsPrefixedToADocumentIsNot) {
  FakeApp app;
  // Each webview listens to both events under its own label, with handler 1 for failures and 2 for
  // successes. The labels cover two windows of document 1, MobileMain, which also counts as
  // document 1, one window of document 2, and Welcome, which belongs to no document.
  for (const char* label : {"Document:1-Pdf", "Document:1-Widgets", "MobileMain", "Document:2-OscLog", "Welcome"}) {
    (void)app.bus.listen(label, "FailureMessage", 1, std::string(label));
    (void)app.bus.listen(label, "SuccessMessage", 2, std::string(label));
  }
  emit_failure_message(app.handle, "Welcome", "Disk full");
  ASSERT_EQ(app.delivered.size(), 1u);
  EXPECT_EQ(app.delivered[0].webview, "Welcome");
  // The payload is JSON text, so the quotes around the string are part of it.
  EXPECT_EQ(app.delivered[0].payload_json, "\"Error: Disk full\"");

  app.delivered.clear();
  emit_failure_message_to_document(app.handle, 1, "Disk full");
  std::vector<std::string> receivers;
  for (const auto& d : app.delivered) {
    receivers.push_back(d.webview);
    EXPECT_EQ(d.payload_json, "\"Disk full\"");
  }
  // The vectors are compared in order, so this fixes the delivery order as well as the set of
  // receivers.
  EXPECT_EQ(receivers, (std::vector<std::string>{"Document:1-Pdf", "Document:1-Widgets", "MobileMain"}));

  app.delivered.clear();
  emit_success_message_to_document(app.handle, 2, "Saved");
  ASSERT_EQ(app.delivered.size(), 1u);
  EXPECT_EQ(app.delivered[0].webview, "Document:2-OscLog");
  EXPECT_EQ(app.delivered[0].event, "SuccessMessage");
}

}  // namespace
}  // namespace dialogues
