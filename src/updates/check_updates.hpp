#pragma once
// Starting update runs in the application: at start-up when "auto_update"
// is on, from the menu and from the page command. One run at a time.
#include <string>

#include "app/app_handle.hpp"
#include "runtime/task.hpp"
#include "util/expected.hpp"

namespace updates {

// Brings the update window to the front when it exists; otherwise starts a
// run, or, while one is under way, makes a user's request report its outcome.
void check_updates(const app::AppHandle& app, bool user_initiated);

// At start-up: clears what an earlier update left in the application's
// folder, then checks silently when the setting "auto_update" is true.
runtime::Task<void> check_updates_startup_task(const app::AppHandle& app);

// Opens the update window with the changelog, or focuses it.
runtime::Task<util::Expected<std::monostate, std::string>> open_updates_window(const app::AppHandle& app,
                                                                             std::string changelog);

// The update window's page address with the changelog as a form value.
std::string update_page_address(const std::string& changelog);

// Ends transfers under way and waits for them; the application is quitting.
void stop_update_transfers();

}  // namespace updates
