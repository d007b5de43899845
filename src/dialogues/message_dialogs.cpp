/*
 * Fills in `app::MessageDialog` values and hands them to the desktop, then either lets the answer
 * go or suspends the calling coroutine until it arrives. Plain error and information dialogs pass
 * through `show_without_waiting` or `show_and_wait`, which ignore which button was pressed;
 * functions that act on the answer call the desktop themselves. State shared by the whole process
 * is limited to the texts `store_error` is showing and the counter behind the keys of withdrawable
 * warnings.
 */
#include "dialogues/message_dialogs.hpp"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "app/await_callback.hpp"

namespace dialogues {
namespace {

using Answer = util::Expected<bool, std::string>;

app::MessageDialog error_dialog(std::string title, std::string message, std::string parent_label = {}) {
  app::MessageDialog dialog;
  dialog.title = std::move(title);
  dialog.message = std::move(message);
  dialog.kind = app::DialogKind::Error;
  dialog.parent_label = std::move(parent_label);
  return dialog;
}

void show_without_waiting(const app::AppHandle& app, app::MessageDialog dialog) {
  app.desktop->show_message(std::move(dialog), [](bool) {});
}

// Completes on either answer and discards it. The handle is held by reference while the coroutine
// runs, so it must outlive the wait; `dialog` lives in the suspended frame, which is why the
// lambda may refer to it.
boost::asio::awaitable<void> show_and_wait(const app::AppHandle& app, app::MessageDialog dialog) {
  co_await app::await_callback<bool>(
      [&app, &dialog](auto answered) { app.desktop->show_message(std::move(dialog), std::move(answered)); });
}

// Answers "channel closed" when the dialog's callback is dropped unanswered.
struct AnswerOnce {
  explicit AnswerOnce(std::function<void(Answer)> to) : deliver(std::move(to)) {}
  // A copy would carry its own `answered` flag, and its destructor could deliver a second answer.
  AnswerOnce(const AnswerOnce&) = delete;
  AnswerOnce& operator=(const AnswerOnce&) = delete;
  ~AnswerOnce() {
    // Runs when the last shared owner lets go, so a waiting coroutine is resumed even if no button
    // was ever pressed.
    if (!answered) deliver(util::unexpected(std::string("channel closed")));
  }
  std::function<void(Answer)> deliver;
  bool answered = false;
};

}  // namespace

std::string report_text(const app::AppContext& context, const std::string& message) {
  return "Please report this error to " + context.support_email + ": " + message;
}

void error_message(const app::AppHandle& app, std::string message, std::string parent_label) {
  show_without_waiting(app, error_dialog(kUnexpectedErrorTitle, std::move(message), std::move(parent_label)));
}

boost::asio::awaitable<void> error_message_report(const app::AppHandle& app, std::string message,
                                                  std::string parent_label) {
  co_await show_and_wait(app,
                         error_dialog(kUnexpectedErrorTitle, report_text(*app.context, message), std::move(parent_label)));
}

void error_message_report_non_blocking(const app::AppHandle& app, std::string message, std::string parent_label) {
  show_without_waiting(app,
                       error_dialog(kUnexpectedErrorTitle, report_text(*app.context, message), std::move(parent_label)));
}

boost::asio::awaitable<void> error_message_with_title(const app::AppHandle& app, std::string title,
                                                      std::string message, std::string parent_label) {
  co_await show_and_wait(app, error_dialog(std::move(title), std::move(message), std::move(parent_label)));
}

// A damaged settings file is met by everything that reads a setting, often
// at the same moment (start-up, the first page): while one dialog says so,
// the same text is not shown again.
void store_error(const app::AppHandle& app, std::string store_error_text) {
  static std::mutex mutex;
  static std::set<std::string> showing;
  {
    std::lock_guard lock(mutex);
    // `insert` reports false for a text already in the set, so the second caller leaves without a
    // dialog. A different text still gets its own.
    if (!showing.insert(store_error_text).second) return;
  }
  // The lock is released before this call because the callback takes the same mutex: a desktop
  // that answered from inside the call would otherwise deadlock. The callback owns a copy of the
  // text, and erasing it lets the same error be shown again later.
  app.desktop->show_message(error_dialog(kStoreErrorTitle, store_error_text), [text = store_error_text](bool) {
    std::lock_guard lock(mutex);
    showing.erase(text);
  });
}

// A file URL for a local path, its bytes outside the unreserved ones escaped.
std::string file_url(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // Bytes are read as unsigned because `isalnum` does not accept negative values and the shifts
  // below must give indexes from 0 to 15.
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

void macos_folder_access_denied_message(const app::AppHandle& app, std::string parent_label, std::string folder) {
  app::MessageDialog dialog{kFolderAccessTitle, kFolderAccessText, app::DialogKind::Warning,
                            kOpenSystemSettings, kNotNow,         std::move(parent_label)};
  // The URL is built now and the desktop pointer copied, so the callback needs neither `app` nor
  // `folder` when the user answers later.
  app.desktop->show_message(std::move(dialog), [desktop = app.desktop, url = file_url(folder)](bool open) {
    if (open) desktop->open_url(url, [](util::Expected<bool, std::string>) {});
  });
}

boost::asio::awaitable<void> info_message_and_wait(const app::AppHandle& app, std::string title, std::string message,
                                                   std::string parent_label) {
  app::MessageDialog dialog;
  dialog.title = std::move(title);
  dialog.message = std::move(message);
  dialog.kind = app::DialogKind::Info;
  dialog.parent_label = std::move(parent_label);
  co_await show_and_wait(app, std::move(dialog));
}

boost::asio::awaitable<Choice> choose_between(const app::AppHandle& app, std::string title, std::string message,
                                              std::string first, std::string second, std::string parent_label) {
  app::MessageDialog dialog{std::move(title), std::move(message), app::DialogKind::Info,
                            std::move(first), std::move(second), std::move(parent_label)};
  auto chosen = co_await app::await_callback<std::optional<bool>>(
      [&app, &dialog](auto answered) { app.desktop->ask_choice(std::move(dialog), std::move(answered)); });
  // An empty optional must be tested before its value: empty is Neither, true is First and false
  // is Second.
  if (!chosen) co_return Choice::Neither;
  co_return *chosen ? Choice::First : Choice::Second;
}

boost::asio::awaitable<Answer> warning_ok_cancel(const app::AppHandle& app, std::string title, std::string message,
                                                 std::string ok_label, std::string cancel_label,
                                                 std::string parent_label) {
  // Nothing cancels this token, so the overload below waits for the user alone.
  const runtime::CancellationToken never;
  co_return co_await warning_ok_cancel(app, std::move(title), std::move(message), std::move(ok_label),
                                       std::move(cancel_label), std::move(parent_label), never);
}

boost::asio::awaitable<Answer> warning_ok_cancel(const app::AppHandle& app, std::string title, std::string message,
                                                 std::string ok_label, std::string cancel_label,
                                                 std::string parent_label, runtime::CancellationToken withdrawn) {
  static std::atomic<std::uint64_t> next_key{0};
  app::MessageDialog dialog{std::move(title), std::move(message), app::DialogKind::Warning,
                            std::move(ok_label), std::move(cancel_label), std::move(parent_label)};
  // The atomic counter gives each dialog its own key, "withdrawable-0" then "withdrawable-1", so a
  // withdrawal cannot close another one, even when two are opened from different threads.
  const std::string key = "withdrawable-" + std::to_string(next_key++);
  std::uint64_t registration = 0;
  auto answer = co_await app::await_callback<Answer>([&app, &dialog, &key, &withdrawn, &registration](auto deliver) {
    // `deliver` is copied here because the cancel callback below needs it as well.
    auto once = std::make_shared<AnswerOnce>(deliver);
    app.desktop->show_withdrawable_message(std::move(dialog), key, [once](bool ok) {
      // Set before delivering, so that the destructor stays silent once the user has answered.
      once->answered = true;
      once->deliver(ok);
    });
    // After the dialog was asked for, so that a withdrawal never comes
    // first. The answer is given here too: only the first one counts.
    registration = withdrawn.on_cancel([desktop = app.desktop, key, deliver]() mutable {
      desktop->withdraw_message(key);
      deliver(Answer(false));
    });
  });
  // Once an answer is in, a later cancellation has nothing to withdraw, so the callback is taken
  // off the token.
  withdrawn.remove_callback(registration);
  co_return answer;
}

}  // namespace dialogues
