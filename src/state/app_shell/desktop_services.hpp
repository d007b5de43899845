#pragma once
// What the global state actor, the start-up task and the run-event tasks ask
// of the desktop, carried out through the application handle: events to
// pages, the welcome window, window focus and removal, dialogs, quitting and
// restarting.
#include <memory>

#include "app/app_handle.hpp"
#include "state/global_state/app_services.hpp"

namespace app_shell {

std::shared_ptr<global_state::AppServices> make_desktop_services(const app::AppHandle& app);

}  // namespace app_shell
