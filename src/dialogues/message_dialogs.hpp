#pragma once
// The native message dialogs every part of the core uses to tell the user
// something. Dialogs are shown on the desktop's main thread; the functions
// that wait for the answer suspend their task without blocking a thread.
#include <string>

#include <boost/asio/awaitable.hpp>

#include "app/app_handle.hpp"
#include "util/expected.hpp"

namespace dialogues {

inline constexpr const char* kUnexpectedErrorTitle = "Unexpected error";
inline constexpr const char* kStoreErrorTitle = "Error: Could not read from settings on disk";

// "Please report this error to <support address>: <message>".
std::string report_text(const app::AppContext& context, const std::string& message);

// "Unexpected error" with the message; returns at once.
void error_message(const app::AppHandle& app, std::string message);
// "Unexpected error" asking the user to report the message; completes when
// the dialog is closed.
boost::asio::awaitable<void> error_message_report(const app::AppHandle& app, std::string message);
void error_message_report_non_blocking(const app::AppHandle& app, std::string message);
// An error dialog with the caller's title; completes when it is closed.
boost::asio::awaitable<void> error_message_with_title(const app::AppHandle& app, std::string title,
                                                      std::string message);
// The settings-store error; returns at once.
void store_error(const app::AppHandle& app, std::string store_error_text);
// An information dialog with its one button; completes when it is closed.
boost::asio::awaitable<void> info_message_and_wait(const app::AppHandle& app, std::string title, std::string message);

// Two buttons of equal standing: which one the user chose, or neither when
// the dialog was closed another way.
enum class Choice { First, Second, Neither };
boost::asio::awaitable<Choice> choose_between(const app::AppHandle& app, std::string title, std::string message,
                                              std::string first, std::string second);

// A warning with two buttons: true for the OK-role button, false for the
// cancel-role button or a dismissed dialog; "channel closed" when the dialog
// went away without any answer.
boost::asio::awaitable<util::Expected<bool, std::string>> warning_ok_cancel(const app::AppHandle& app,
                                                                            std::string title, std::string message,
                                                                            std::string ok_label,
                                                                            std::string cancel_label);

}  // namespace dialogues
