#pragma once
#include "commands/command_request.hpp"

namespace commands {

// Picks the command body by its exact name and answers through `resolve`.
// Returns false for an unknown name without touching the request; the bridge
// then answers with `unknown_command_text`.
bool dispatch_command(CommandRequest request, Resolver resolve);

std::string unknown_command_text(const std::string& name);

}  // namespace commands
