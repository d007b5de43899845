#pragma once
// The application handle: what command bodies, window openers and dialogs
// reach the rest of the application through. Built once at start-up and
// alive until the process ends.
#include <boost/asio/any_io_executor.hpp>

#include "app/app_context.hpp"
#include "app/desktop.hpp"
#include "document_windows/aux_window_document.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "settings/settings_store.hpp"

namespace app_shell {
class ManagedState;
}

namespace app {

struct AppHandle {
  const AppContext* context = nullptr;
  Desktop* desktop = nullptr;
  events::EventBus* events = nullptr;
  // Where command tasks and other short tasks run.
  boost::asio::any_io_executor executor;
  // Open documents as the auxiliary-window opener sees them; empty until
  // the document layer provides it.
  document_windows::FindAuxWindowDocument find_aux_window_document;
  // The settings file; none in tests that do not need it.
  settings::SettingsStore* settings = nullptr;
  // Where commands find the global state actor (and through it the open
  // documents); none in tests that do not need it.
  app_shell::ManagedState* managed = nullptr;
};

}  // namespace app
