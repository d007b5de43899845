/*
 * Stands in for the desktop, the documents and the factory that makes them, so that tests can
 * steer the global state actor and see what it did. Calls are recorded in public fields, and
 * answers come from other public fields that a test sets beforehand. FakeFactory keeps a shared
 * pointer to each document it builds, which lets a test reach the same object the actor was given.
 * Nothing is locked, so the fields must be used from the thread that runs the io_context.
 */
#pragma once
// Fakes of what the global state actor talks to: the desktop and the
// documents. Everything runs on one io_context thread in these tests.
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "runtime/channel.hpp"
#include "state/global_state/app_services.hpp"
#include "state/global_state/document_factory.hpp"

namespace global_state::testing {

// What show_message was given, less its third argument, which is not kept. The defaulted equality
// lets a test compare whole lists of dialogs.
struct Dialog {
  std::string title;
  std::string text;
  bool operator==(const Dialog&) const = default;
};

class FakeServices final : public AppServices {
 public:
  std::vector<std::pair<std::string, nlohmann::ordered_json>> events;
  std::optional<std::string> focused;
  std::vector<std::string> menus_installed;  // labels
  // While set, installing a menu fails with this text; it is not used up, so later calls fail too
  // until the test resets it.
  std::optional<std::string> menu_failure;
  int welcome_opened = 0;
  std::optional<std::string> welcome_failure;
  std::vector<std::string> shown_windows;
  std::vector<std::string> destroyed_windows;
  std::vector<std::string> pdf_imports;
  std::vector<Dialog> messages;
  std::vector<std::string> errors;
  std::vector<std::string> reports;
  int update_checks = 0;
  std::vector<int> exits;
  int restarts = 0;
  // Shared by exit_app and restart_app: while set, both fail with it and record nothing.
  std::optional<std::string> exit_failure;

  void emit_to_all(std::string_view event, nlohmann::ordered_json payload) override {
    events.emplace_back(std::string(event), std::move(payload));
  }
  Task<std::optional<std::string>> focused_window_label() override { co_return focused; }
  // Set by the test alone: opening, showing or destroying a window does not change it, so a test
  // that needs the list to follow must update it itself.
  std::vector<std::string> open_windows;
  Task<std::vector<std::string>> window_labels() override { co_return open_windows; }
  Task<util::Expected<Unit, std::string>> install_global_menu(window_labels::GlobalWindowLabels, std::string label,
                                                               RecentFiles) override {
    // The failure is checked before the label is recorded, so menus_installed lists successful
    // installations only.
    if (menu_failure) co_return util::unexpected(*menu_failure);
    menus_installed.push_back(label);
    co_return Unit{};
  }
  Task<util::Expected<Unit, std::string>> open_welcome_window(RecentFiles) override {
    // As with the menu, a failed opening is not counted in welcome_opened.
    if (welcome_failure) co_return util::unexpected(*welcome_failure);
    ++welcome_opened;
    co_return Unit{};
  }
  Task<void> show_window(std::string label) override {
    shown_windows.push_back(std::move(label));
    co_return;
  }
  Task<util::Expected<Unit, std::string>> destroy_window(std::string label) override {
    destroyed_windows.push_back(std::move(label));
    co_return Unit{};
  }
  Task<void> open_pdf_import(std::string path, RecentFiles) override {
    pdf_imports.push_back(std::move(path));
    co_return;
  }
  void show_message(std::string title, std::string text, std::string) override { messages.push_back({title, text}); }
  void error_message(std::string text) override { errors.push_back(std::move(text)); }
  Task<void> error_message_report(std::string text) override {
    reports.push_back(std::move(text));
    co_return;
  }
  void start_update_check() override { ++update_checks; }
  // Records the code and returns, so the test process goes on running and can look at what the
  // actor does after a granted exit.
  util::Expected<Unit, std::string> exit_app(int code) override {
    if (exit_failure) return util::unexpected(*exit_failure);
    exits.push_back(code);
    return Unit{};
  }
  util::Expected<Unit, std::string> restart_app() override {
    if (exit_failure) return util::unexpected(*exit_failure);
    ++restarts;
    return Unit{};
  }

  // Copies the payloads of one event in the order they were emitted; an event never emitted gives
  // an empty list.
  std::vector<nlohmann::ordered_json> payloads_of(const std::string& event) const {
    std::vector<nlohmann::ordered_json> found;
    for (const auto& [name, payload] : events) {
      if (name == event) found.push_back(payload);
    }
    return found;
  }
};

// A document whose answers the test chooses. Where a method checks unreachable, it does so before
// counting or storing its effect, so those counters and lists show successful calls;
// confirm_app_exit is the exception and notes its flag first.
class FakeDocument final : public DocumentHandle {
 public:
  explicit FakeDocument(std::optional<std::filesystem::path> saved_at = std::nullopt) : path(std::move(saved_at)) {}

