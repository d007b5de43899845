// The recent-file handlers of the global state actor and the effects that
// carry a recent-files change out.
#include "logging/log.hpp"
#include "runtime/spawn.hpp"
#include "state/global_state/global_state_actor.hpp"

namespace global_state {
namespace {

const logging::Target log_target("orvelle::state::global_state");

// A document learns the new list from a task of its own; the outcome is dropped.
Task<void> recent_files_fanout_task(DocumentRef document, RecentFiles files) {
  // The task owns its copies of the reference and the list, so it does not depend on the registry
  // entry, which may be erased before it runs.
  co_await document->set_recent_files(std::move(files));
}

}  // namespace

// When the settings do not open or hold no usable list, the current state stays as it is and no
// effect runs.
Task<void> GlobalStateActor::handle(LoadRecentFiles) {
  auto settings = deps_.settings->open();
  if (!settings) co_return;
  auto paths = recent_files_from_setting((*settings)->get(settings::PersistentStoreKey::RecentFiles));
  if (!paths) co_return;
  co_await apply(reduce_set_recent_files(state_, std::move(*paths)));
}

Task<void> GlobalStateActor::handle(AddRecentFile message) {
  co_await apply(reduce_add_recent_file(state_, message.path));
}

Task<void> GlobalStateActor::handle(RemoveRecentFile message) {
  co_await apply(reduce_remove_recent_file(state_, message.path));
}

Task<void> GlobalStateActor::apply(Reduction reduction) {
  // The new state must be in place before the effects run: saving, broadcasting and the menu
  // refresh read the list from the actor's state, not from the reduction.
  state_ = std::move(reduction.state);
  co_await handle_effects(std::move(reduction.effects));
}

Task<void> GlobalStateActor::handle_effects(std::vector<GlobalStateEffect> effects) {
  for (const auto effect : effects) {
    switch (effect) {
      case GlobalStateEffect::PersistRecentFiles:
        persist_recent_files();
        break;
      case GlobalStateEffect::BroadcastRecentFiles:
        broadcast_recent_files();
        break;
      case GlobalStateEffect::RefreshMenus:
        co_await refresh_global_window_menus();
        break;
    }
  }
}

// A failure is only logged: the list in memory stays valid and the remaining effects still run.
void GlobalStateActor::persist_recent_files() {
  auto settings = deps_.settings->open();
  if (!settings) {
    log_target.warn("recent files not saved: {}", settings.error().text());
    return;
  }
  auto saved = (*settings)->set_and_save(settings::PersistentStoreKey::RecentFiles, recent_files_setting(state_));
  if (!saved) log_target.warn("recent files not saved: {}", saved.error().text());
}

void GlobalStateActor::broadcast_recent_files() {
  // Taken once, so that the pages and each document receive the same list.
  const RecentFiles files = newest_first_with_status(state_.recent_files);
  deps_.services->emit_to_all("RecentFilesChange", to_json(files));
  for (const auto& [number, document] : document_instances_) {
    // Spawned rather than awaited, so a document that is slow to answer holds up neither the actor
    // nor the other documents.
    runtime::spawn(deps_.tasks, recent_files_fanout_task(document, files), "recent-files notification");
  }
}

}  // namespace global_state
