#pragma once
// The native message dialogs every part of the core uses to tell the user
// something. Dialogs are shown on the desktop's main thread; the functions
// that wait for the answer suspend their task without blocking a thread.
#include <string>

#include <boost/asio/awaitable.hpp>

#include "app/app_handle.hpp"
#include "runtime/cancellation.hpp"
#include "util/expected.hpp"

namespace dialogues {

inline constexpr const char* kUnexpectedErrorTitle = "Unexpected error";
inline constexpr const char* kStoreErrorTitle = "Error: Could not read from settings on disk";
inline constexpr const char* kFolderAccessTitle = "Folder Access Required";
inline constexpr const char* kFolderAccessText =
    "Orvelle is unable to save the file due to a permissions error.\n\nCheck that Orvelle has access to your selected "
    "folder in System Settings > Privacy & Security > Files & Folders, or try saving to a different folder.";
inline constexpr const char* kOpenSystemSettings = "Open System Settings";
inline constexpr const char* kNotNow = "Not Now";

// "Please report this error to <support address>: <message>".
std::string report_text(const app::AppContext& context, const std::string& message);

// Each dialog belongs to a window, named by its label (the window whose
// action or document it concerns); without one, the desktop attaches it to
// the window the user works in.

// "Unexpected error" with the message; returns at once.
void error_message(const app::AppHandle& app, std::string message, std::string parent_label = {});
// "Unexpected error" asking the user to report the message; completes when
// the dialog is closed.
boost::asio::awaitable<void> error_message_report(const app::AppHandle& app, std::string message,
                                                  std::string parent_label = {});
void error_message_report_non_blocking(const app::AppHandle& app, std::string message, std::string parent_label = {});
// An error dialog with the caller's title; completes when it is closed.
boost::asio::awaitable<void> error_message_with_title(const app::AppHandle& app, std::string title,
                                                      std::string message, std::string parent_label = {});
// The settings-store error; returns at once.
void store_error(const app::AppHandle& app, std::string store_error_text);
// A save the system did not permit: "Open System Settings" or "Not Now";
// returns at once. This desktop has no settings pane for folder access:
// "Open System Settings" opens the folder `folder` in the file manager,
// where its permissions can be seen and changed; a failure to open it is
// ignored, and "Not Now" opens nothing.
void macos_folder_access_denied_message(const app::AppHandle& app, std::string parent_label, std::string folder);
// An information dialog with its one button; completes when it is closed.
boost::asio::awaitable<void> info_message_and_wait(const app::AppHandle& app, std::string title, std::string message,
                                                   std::string parent_label = {});

// Two buttons of equal standing: which one the user chose, or neither when
// the dialog was closed another way.
enum class Choice { First, Second, Neither };
boost::asio::awaitable<Choice> choose_between(const app::AppHandle& app, std::string title, std::string message,
                                              std::string first, std::string second, std::string parent_label = {});

// A warning with two buttons: true for the OK-role button, false for the
// cancel-role button or a dismissed dialog; "channel closed" when the dialog
// went away without any answer.
boost::asio::awaitable<util::Expected<bool, std::string>> warning_ok_cancel(const app::AppHandle& app,
                                                                            std::string title, std::string message,
                                                                            std::string ok_label,
                                                                            std::string cancel_label,
                                                                            std::string parent_label = {});
// The same question, withdrawn (closed, answering false) once `withdrawn` is
// cancelled before the user answered.
boost::asio::awaitable<util::Expected<bool, std::string>> warning_ok_cancel(const app::AppHandle& app,
                                                                            std::string title, std::string message,
                                                                            std::string ok_label,
                                                                            std::string cancel_label,
                                                                            std::string parent_label,
                                                                            runtime::CancellationToken withdrawn);

}  // namespace dialogues
