/*
 * Builds the config, log and cache paths by joining a base directory with the application id; each
 * base comes from its XDG variable or else from a folder below the home directory. It only
 * computes paths and creates nothing on disk.
 */
#include "settings/app_dirs.hpp"

#include <cstdlib>
#include <string>

#include <pwd.h>
#include <unistd.h>

#include "app/app_info.hpp"

namespace settings {
namespace {

std::filesystem::path home_dir(const Getenv& getenv) {
  if (const char* home = getenv("HOME"); home && *home) return home;
  // pw_dir points into storage that a later getpwuid call may overwrite; returning a path copies
  // the text.
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return std::filesystem::temp_directory_path();
}

std::filesystem::path base_dir(const Getenv& getenv, const char* variable, const char* fallback_below_home) {
  if (const char* value = getenv(variable); value && *value) {
    std::filesystem::path path(value);
    // With HOME=/home/u, XDG_CACHE_HOME=tmp is relative and falls through to /home/u/.cache, while
    // /var/c is used as it stands.
    if (path.is_absolute()) return path;
  }
  return home_dir(getenv) / fallback_below_home;
}

}  // namespace

AppDirs app_dirs_from_environment(const Getenv& getenv) {
  return AppDirs{
      .config = base_dir(getenv, "XDG_CONFIG_HOME", ".config") / app_info::app_id,
      .logs = base_dir(getenv, "XDG_STATE_HOME", ".local/state") / app_info::app_id / "logs",
      .cache = base_dir(getenv, "XDG_CACHE_HOME", ".cache") / app_info::app_id,
  };
}

AppDirs app_dirs_from_environment() {
  return app_dirs_from_environment([](const char* name) -> const char* { return std::getenv(name); });
}

}  // namespace settings
