/*
 * Holds the wording of update dialogs, plus one line meant for the log, as constants and small
 * functions that fill in names, versions and reasons. The refusal texts end in one of two shared
 * sentences, chosen by whether the refusal comes before or after the download. Callers choose the
 * text by error kind, so a changed meaning here has to match the place where that error is raised.
 */
#pragma once
// What an update run says to the user.
#include <string>

namespace updates::texts {

inline constexpr const char* kUnableToFetchTitle = "Unable to fetch update";
// Shown when the feed answered with a status outside 200-299, not when the request itself failed.
inline constexpr const char* kNoReleaseFound =
    "Unable to connect to update service. Check that you are connected to the internet";
inline constexpr const char* kUpToDateTitle = "Up to Date";
inline constexpr const char* kUpdateAvailableTitle = "Update Available";
inline constexpr const char* kUpdateButton = "Update";
inline constexpr const char* kCancelButton = "Cancel";
// Written to the log when the user declines the offer; the run shows no dialog for it.
inline constexpr const char* kUpdateDenied = "Update Denied";
// Ends in a colon and a space because the window system's error is appended to it.
inline constexpr const char* kWindowBuildFailed = "Failed to build update window: ";
inline constexpr const char* kWindowMissing = "Failed to get update window after creation";
inline constexpr const char* kInstallIoTitle = "Error installing update: IO Error.";
inline constexpr const char* kInstallRequestTitle = "Error installing update: Request Error.";
inline constexpr const char* kUpdateWindowTitle = "Update Orvelle";

// Takes the whole site address, whereas `install_request_failed` takes just the host, which reads
// better before the word "website".
inline std::string unreachable_server(const std::string& website_url) {
  return "Unable to reach update server. Please check that you can access " + website_url +
         " on your network and try again";
}

inline std::string up_to_date_message(const std::string& name, const std::string& version) {
  return "You are already running the latest version of " + name + " (Version " + version + ")";
}

inline std::string update_available(const std::string& version) {
  return "New Version: " + version + "\nDownload and Install Now?";
}

// Covers each file system failure of an install, so it names the two usual causes; the exact path
// and error go to the log.
inline std::string install_io_failed(const std::string& product_name) {
  return "Please ensure you have installed " + product_name +
         " to a folder you can write to and you have enough space on your disk for the update";
}

inline std::string install_request_failed(const std::string& website_host) {
  return "Please check your network connection and ensure that you can access the " + website_host +
         " website, then try again";
}

// An update the updater would not install: what was wrong with it, and that
// the application was left as it was.
inline constexpr const char* kUpdateRefusedTitle = "Update Refused";
// Starts with a space because it follows a finished sentence. It is true only for checks made
// before the transfer starts.
inline constexpr const char* kNothingDownloaded = " Nothing was downloaded or installed.";
// For refusals after the download has begun. It relies on the download file being removed when
// `download_and_install` returns.
inline constexpr const char* kNothingInstalled = " Nothing was installed, and the download has been deleted.";

inline std::string refused_address() {
  return std::string("The update was refused because its package is not offered over a secure (HTTPS) address.") +
         kNothingDownloaded;
}

// The reason is placed inside parentheses in mid-sentence, so it should be a short phrase without
// a closing full stop.
inline std::string refused_unreadable_signature(const std::string& reason) {
  return "The update was refused because its signature cannot be read (" + reason + ")." + kNothingDownloaded;
}

// The size is written out here and does not follow `kMaxPackageBytes`; change both together.
inline std::string refused_oversize(const std::string& product_name) {
  return "The update was refused because its package is larger than 1 GiB, far more than any release of " +
         product_name + "." + kNothingInstalled;
}

inline std::string refused_signature(const std::string& product_name, const std::string& reason) {
  return "The downloaded update was refused because its signature does not verify (" + reason +
         "): it may have been altered, or not come from the makers of " + product_name + "." + kNothingInstalled;
}

// Names the version the feed offered, not the one found in the signature's trusted comment.
inline std::string refused_version(const std::string& offered) {
  return "The downloaded update was refused because it is signed as another release than version " + offered +
         ", which the update server offered." + kNothingInstalled;
}

inline std::string refused_package(const std::string& product_name, const std::string& reason) {
  return "The downloaded update was refused because its package is not a safe, complete copy of " + product_name +
         " (" + reason + ")." + kNothingInstalled;
}

}  // namespace updates::texts
