// Room src/updates: the self-update: the HTTPS feed, signature checks and installing a verified package.

#include "updates/check_updates.hpp"

#include <algorithm>
#include <memory>
#include <mutex>

#include <boost/asio/thread_pool.hpp>

#include "app/await_callback.hpp"
#include "app/pages.hpp"
#include "dialogues/message_dialogs.hpp"
#include "dialogues/stored_settings.hpp"
#include "global_windows/global_windows.hpp"
#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "runtime/blocking.hpp"
#include "runtime/spawn.hpp"
#include "runtime/timer.hpp"
#include "settings/setting_values.hpp"
#include "updates/install_location.hpp"
#include "updates/update_run.hpp"
#include "updates/update_texts.hpp"
#include "window_labels/window_labels.hpp"

namespace updates {
namespace {

// 100 tries of 50 ms: a page gets about five seconds to start listening.
constexpr auto kPageReadyPoll = std::chrono::milliseconds(50);
constexpr int kPageReadyTries = 100;

std::string update_label() {
  return std::string(window_labels::to_string(window_labels::GlobalWindowLabels::Update));
}

// The one thread the updater's network and file work runs on, and the flag
// that ends its transfers when the application quits.
struct UpdateWorker {
  // Declared before the pool, so it is destroyed after it and outlives the transfers that read it.
  std::atomic<bool> stopping{false};
  boost::asio::thread_pool pool{1};
  ~UpdateWorker() {
    // The flag goes up before the join; otherwise the join would wait until a running download
    // ended by itself.
    stopping = true;
    pool.join();
  }
};

// Created on first use and kept until the process exits, so pointers to its flag and its executor
// stay valid for the runs.
UpdateWorker& worker() {
  static UpdateWorker instance;
  return instance;
}

// The run under way, if any.
struct ActiveRun {
  std::atomic<bool> user_initiated{false};
};

// Guards g_active_run, the single slot for a run. The flag inside a run is atomic because a later
// request can raise it while the run is going on.
std::mutex g_run_mutex;
std::shared_ptr<ActiveRun> g_active_run;

// A new run, or nothing while one is under way (which then reports its
// outcome if this request was the user's).
std::shared_ptr<ActiveRun> begin_run(bool user_initiated) {
  std::lock_guard lock(g_run_mutex);
  if (g_active_run) {
    // The flag is only ever raised here: a silent request that meets a user's run does not make
    // that run silent.
    if (user_initiated) g_active_run->user_initiated = true;
    return nullptr;
  }
  g_active_run = std::make_shared<ActiveRun>();
  g_active_run->user_initiated = user_initiated;
  return g_active_run;
}

// Empties the slot so that the next request can start a run. The ActiveRun itself lives on while
// run_in_app still holds its shared pointer.
void end_run() {
  std::lock_guard lock(g_run_mutex);
  g_active_run.reset();
}

// The label is taken by value so that the coroutine has its own copy after it resumes. The handle
// is a reference and has to outlive the wait.
runtime::Task<bool> window_exists(const app::AppHandle& app, std::string label) {
  auto labels = co_await app::await_callback<std::vector<std::string>>(
      [&app](auto done) { app.desktop->window_labels(std::move(done)); });
  co_return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// What a run shows, through the application's dialogs, windows and events.
class AppUpdateUi final : public UpdateUi {
 public:
  explicit AppUpdateUi(const app::AppHandle& app) : app_(app) {}

  runtime::Task<void> error_with_title(std::string title, std::string text) override {
    co_await dialogues::error_message_with_title(app_, std::move(title), std::move(text));
  }
  runtime::Task<void> error_report(std::string text) override {
    co_await dialogues::error_message_report(app_, std::move(text));
  }
  runtime::Task<void> information(std::string title, std::string text) override {
    app::MessageDialog dialog;
    dialog.title = std::move(title);
    dialog.message = std::move(text);
    dialog.kind = app::DialogKind::Info;
    co_await show(std::move(dialog));
  }
  runtime::Task<bool> offer_update(std::string version) override {
    app::MessageDialog dialog;
    dialog.title = texts::kUpdateAvailableTitle;
    dialog.message = texts::update_available(version);
    dialog.kind = app::DialogKind::Info;
    dialog.ok_label = texts::kUpdateButton;
    dialog.cancel_label = texts::kCancelButton;
    co_return co_await show(std::move(dialog));
  }
  runtime::Task<util::Expected<std::monostate, std::string>> open_update_window(std::string changelog) override {
    // A window that failed to open returns its error without the wait. A page that does not start
    // listening in time is no error: the window still counts as opened.
    auto opened = co_await open_updates_window(app_, std::move(changelog));
    if (opened) co_await page_listening();
    co_return opened;
  }
  runtime::Task<bool> update_window_exists() override {
    std::string label = update_label();
    co_return co_await window_exists(app_, std::move(label));
  }
  void close_update_window() override { app_.desktop->close_window(update_label()); }
  void request_attention() override { app_.desktop->window_action(update_label(), app::WindowAction::RequestAttention); }
  void send_progress(const ChunkProgress& progress) override {
    nlohmann::ordered_json payload;
    payload["progressedSize"] = progress.progressed_size;
    // An unknown total is sent as null, so the page can tell it from a size of zero.
    payload["totalSize"] = progress.total_size ? nlohmann::ordered_json(*progress.total_size) : nullptr;
    (void)events::emit_event(*app_.events, events::AppEvent::DownloadProgress, payload);
  }
  // Sent to the update window alone, whereas progress goes out through the general emit_event.
  void send_finish() override {
    (void)events::emit_event_to(*app_.events, update_label(), events::AppEvent::DownloadFinish, nullptr);
  }

 private:
  // A download on a fast network can end before a new page has loaded:
  // give the page a moment to start listening, so it sees the progress.
  runtime::Task<void> page_listening() {
    const std::string label = update_label();
    // The check comes before the sleep, so a page that already listens costs no delay. After the
    // last try the coroutine simply returns and the run goes on.
    for (int tries = 0; tries < kPageReadyTries; ++tries) {
      if (app_.events->reaches("DownloadProgress", events::EventTarget::all(), label)) co_return;
      co_await runtime::sleep_for(kPageReadyPoll);
    }
  }

  // The dialog lives in this coroutine's frame, which stays in place while suspended; that is why
  // the lambda may hold a reference and move the dialog out of it. The bool passed to done becomes
  // the result.
  runtime::Task<bool> show(app::MessageDialog dialog) {
    co_return co_await app::await_callback<bool>([this, &dialog](auto done) {
      app_.desktop->show_message(std::move(dialog), std::move(done));
    });
  }

  // Held by reference: the handle must outlive this object and every coroutine started on it.
  const app::AppHandle& app_;
};

// Gathers what a run needs from the application. The configuration may be absent, and then no
// certificate file is set.
UpdateRunSettings run_settings(const app::AppHandle& app) {
  UpdateRunSettings settings{build_updater_config(*app.context, process_environment(), launched_executable()), {}, {}};
  settings.transfer.user_agent = app.context->product_name + "/" + app.context->package.version_text;
  if (settings.config) settings.transfer.ca_file = settings.config->ca_file;
  // Points at the flag of the shared worker, so one store in stop_update_transfers reaches a
  // transfer already under way.
  settings.transfer.stop = &worker().stopping;
  settings.blocking = worker().pool.get_executor();
  return settings;
}

// The window test comes first, so a request made while the window is open neither starts a run nor
// takes the slot. The test suspends, so two requests may both get past it; begin_run, under its
// lock, then lets just one through.
runtime::Task<void> run_in_app(const app::AppHandle& app, bool user_initiated) {
  std::string label = update_label();
  if (co_await window_exists(app, label)) {
    app.desktop->window_action(update_label(), app::WindowAction::Focus);
    co_return;
  }
  auto run = begin_run(user_initiated);
  if (!run) co_return;
  // Made only after begin_run has succeeded, because a refused request would otherwise clear the
  // slot of the run under way. Its destructor frees the slot on every way out, exceptions
  // included, after the settings and the dialogs' object are gone.
  struct EndRun {
    ~EndRun() { end_run(); }
  } end_guard;
  AppUpdateUi ui(app);
  UpdateRunSettings settings = run_settings(app);
  co_await run_update(ui, std::move(settings), run->user_initiated);
}

// Form encoding: letters, digits and "*-._" stay, a space is "+", every
// other byte is %XX.
std::string form_encode(const std::string& text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  // Read as unsigned char so that bytes from 0x80 up give valid indexes into the digits. The UTF-8
  // bytes C3 A9 become "%C3%A9", and "a b" becomes "a+b".
  for (unsigned char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' ||
                      c == '-' || c == '.' || c == '_';
    if (keep) {
      encoded += static_cast<char>(c);
    } else if (c == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += hex[c >> 4];
      encoded += hex[c & 0xF];
    }
  }
  return encoded;
}

}  // namespace

std::string update_page_address(const std::string& changelog) {
  return std::string(app::pages::kUpdate) + "?changelog=" + form_encode(changelog);
}

// Returns without waiting for the run. The coroutine keeps the handle by reference, so the handle
// must live until the run ends.
void check_updates(const app::AppHandle& app, bool user_initiated) {
  runtime::spawn(app.executor, run_in_app(app, user_initiated), "update check");
}

// The clean-up is awaited before a check can start, so it cannot remove files that the new run has
// just written. With an unknown program path there is no folder to clear and the step is skipped.
runtime::Task<void> check_updates_startup_task(const app::AppHandle& app) {
  // The work captures nothing: g++ 12 destroys a captured path of a
  // closure handed through run_blocking twice.
  if (!launched_executable().empty()) {
    auto clear = [] {
      remove_update_leftovers(launched_executable().parent_path());
      return true;
    };
    (void)co_await runtime::run_blocking(worker().pool.get_executor(), clear);
  }
  const auto stored = dialogues::read_setting(app, settings::PersistentStoreKey::AutoUpdate);
  // A setting that cannot be read counts as off: no check is started.
  if (stored && settings::auto_update_enabled(*stored)) check_updates(app, false);
}

runtime::Task<util::Expected<std::monostate, std::string>> open_updates_window(const app::AppHandle& app,
                                                                             std::string changelog) {
  app::WindowOptions options;
  options.label = update_label();
  options.page = update_page_address(changelog);
  options.title = texts::kUpdateWindowTitle;
  options.inner_size = app::Size{500, 400};
  options.min_inner_size = app::Size{400, 300};
  auto opened = co_await global_windows::open_or_focus(app, std::move(options));
  // Only the error is passed on; whatever open_or_focus yields on success is dropped.
  if (!opened) co_return util::unexpected(std::move(opened.error()));
  co_return std::monostate{};
}

// Blocks until the worker thread has finished, so it must not be called from that thread. The flag
// stays set afterwards, which ends later transfers too. The worker's destructor repeats both steps
// at exit.
void stop_update_transfers() {
  auto& instance = worker();
  instance.stopping = true;
  instance.pool.join();
}

}  // namespace updates
