#pragma once
// The command table: one row per page command with its name, its kind, its
// argument descriptors and its body. Adding a command is adding a row.
#include <span>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "app/app_handle.hpp"
#include "commands/args.hpp"
#include "commands/command_error.hpp"

namespace app_shell {
class ManagedState;
}

namespace commands {

// What a body gets: the values the core supplies and the checked arguments.
struct CommandCall {
  const app::AppHandle* app = nullptr;
  std::string command;
  std::string window_label;  // the calling window, from its webview
  Args args;
  // Where bodies find the global state actor (and through it the open
  // documents); none in tests that do not need it.
  app_shell::ManagedState* managed = nullptr;
};

// Sync bodies run inside the dispatcher on the thread that delivers the
// request and must be quick; task bodies run as tasks of the runtime.
enum class CommandKind { Sync, Task };

using SyncBody = CommandResult (*)(CommandCall& call);
using TaskBody = boost::asio::awaitable<CommandResult> (*)(CommandCall call);

struct CommandSpec {
  std::string_view name;
  CommandKind kind = CommandKind::Sync;
  ArgList args{};
  SyncBody sync = nullptr;
  TaskBody task = nullptr;
};

constexpr CommandSpec sync_command(std::string_view name, ArgList args, SyncBody body) {
  return {name, CommandKind::Sync, args, body, nullptr};
}
constexpr CommandSpec task_command(std::string_view name, ArgList args, TaskBody body) {
  return {name, CommandKind::Task, args, nullptr, body};
}

std::span<const CommandSpec> command_table();
// Exact, case-sensitive match; nothing for an unknown name.
const CommandSpec* find_command(std::string_view name);

}  // namespace commands
