/*
 * Drives one update run as a coroutine: check the feed, then offer, download and install, with
 * dialogs and window calls going through `UpdateUi` and blocking work handed to the executor in
 * the settings. A check that fails or finds nothing new is reported only if the user asked for it.
 * Once a release is offered, later failures are reported in any case.
 */
#include "updates/update_run.hpp"

#include "logging/log.hpp"
#include "runtime/blocking.hpp"
#include "updates/update_texts.hpp"

namespace updates {
namespace {

const logging::Target log_target("orvelle::updates");

// The network and file work, on the updater's own thread.
template <class Fn>
runtime::Task<std::invoke_result_t<Fn&>> blocking(const UpdateRunSettings& settings, Fn fn) {
  // The runtime's hand-over needs a default value; the work's result has none.
  auto result = co_await runtime::run_blocking(
      settings.blocking, [&fn] { return std::optional<std::invoke_result_t<Fn&>>(fn()); });
  // The optional was filled by the work itself, so it holds a value here. `fn` lives in this
  // coroutine's frame, which stays suspended while the other thread uses it by reference.
  co_return std::move(*result);
}

// Request failures and bad statuses get fixed, friendlier texts. For the remaining kind the
// error's own text is shown, as it is the only explanation there is.
runtime::Task<void> report_check_failure(UpdateUi& ui, const UpdaterConfig& config, const CheckError& error) {
  switch (error.kind) {
    case CheckError::Kind::NoReleaseFound:
      co_await ui.error_with_title(texts::kUnableToFetchTitle, texts::kNoReleaseFound);
      break;
    case CheckError::Kind::Request:
      co_await ui.error_with_title(texts::kUnableToFetchTitle, texts::unreachable_server(config.website_url));
      break;
    case CheckError::Kind::Other:
      co_await ui.error_report(error.text);
      break;
  }
}

// The detailed text is logged first because the file system and request dialogs replace it with
// general advice.
runtime::Task<void> report_install_failure(UpdateUi& ui, const UpdaterConfig& config, const InstallError& error) {
  log_target.error("update failed: {}", error.text);
  switch (error.kind) {
    case InstallError::Kind::FileSystem:
      co_await ui.error_with_title(texts::kInstallIoTitle, texts::install_io_failed(config.product_name));
      break;
    case InstallError::Kind::Request:
      co_await ui.error_with_title(texts::kInstallRequestTitle, texts::install_request_failed(config.website_host));
      break;
    case InstallError::Kind::Refused:
      co_await ui.error_with_title(texts::kUpdateRefusedTitle, error.text);
      break;
    case InstallError::Kind::Other:
      co_await ui.error_report(error.text);
      break;
  }
}

// Takes references across suspension points, which works because run_update awaits it while
// holding the settings and the release in its own frame.
runtime::Task<void> install_release(UpdateUi& ui, const UpdateRunSettings& settings, const FeedRelease& release) {
  const UpdaterConfig& config = *settings.config;
  if (!co_await ui.offer_update(release.version)) {
    log_target.info(texts::kUpdateDenied);
    co_return;
  }
  auto opened = co_await ui.open_update_window(release.notes.value_or(""));
  if (!opened) {
    co_await ui.error_report(texts::kWindowBuildFailed + opened.error());
    co_return;
  }
  if (!co_await ui.update_window_exists()) {
    co_await ui.error_report(texts::kWindowMissing);
    co_return;
  }
  // The lambda borrows this frame's variables, which stay alive because the coroutine does not go
  // on until the work has ended. Progress is sent straight from the executor's thread, so
  // `send_progress` must cope with being called there.
  auto installed = co_await blocking(settings, [&] {
    return download_and_install(config, settings.transfer, release,
                                [&ui](const ChunkProgress& progress) { ui.send_progress(progress); });
  });
  if (!installed) {
    co_await report_install_failure(ui, config, installed.error());
    ui.close_update_window();
    co_return;
  }
  // The page offers the restart only once the new version is in place.
  ui.send_finish();
  ui.request_attention();
}

}  // namespace

// The settings are taken by value so that they last for the whole run. `ui` and `user_initiated`
// are references, and the caller must keep both alive until the task ends.
runtime::Task<void> run_update(UpdateUi& ui, UpdateRunSettings settings, const std::atomic<bool>& user_initiated) {
  if (!settings.config) {
    log_target.warn("no update check: {}", settings.config.error());
    if (user_initiated) co_await ui.error_report(settings.config.error());
    co_return;
  }
  const UpdaterConfig& config = *settings.config;
  auto checked = co_await blocking(settings, [&] { return check_for_update(config, settings.transfer); });
  if (!checked) {
    // The flag is read after the check rather than before it, so a request made during the check
    // still gets its answer.
    if (user_initiated) co_await report_check_failure(ui, config, checked.error());
    co_return;
  }
  if (!*checked) {
    if (user_initiated)
      co_await ui.information(texts::kUpToDateTitle,
                              texts::up_to_date_message(config.product_name, config.current_version_text));
    co_return;
  }
  co_await install_release(ui, settings, **checked);
}

}  // namespace updates
