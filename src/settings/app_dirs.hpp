#pragma once
// Where the application keeps its files on this desktop, following the XDG
// base-directory rules: settings under $XDG_CONFIG_HOME (or ~/.config), logs
// under $XDG_STATE_HOME (or ~/.local/state), files kept only while the
// application runs under $XDG_CACHE_HOME (or ~/.cache), each in a folder
// named after the application id. Relative XDG values are ignored, as the rules require.
#include <filesystem>
#include <functional>

namespace settings {

struct AppDirs {
  std::filesystem::path config;  // holds orvelle-settings.json
  std::filesystem::path logs;    // holds the log files
  std::filesystem::path cache;   // large script PDFs of open shows, unlinked
};

using Getenv = std::function<const char*(const char*)>;

AppDirs app_dirs_from_environment(const Getenv& getenv);
AppDirs app_dirs_from_environment();  // the process's own environment

}  // namespace settings
