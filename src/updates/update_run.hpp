#pragma once
// One run of the update check: ask the feed, report or offer what it says,
// and on consent download, verify and install the package while the update
// window shows the progress. What the run shows goes through `UpdateUi`, so
// the run is the same in the application and in tests.
#include <atomic>
#include <string>

#include "runtime/task.hpp"
#include "updates/https_transfer.hpp"
#include "updates/updater.hpp"
#include "updates/updater_config.hpp"
#include "util/expected.hpp"

namespace updates {

class UpdateUi {
 public:
  virtual ~UpdateUi() = default;
  // The dialogs; each ends when the user has answered it.
  virtual runtime::Task<void> error_with_title(std::string title, std::string text) = 0;
  virtual runtime::Task<void> error_report(std::string text) = 0;
  virtual runtime::Task<void> information(std::string title, std::string text) = 0;
  // True when the user chose "Update".
  virtual runtime::Task<bool> offer_update(std::string version) = 0;
  // Opens (or focuses) the update window; the error is the window system's.
  virtual runtime::Task<util::Expected<std::monostate, std::string>> open_update_window(std::string changelog) = 0;
  virtual runtime::Task<bool> update_window_exists() = 0;
  virtual void close_update_window() = 0;
  virtual void request_attention() = 0;
  // Called on the thread that downloads, once per chunk, in order.
  virtual void send_progress(const ChunkProgress& progress) = 0;
  virtual void send_finish() = 0;
};

struct UpdateRunSettings {
  util::Expected<UpdaterConfig, std::string> config;
  TransferSettings transfer;
  runtime::Executor blocking;  // where the network and file work runs
};

// `user_initiated` is read when an outcome is reported: a request that
// arrives while a silent run is under way makes that run report its outcome.
runtime::Task<void> run_update(UpdateUi& ui, UpdateRunSettings settings, const std::atomic<bool>& user_initiated);

}  // namespace updates
