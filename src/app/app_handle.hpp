#pragma once
// The application handle: what command bodies, window openers, dialogs and
// actors reach the application through. It holds the fixed context and the
// narrow interfaces of the rooms above (`Desktop`, `EmitEvent`,
// `SettingsAccess`, the open documents, the native menus), never those rooms
// themselves.
// Built once at start-up and alive until the process ends.
#include <boost/asio/any_io_executor.hpp>

#include "app/app_context.hpp"
#include "app/desktop.hpp"
#include "app/emit_event.hpp"
#include "app/menu_layer.hpp"
#include "app/open_document.hpp"
#include "app/settings_access.hpp"

namespace app {

struct AppHandle {
  const AppContext* context = nullptr;
  Desktop* desktop = nullptr;
  EmitEvent* events = nullptr;
  // Where command tasks and other short tasks run.
  boost::asio::any_io_executor executor;
  // Open documents as window openers and menu items see them; empty until
  // the document layer provides it.
  FindOpenDocument find_document;
  // The settings file; none in tests that do not need it.
  SettingsAccess* settings = nullptr;
  // The windows' native menu bars; none in tests that do not need them.
  MenuLayer* menus = nullptr;
  // The runtime's pool for blocking work (PDF work, large file reads); none
  // in tests that do not need it.
  boost::asio::any_io_executor blocking{};
  // The runtime's socket thread (the OSC servers); none in tests that do
  // not need it.
  boost::asio::any_io_executor sockets{};
};

// Where file writes, PDF work and other blocking work run: the blocking
// pool, never the scheduler's threads (the executor only where no pool is
// given, in tests).
inline boost::asio::any_io_executor blocking_pool(const AppHandle& app) {
  return app.blocking ? app.blocking : app.executor;
}

// Where sockets that answer requests at once run: the runtime's socket
// thread (the executor only where none is given, in tests).
inline boost::asio::any_io_executor socket_thread(const AppHandle& app) {
  return app.sockets ? app.sockets : app.executor;
}

}  // namespace app
