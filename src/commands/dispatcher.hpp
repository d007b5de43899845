#pragma once
#include "app/app_handle.hpp"
#include "commands/command_request.hpp"

namespace app_shell {
class ManagedState;
}

namespace commands {

// The single entry of page commands. Picks the command by its exact name,
// reads its arguments and runs its body: a sync body at once on this thread,
// a task body as a task on `app.executor` (this returns without waiting).
// `managed` is where bodies find the global state actor; none in tests that
// do not need it.
// The request is answered exactly once through `resolve`. Returns false for
// an unknown name without touching the request; the bridge then answers
// with `unknown_command_text`.
bool dispatch_command(const app::AppHandle& app, CommandRequest& request, Resolver& resolve,
                      app_shell::ManagedState* managed = nullptr);

std::string unknown_command_text(const std::string& name);

}  // namespace commands
