#pragma once
// How the rest of the application reaches document actors: the handle the
// global state actor keeps in its registry, the lookup of a document by
// number through that registry, the view of an open document that the rooms
// below it are given, and the context every new document is given.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/open_document.hpp"
#include "state/document/context.hpp"
#include "state/document/instance_actor.hpp"
#include "state/global_state/app_services.hpp"
#include "state/global_state/document_handle.hpp"

namespace app_shell {
class ManagedState;
}
namespace settings {
class SettingsStore;
}

namespace document_state {

// The document actor as the global actor sees it: each call is one message.
class DocumentActorHandle final : public global_state::DocumentHandle {
 public:
  explicit DocumentActorHandle(DocumentActorRef actor) : actor_(std::move(actor)) {}
  const DocumentActorRef& actor() const { return actor_; }

  runtime::Task<global_state::ActorResult<bool>> confirm_app_exit(bool restart) override;
  runtime::Task<global_state::ActorResult<runtime::Unit>> set_recent_files(global_state::RecentFiles files) override;
  runtime::Task<global_state::ActorResult<std::optional<std::filesystem::path>>> file_path() override;
  runtime::Task<global_state::ActorResult<runtime::Unit>> shutdown() override;
  void stop() override { actor_.stop(); }
  runtime::Task<global_state::ActorResult<util::Expected<runtime::Unit, std::string>>> set_window_menu(
      std::string label, global_state::RecentFiles recent_files, window_labels::DocumentWindowType kind) override;
  runtime::Task<global_state::ActorResult<runtime::Unit>> restore_saved_osc_server_state() override;

 private:
  DocumentActorRef actor_;
};

// The actor behind a registry entry; nothing for another kind of handle.
std::optional<DocumentActorRef> document_actor_of(const global_state::DocumentRef& document);

RecentFiles to_document_recent_files(const global_state::RecentFiles& files);

// Lookup by number through the global actor registered in the managed
// state. Never call it from inside the global actor's own handlers.
FindDocument find_document_in(app_shell::ManagedState* managed);

// What window openers and menu items ask of one document, each a message to its actor.
app::OpenDocument open_document_of(DocumentActorRef actor);
app::FindOpenDocument find_open_document_in(app_shell::ManagedState* managed);

// Where open shows keep large script PDFs out of memory, in order.
std::vector<std::filesystem::path> script_pdf_folders(const std::filesystem::path& cache_folder);

// The context of every document of the running application. `managed`,
// `settings` and `services` outlive every document; large script PDFs are
// kept in `cache_folder` when it takes them.
DocumentContext app_document_context(const app::AppHandle& app, runtime::Executor blocking,
                                     app_shell::ManagedState* managed, settings::SettingsStore* settings,
                                     std::shared_ptr<global_state::AppServices> services,
                                     const std::filesystem::path& cache_folder);

}  // namespace document_state
