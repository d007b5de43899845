// Quitting and restarting: the global actor's side of the exit handshake and
// the task that asks the documents.
#include "logging/log.hpp"
#include "runtime/actor_error.hpp"
#include "runtime/spawn.hpp"
#include "state/global_state/global_state_actor.hpp"

namespace global_state {
namespace {

const logging::Target log_target("orvelle::state::global_state");

// A document that stopped (it closed between two confirmations) no longer
// holds anything back: that is consent, not a reason to stay open.
bool document_is_gone(runtime::ActorError error) {
  return error == runtime::ActorError::NotRunning || error == runtime::ActorError::Stopped;
}

}  // namespace

void GlobalStateActor::handle(RequestAppExit message) {
  if (exit_in_progress_) return;
  auto self = self_.lock();
  if (!self) return;
  exit_in_progress_ = true;
  std::vector<DocumentRef> documents;
  for (const auto& [number, document] : document_instances_) documents.push_back(document);
  runtime::spawn(deps_.tasks, confirm_app_exit_task(deps_.services, std::move(documents), message.restart, *self),
                 "confirm application exit");
}

Task<void> GlobalStateActor::handle(FinishAppExit message) {
  std::vector<std::int32_t> numbers;
  for (const auto& [number, document] : document_instances_) numbers.push_back(number);
  for (const auto number : numbers) co_await close_document_instance(number);

  deps_.exit_permit.grant();
  auto ended = message.restart ? deps_.services->restart_app() : deps_.services->exit_app(0);
  if (ended) co_return;
  // The process goes on: withdraw the grant and let a later request start
  // again, rather than leave every future exit ignored.
  deps_.exit_permit.revoke();
  exit_in_progress_ = false;
  log_target.error("could not {} the application: {}", message.restart ? "restart" : "quit", ended.error());
  co_await deps_.services->error_message_report((message.restart ? "Unable to restart: " : "Unable to quit: ") +
                                                ended.error());
}

Task<void> confirm_app_exit_task(std::shared_ptr<AppServices> services, std::vector<DocumentRef> documents,
                                 bool restart, GlobalStateRef global) {
  for (const auto& document : documents) {
    auto answer = co_await document->confirm_app_exit(restart);
    if (!answer) {
      if (document_is_gone(answer.error())) continue;
      co_await services->error_message_report("Unable to confirm application exit: " +
                                              std::string(runtime::text(answer.error())));
      co_await global.tell(AbortAppExit{});
      co_return;
    }
    if (!*answer) {
      co_await global.tell(AbortAppExit{});
      co_return;
    }
  }
  co_await global.tell(FinishAppExit{restart});
}

}  // namespace global_state
