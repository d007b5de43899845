#include "updates/install_location.hpp"

#include <system_error>

namespace updates {
namespace {

std::filesystem::path read_own_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path{} : path;
}

// Read while the process starts, before anything can replace the file.
const std::filesystem::path kLaunchedExecutable = read_own_executable();

}  // namespace

const std::filesystem::path& launched_executable() { return kLaunchedExecutable; }

}  // namespace updates
