#pragma once
// The error of every fallible command body: one message text, which the page
// receives as a bare JSON string and shows after "Error: ". Each source error
// converts in one step and keeps its own display text.
#include <string>
#include <utility>

#include "commands/command_request.hpp"
#include "util/expected.hpp"

namespace commands {

struct CommandError {
  std::string message;

  CommandError() = default;
  explicit CommandError(std::string text) : message(std::move(text)) {}

  // Any error with a display text (`text()`): label errors, window errors...
  template <class E>
    requires requires(const E& e) {
      { e.text() } -> std::convertible_to<std::string>;
    }
  static CommandError from(const E& error) {
    return CommandError(std::string(error.text()));
  }
};

// What a command body gives back: a JSON value (byte fields as JSON binary
// values) or the error text.
using CommandResult = util::Expected<Json, CommandError>;

inline CommandResult command_failure(std::string text) { return util::unexpected(CommandError(std::move(text))); }
template <class E>
CommandResult command_failure_from(const E& error) {
  return util::unexpected(CommandError::from(error));
}

inline CommandReply to_reply(CommandResult result) {
  if (!result) return CommandReply::failure(std::move(result.error().message));
  return CommandReply::json(std::move(result.value()));
}

}  // namespace commands
