#pragma once
// Where the running program was started from, learnt once at start-up
// before an update can rename anything: the folder an update replaces
// files in, and the program a restart starts again.
#include <filesystem>

namespace updates {

// The program's path as it was when the process started; empty when unknown.
const std::filesystem::path& launched_executable();

}  // namespace updates
