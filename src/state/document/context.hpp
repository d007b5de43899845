#pragma once
// What a document actor needs from the rest of the application. The global
// state actor fills it in when it creates a document: the application handle
// (desktop, events, executor), the blocking pool for file work, and the few
// hand-overs back to the application-wide state.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/app_handle.hpp"
#include "runtime/task.hpp"
#include "shw_file/script_pdf.hpp"
#include "state/document/lookup.hpp"
#include "state/document/sync_state.hpp"
#include "util/expected.hpp"

namespace document_state {

struct DocumentContext {
  app::AppHandle app;
  runtime::Executor blocking;  // file reads and writes
  // Where large script PDFs are kept out of memory; none: in memory.
  shw_file::ScriptPdfPlaces script_pdf_places;

  // The global actor's lookup of a document by number.
  FindDocument find_document;
  // The local user's name from the settings store, read afresh at each use.
  std::function<std::optional<std::string>()> persistent_username = [] { return std::nullopt; };
  // Tell the global actor that a file was saved (it joins the recent files).
  std::function<void(std::string path)> add_recent_file = [](std::string) {};
  // Tell the global actor to close the whole document; the error is the
  // actor library's text.
  std::function<runtime::Task<util::Expected<std::monostate, std::string>>(std::int32_t)> finalize_close =
      [](std::int32_t) -> runtime::Task<util::Expected<std::monostate, std::string>> { co_return std::monostate{}; };
  // The label of the window that has focus, when the desktop can tell.
  std::function<runtime::Task<std::optional<std::string>>()> focused_window =
      []() -> runtime::Task<std::optional<std::string>> { co_return std::nullopt; };
  // Hosting a collaboration: where its server listens, and whether it is
  // announced over multicast DNS (tests keep both to loopback).
  std::string collaboration_listen_address = "0.0.0.0";
  bool announce_collaboration = true;
  // How long a request to join a hosted show may wait for the host's user;
  // none: the usual limit. Only tests shorten it.
  std::optional<std::chrono::seconds> collaboration_admission;
  // Monotonic time for the repair throttle.
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
};

}  // namespace document_state
