#include "commands/dispatcher.hpp"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "commands/bridge_codec.hpp"
#include "commands/command_table.hpp"
#include "logging/stage_marks.hpp"
#include "runtime/spawn.hpp"

namespace commands {
namespace {

// The arguments of a JSON body whose command reads records straight from
// the text (a whole show: several times faster than a parsed tree); nothing
// for any other body, or one that does not read cleanly so.
std::optional<Args> args_from_text(const CommandSpec& spec, const EncodedBody* encoded) {
  if (!encoded) return std::nullopt;
  const bool reads_text = std::any_of(spec.args.begin(), spec.args.end(),
                                      [](const ArgSpec& arg) { return arg.read_text != nullptr; });
  if (!reads_text) return std::nullopt;
  auto text = json_text_of(*encoded);
  if (!text) return std::nullopt;
  return read_args_from_text(spec.name, spec.args, *text);
}

util::Expected<CommandCall, std::string> prepare_call(const app::AppHandle& app, app_shell::ManagedState* managed,
                                                      const CommandSpec& spec, CommandRequest& request) {
  const auto* encoded = std::get_if<EncodedBody>(&request.payload);
  const uint64_t encoded_size = encoded ? encoded->body.size() : 0;
  if (auto args = args_from_text(spec, encoded)) {
    logging::mark_stage("command: request read from its text", encoded_size);
    return CommandCall{&app, std::move(request.name), std::move(request.window_label), std::move(*args), managed};
  }
  auto decoded = decode_payload(request.payload);
  if (!decoded) return util::unexpected(std::move(decoded.error()));
  logging::mark_stage("command: request decoded", encoded_size);
  auto args = read_args(spec.name, spec.args, request.payload);
  if (!args) return util::unexpected(std::move(args.error()));
  return CommandCall{&app, std::move(request.name), std::move(request.window_label), std::move(args.value()), managed};
}

// A body that throws is a fault of ours; the page still gets an answer
// rather than a call that never ends.
CommandReply failure_of(const CommandSpec& spec, const std::exception& error) {
  return CommandReply::failure(fmt::format("Command {} failed: {}", spec.name, error.what()));
}

CommandReply run_sync(const app::AppHandle& app, app_shell::ManagedState* managed, const CommandSpec& spec,
                      CommandRequest& request) {
  try {
    auto call = prepare_call(app, managed, spec, request);
    if (!call) return CommandReply::failure(std::move(call.error()));
    return to_reply(spec.sync(*call));
  } catch (const std::exception& error) {
    return failure_of(spec, error);
  }
}

boost::asio::awaitable<void> run_task(const app::AppHandle* app, app_shell::ManagedState* managed,
                                      const CommandSpec* spec, CommandRequest request, Resolver resolve) {
  CommandReply reply;
  try {
    auto call = prepare_call(*app, managed, *spec, request);
    // Plain statements: g++ 12 mis-compiles co_await inside ?:.
    if (call) {
      reply = to_reply(co_await spec->task(std::move(*call)));
    } else {
      reply = CommandReply::failure(std::move(call.error()));
    }
  } catch (const std::exception& error) {
    reply = failure_of(*spec, error);
  }
  resolve(std::move(reply));
}

// The one place where a command becomes a task of the runtime. Nobody keeps
// or cancels it: it runs to its end even if the page goes away.
void start_command_task(const runtime::Executor& executor, runtime::Task<void> task, std::string_view name) {
  runtime::spawn(executor, std::move(task), name);
}

}  // namespace

std::string unknown_command_text(const std::string& name) { return fmt::format("Command {} not found", name); }

bool dispatch_command(const app::AppHandle& app, CommandRequest& request, Resolver& resolve,
                      app_shell::ManagedState* managed) {
  const CommandSpec* spec = find_command(request.name);
  if (!spec) return false;
  if (spec->kind == CommandKind::Sync) {
    resolve(run_sync(app, managed, *spec, request));
  } else {
    start_command_task(app.executor, run_task(&app, managed, spec, std::move(request), std::move(resolve)),
                       spec->name);
  }
  return true;
}

}  // namespace commands
