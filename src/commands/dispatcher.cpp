#include "commands/dispatcher.hpp"

#include <fmt/format.h>

namespace commands {

std::string unknown_command_text(const std::string& name) { return fmt::format("Command {} not found", name); }

bool dispatch_command(CommandRequest request, Resolver resolve) {
  if (request.name == "is_debug") {
    resolve(CommandReply::json(false));
    return true;
  }
  return false;
}

}  // namespace commands