  std::optional<std::filesystem::path> path;
  // Taken from the front, one per confirmation. With a single false queued, the first call answers
  // false and the second, finding the queue empty, answers true.
  std::deque<ActorResult<bool>> confirm_answers;  // empty: agree
  // When set, a confirmation waits for the user's answer sent here.
  std::optional<runtime::Channel<bool>> answer_from_user;
  std::vector<bool> confirm_restart_flags;
  std::vector<RecentFiles> recent_received;
  std::optional<runtime::ActorError> unreachable;  // every call fails with this
  int shutdowns = 0;
  int stops = 0;
  int osc_restores = 0;
  std::vector<std::string> menus;

  Task<ActorResult<bool>> confirm_app_exit(bool restart) override {
    confirm_restart_flags.push_back(restart);
    if (unreachable) co_return util::unexpected(*unreachable);
    // Takes precedence over confirm_answers, which stays untouched while a channel is set. The
    // call is suspended here, so a test can act while the question is still open.
    if (answer_from_user) {
      auto answer = co_await answer_from_user->receive();
      // A receive that ends without a value counts as a refusal.
      co_return answer.value_or(false);
    }
    if (confirm_answers.empty()) co_return true;
    // Copied out first, because pop_front destroys the element that front refers to.
    auto answer = confirm_answers.front();
    confirm_answers.pop_front();
    co_return answer;
  }
  Task<ActorResult<Unit>> set_recent_files(RecentFiles files) override {
    if (unreachable) co_return util::unexpected(*unreachable);
    recent_received.push_back(std::move(files));
    co_return Unit{};
  }
  Task<ActorResult<std::optional<std::filesystem::path>>> file_path() override {
    if (unreachable) co_return util::unexpected(*unreachable);
    co_return path;
  }
  Task<ActorResult<Unit>> shutdown() override {
    if (unreachable) co_return util::unexpected(*unreachable);
    ++shutdowns;
    co_return Unit{};
  }
  // Has no result to fail with, so it counts whether or not unreachable is set.
  void stop() override { ++stops; }
  Task<ActorResult<util::Expected<Unit, std::string>>> set_window_menu(std::string label, RecentFiles,
                                                                       window_labels::DocumentWindowType) override {
    if (unreachable) co_return util::unexpected(*unreachable);
    menus.push_back(std::move(label));
    // Two layers of result: the outer one tells whether the document was reached, the inner one
    // whether the menu was set. This fake fails only in the outer one.
    co_return util::Expected<Unit, std::string>(Unit{});
  }
  // Does not look at unreachable: it counts and succeeds either way.
  Task<ActorResult<Unit>> restore_saved_osc_server_state() override {
    ++osc_restores;
    co_return Unit{};
  }
};

// Builds fake documents; remembers what it was asked to open, in order.
class FakeFactory final : public DocumentFactory {
 public:
  std::vector<std::filesystem::path> opened;
  // Entries stay after use, so a file listed here fails each time it is opened. The key is the
  // last path component: /tmp/a/x.shw is looked up as x.shw.
  std::map<std::string, DocumentInitError> failures;  // by file name
  std::map<std::string, bool> older;                  // by file name
  std::vector<std::shared_ptr<FakeDocument>> built;
  std::vector<std::int32_t> reopened;
  // Runs while a show file opens (to hand over more files meanwhile).
  std::function<void(const std::filesystem::path&)> while_opening = [](const std::filesystem::path&) {};

  Task<util::Expected<OpenedShow, DocumentInitError>> open_show_file(std::int32_t, std::filesystem::path path,
                                                                      FileReference, RecentFiles) override {
    // Recorded before the hook and the failure lookup, so opened also holds files that failed to
    // open, while built does not. As the hook runs before the lookup, it can still decide how this
    // very opening ends.
    opened.push_back(path);
    while_opening(path);
    auto failure = failures.find(path.filename().string());
    if (failure != failures.end()) co_return util::unexpected(failure->second);
    auto document = std::make_shared<FakeDocument>(path);
    built.push_back(document);
    // Indexing the map adds false for a name not listed, so a file counts as older only when the
    // test says so.
    co_return OpenedShow{document, older[path.filename().string()]};
  }
  Task<util::Expected<DocumentRef, DocumentInitError>> new_from_pdf(std::int32_t, Bytes, std::optional<std::string>,
                                                                   RecentFiles) override {
    // Built without a path, so file_path answers nullopt until the test sets one, as for a show
    // not yet saved.
    auto document = std::make_shared<FakeDocument>();
    built.push_back(document);
    co_return DocumentRef(document);
  }
  Task<util::Expected<DocumentRef, std::string>> new_collaboration_client(std::int32_t, Bytes, Bytes, Bytes,
                                                                          std::string, RecentFiles) override {
    auto document = std::make_shared<FakeDocument>();
    built.push_back(document);
    co_return DocumentRef(document);
  }
  // Keeps the number only; the document itself is left alone.
  Task<void> reopen_saved_windows(DocumentRef, std::int32_t number) override {
    reopened.push_back(number);
    co_return;
  }
};

}  // namespace global_state::testing
