#pragma once
// What the global state actor needs of an open document. The document actor
// implements it (each call is a message to that actor); tests use fakes.
// Every call answers the actor library's delivery failure when the document
// cannot be reached.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "runtime/actor.hpp"
#include "state/global_state/recent_files.hpp"
#include "util/expected.hpp"
#include "window_labels/window_labels.hpp"

namespace global_state {

using runtime::ActorResult;
using runtime::Task;
using runtime::Unit;

class DocumentHandle {
 public:
  virtual ~DocumentHandle() = default;

  // Asks the user, with the document's own warnings, whether it may close for
  // quitting (or restarting): true to go on.
  virtual Task<ActorResult<bool>> confirm_app_exit(bool restart) = 0;
  // The recent files for the document's menus, newest first.
  virtual Task<ActorResult<Unit>> set_recent_files(RecentFiles files) = 0;
  // Where the show is saved, when it is.
  virtual Task<ActorResult<std::optional<std::filesystem::path>>> file_path() = 0;
  // Stops the document's OSC server and collaboration work.
  virtual Task<ActorResult<Unit>> shutdown() = 0;
  // Stops the document's actor.
  virtual void stop() = 0;
  // Builds and installs the menu bar of one of the document's windows.
  virtual Task<ActorResult<util::Expected<Unit, std::string>>> set_window_menu(
      std::string label, RecentFiles recent_files, window_labels::DocumentWindowType kind) = 0;
  // Starts the document's OSC server when its show file says it was on.
  virtual Task<ActorResult<Unit>> restore_saved_osc_server_state() = 0;
};

using DocumentRef = std::shared_ptr<DocumentHandle>;

}  // namespace global_state
