#pragma once
// The application-wide actor: the registry of open documents by number, the
// recent files and the exit handshake. It is the only component that
// creates, registers, finds and closes documents. Its handlers never ask the
// actor itself; work that waits on documents (confirming an exit, handing
// them the recent files) runs in tasks of its own, so the actor keeps
// answering while documents show their warnings.
//
// Handlers by concern: actor_recent_files.cpp, actor_exit.cpp,
// actor_documents.cpp and actor_menus.cpp.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/actor.hpp"
#include "settings/settings_store.hpp"
#include "state/app_shell/app_exit_permit.hpp"
#include "state/global_state/app_services.hpp"
#include "state/global_state/document_factory.hpp"
#include "state/global_state/global_state_messages.hpp"
#include "state/global_state/recent_files.hpp"

namespace global_state {

struct GlobalStateDeps {
  std::shared_ptr<AppServices> services;
  std::shared_ptr<DocumentFactory> documents;
  std::shared_ptr<settings::SettingsStore> settings;
  app_shell::AppExitPermit exit_permit;
  runtime::Executor tasks;  // where the actor's own tasks run
};

class GlobalStateActor {
 public:
  explicit GlobalStateActor(GlobalStateDeps deps) : deps_(std::move(deps)) {}

  void on_start(runtime::WeakActorRef<GlobalStateActor> self) { self_ = std::move(self); }

  // Recent files.
  Task<void> handle(LoadRecentFiles);
  Task<void> handle(AddRecentFile message);
  Task<void> handle(RemoveRecentFile message);
  RecentFiles handle(GetRecentFilePaths) const { return newest_first_with_status(state_.recent_files); }

  // The registry.
  util::Expected<DocumentRef, std::string> handle(GetDocumentInstanceActor message) const;
  std::vector<std::int32_t> handle(GetAllDocumentInstanceIds) const;
  Task<void> handle(FinalizeCloseDocumentInstance message);

  // Menus.
  Task<util::Expected<Unit, std::string>> handle(SetWindowMenu message);

  // Quitting and restarting.
  void handle(RequestAppExit message);
  void handle(AbortAppExit) { exit_in_progress_ = false; }
  Task<void> handle(FinishAppExit message);
  bool handle(GetExitInProgress) const { return exit_in_progress_; }

  // New documents.
  Task<std::optional<NewDocumentInstance>> handle(InitializeDocumentInstanceActor message);
  Task<std::optional<NewDocumentInstance>> handle(InitializeDocumentInstanceActorFromPdf message);
  Task<util::Expected<NewDocumentInstance, std::string>> handle(InitializeCollaborationDocumentActor message);

 private:
  // Carries out a reducer's effects in order; a failing effect is logged and
  // the next one runs.
  Task<void> handle_effects(std::vector<GlobalStateEffect> effects);
  Task<void> apply(Reduction reduction);
  void persist_recent_files();
  void broadcast_recent_files();
  Task<void> refresh_focused_menu();
  Task<void> refresh_global_window_menus();

  Task<util::Expected<Unit, std::string>> set_menu_for_window(const std::string& label,
                                                              const window_labels::AllWindowLabels& parsed);
  Task<void> close_document_instance(std::int32_t number);

  std::int32_t smallest_free_number() const;
  Task<std::optional<std::int32_t>> already_open(const FileReference& file);
  // Registers a built document, restores its OSC server when asked, reopens
  // its saved windows and refreshes the focused menu.
  Task<NewDocumentInstance> register_document(std::int32_t number, DocumentRef document, bool restore_osc);

  GlobalStateDeps deps_;
  GlobalStateActorState state_;
  std::map<std::int32_t, DocumentRef> document_instances_;
  bool exit_in_progress_ = false;
  runtime::WeakActorRef<GlobalStateActor> self_;
};

using GlobalStateRef = runtime::ActorRef<GlobalStateActor>;

// Asks each document in turn whether the application may quit (or restart),
// then tells the global actor to finish or abort. Runs outside the actor.
Task<void> confirm_app_exit_task(std::shared_ptr<AppServices> services, std::vector<DocumentRef> documents,
                                 bool restart, GlobalStateRef global);

}  // namespace global_state
