// Menus of the global state actor: the menu bar each window gets when it is
// built or gains focus, and the refresh after a recent-files change.
#include "runtime/actor_error.hpp"
#include "state/global_state/global_state_actor.hpp"

namespace global_state {
namespace {

using window_labels::GlobalWindowLabels;

// The prefix of the error text when a global window's menu cannot be built.
std::optional<std::string> global_menu_failure_prefix(GlobalWindowLabels window) {
  switch (window) {
    case GlobalWindowLabels::Welcome:
      return "Failed to create welcome menu: ";
    case GlobalWindowLabels::Documentation:
      return "Failed to create documentation menu: ";
    case GlobalWindowLabels::Acknowledgements:
    case GlobalWindowLabels::Update:
      return "Failed to create acknowledgements menu: ";
    case GlobalWindowLabels::MobileMain:
      return std::nullopt;  // no menu of its own
  }
  return std::nullopt;
}

}  // namespace

Task<util::Expected<Unit, std::string>> GlobalStateActor::handle(SetWindowMenu message) {
  auto parsed = window_labels::parse_window_label(message.window_label);
  if (!parsed) co_return util::unexpected("Failed to parse window label: " + parsed.error().text());
  co_return co_await set_menu_for_window(message.window_label, *parsed);
}

Task<util::Expected<Unit, std::string>> GlobalStateActor::set_menu_for_window(
    const std::string& label, const window_labels::AllWindowLabels& parsed) {
  RecentFiles recent = newest_first_with_status(state_.recent_files);

  if (const auto* document_label = std::get_if<window_labels::DocumentWindowLabelStruct>(&parsed)) {
    auto found = document_instances_.find(document_label->document_number);
    if (found == document_instances_.end()) {
      co_return util::unexpected("No document instance found for window: " + label);
    }
    DocumentRef document = found->second;
    auto answer = co_await document->set_window_menu(label, std::move(recent), document_label->window_type);
    if (!answer) co_return util::unexpected("Failed to set document menu: " + std::string(runtime::text(answer.error())));
    if (!*answer) co_return util::unexpected("Failed to set document menu: " + answer->error());
    co_return Unit{};
  }

  const auto window = std::get<GlobalWindowLabels>(parsed);
  const auto prefix = global_menu_failure_prefix(window);
  if (!prefix) co_return Unit{};
  auto installed = co_await deps_.services->install_global_menu(window, label, std::move(recent));
  if (!installed) co_return util::unexpected(*prefix + installed.error());
  co_return Unit{};
}

Task<void> GlobalStateActor::refresh_focused_menu() {
  auto focused = co_await deps_.services->focused_window_label();
  if (!focused) co_return;
  auto parsed = window_labels::parse_window_label(*focused);
  // Document windows get their menus from their own document.
  if (!parsed || !std::holds_alternative<GlobalWindowLabels>(*parsed)) co_return;
  co_await set_menu_for_window(*focused, *parsed);
}

// Every window carries its own bar, so each global window's bar takes the
// change; document windows get theirs from their own document.
Task<void> GlobalStateActor::refresh_global_window_menus() {
  for (const auto& label : co_await deps_.services->window_labels()) {
    auto parsed = window_labels::parse_window_label(label);
    if (!parsed || !std::holds_alternative<GlobalWindowLabels>(*parsed)) continue;
    co_await set_menu_for_window(label, *parsed);
  }
}

}  // namespace global_state
