/*
 * Answers the page's collaboration requests for the window that sent them. Most commands put one
 * message to that window's document actor through ask_document and turn the answer into JSON, or
 * into one error text. Hosting and joining read the user name from the settings first and stop
 * there when it is missing. After a successful start or stop the window also gets an event with
 * the server's new address or null. A join runs in crdt_backend, which reaches the user and the
 * new document through AppJoinServices.
 */
#include "commands/collaboration_commands.hpp"

#include "app/await_callback.hpp"
#include "commands/document_commands.hpp"
#include "commands/document_road.hpp"
#include "crdt_backend/client_join.hpp"
#include "crdt_backend/server_discovery.hpp"
#include "dialogues/message_dialogs.hpp"
#include "logging/log.hpp"
#include "menu_bar_and_events/event_bus.hpp"
#include "runtime/actor_error.hpp"
#include "settings/persistent_store_key.hpp"
#include "settings/setting_values.hpp"
#include "state/document/collaboration_links.hpp"
#include "state/file_utils/device_name.hpp"
#include "state/file_utils/file_names.hpp"

namespace commands {
namespace {

using document_state::DocumentInstanceActor;
using runtime::Task;

// Built on the first call, not at program start, so it does not depend on the order in which other
// files' statics are set up. C++ makes that first call thread-safe.
const logging::Target& commands_log() {
  static const logging::Target target("orvelle::commands::collaboration_commands");
  return target;
}

template <class T>
using Answer = util::Expected<T, std::string>;

// One message to the calling window's document; the lookup's or the actor
// library's text when it cannot be asked.
template <class Message>
Task<Answer<runtime::ReplyOf<DocumentInstanceActor, Message>>> ask_document(const CommandCall& call, Message message) {
  // `call` is only a reference here and must outlive both awaits. The callers keep it in their own
  // coroutine frames and await this task at once.
  auto actor = co_await document_of_window(call);
  if (!actor) co_return util::unexpected(actor.error().text());
  // Two layers of failure meet here. This check covers only a message that could not be delivered
  // or answered; when the reply is itself an Expected, as for the start messages, the caller must
  // test that one too.
  auto answer = co_await actor->ask(std::move(message));
  if (!answer) co_return util::unexpected(std::string(runtime::text(answer.error())));
  co_return std::move(*answer);
}

// A document's answer as the page reads it.
Json answer_json(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }
Json answer_json(document_state::CollaborationRole role) { return Json(std::string(document_state::role_text(role))); }
// The template parameter hides the alias `Answer` above and stands for a plain reply type. For an
// optional text or a role the ordinary overloads win, since C++ prefers a non-template on an equal
// match.
template <class Answer>
Json answer_json(const Answer& answer) {
  // Parentheses matter: with braces, nlohmann can read the value as a one-element list and produce
  // [3] instead of 3.
  return Json(answer);
}

// A question to the calling window's document whose answer is the reply.
template <class Question>
Task<CommandResult> document_answer(CommandCall call, Question question) {
  auto answer = co_await ask_document(call, std::move(question));
  if (!answer) co_return command_failure(std::move(answer.error()));
  co_return answer_json(*answer);
}

// "CollabServerSocketChange" to the calling window alone.
void emit_collab_socket_change(const CommandCall& call, const std::optional<std::string>& address) {
  (void)call.app->events->emit(std::string(events::as_ref(events::AppEvent::CollabServerSocketChange)),
                               events::EventTarget::window(call.window_label), answer_json(address));
}

// Where the show is saved before hosting: its own file, or one the user
// picks; nothing when the user cancels.
Task<Answer<std::optional<std::filesystem::path>>> save_path_for_hosting(const CommandCall& call) {
  // A document that already has a file is hosted from it without a dialog; only an unsaved one
  // goes on to ask the user.
  auto known = co_await ask_document(call, document_state::GetFilePath{});
  if (!known) co_return util::unexpected(std::move(known.error()));
  if (*known) co_return *known;
  auto suggestion = co_await ask_document(call, document_state::GetSaveDialogSuggestion{});
  if (!suggestion) co_return util::unexpected(std::move(suggestion.error()));
  app::FileDialog dialog;
  dialog.parent_label = call.window_label;
  dialog.file_name = suggestion->file_name;
  if (suggestion->folder) dialog.directory = suggestion->folder->string();
  const app::AppHandle* app = call.app;
  // The lambda borrows `dialog` from this coroutine's frame, which stays alive while it is
  // suspended, and moves it out, so `dialog` must not be read afterwards.
  auto chosen = co_await app::await_callback<std::optional<std::string>>(
      [app, &dialog](auto answered) { app->desktop->pick_save_path(std::move(dialog), std::move(answered)); });
  // Cancelling is a success with an empty optional, not an error, so the caller can end quietly.
  if (!chosen) co_return std::optional<std::filesystem::path>();
  std::filesystem::path path(*chosen);
  // A relative path such as "show.shw" would depend on the process's working directory, so it is
  // refused.
  if (!path.is_absolute()) co_return util::unexpected(std::string("A local save path is required"));
  co_return std::optional<std::filesystem::path>(std::move(path));
}

// The application's side of a join: the user's choice on a taken name, and
// a new document for the host's show.
class AppJoinServices final : public crdt_backend::JoinServices {
 public:
  explicit AppJoinServices(CommandCall call) : call_(std::move(call)) {}

  Task<util::Expected<crdt_backend::UsernameChoice, std::string>> choose_username(
      crdt_backend::UsernameConflictMessage conflict) override {
    // The mirror button is passed before the collaborator button, and the switch below reads First
    // and Second in that order. Change both together.
    auto chosen = co_await dialogues::choose_between(*call_.app, crdt_backend::kUsernameDialogTitle,
                                                     crdt_backend::username_dialog_message(conflict),
                                                     crdt_backend::kMirrorButton,
                                                     crdt_backend::collaborator_button(conflict), call_.window_label);
    switch (chosen) {
      case dialogues::Choice::First:
        co_return crdt_backend::UsernameChoice::Mirror;
      case dialogues::Choice::Second:
        co_return crdt_backend::UsernameChoice::Collaborator;
      case dialogues::Choice::Neither:
        break;
    }
    co_return crdt_backend::UsernameChoice::Cancelled;
  }

  Task<util::Expected<std::shared_ptr<crdt_backend::ClientDocument>, std::string>> create_document(
      crdt_backend::JoinBootstrap bootstrap, std::string username) override {
    // Without a global state there is no actor to ask, so the page gets the same text as for an
    // actor that has stopped.
    auto global = global_state_of(call_);
    if (!global) co_return util::unexpected(std::string(runtime::text(runtime::ActorError::NotRunning)));
    // The PDF and both snapshots are moved, so `bootstrap` is spent after this line.
    global_state::InitializeCollaborationDocumentActor message{std::move(bootstrap.pdf),
                                                               std::move(bootstrap.show_snapshot),
                                                               std::move(bootstrap.session_snapshot), username};
    auto created = co_await global->ask(std::move(message));
    // First the failed delivery, then the actor's own refusal to create the document; each keeps
    // its own text.
    if (!created) co_return util::unexpected(std::string(runtime::text(created.error())));
    if (!*created) co_return util::unexpected(std::move(created->error()));
    const std::int32_t number = (*created)->document_id;
    // The new document is looked up by its number, because the calling window does not belong to
    // it.
    auto actor = co_await document_number_road(call_, number);
    if (!actor) co_return util::unexpected(actor.error().text());
    co_return document_state::client_document_link(runtime::WeakActorRef<DocumentInstanceActor>(*actor), number,
                                                   *call_.app);
  }

 private:
  // An own copy, so the callbacks during the join do not depend on the command's frame. The
  // application it points to is not owned.
  CommandCall call_;
};

}  // namespace

util::Expected<std::string, std::string> get_collaboration_username(const app::AppHandle& app) {
  // An application without a settings store gives the same text as a missing name, while a store
  // that fails to read passes on its own error.
  if (!app.settings) return util::unexpected(std::string(kUsernameRequiredText));
  auto stored = app.settings->read(settings::key_text(settings::PersistentStoreKey::Username));
  if (!stored) return util::unexpected(std::move(stored.error()));
  auto name = settings::read_username(*stored);
  if (!name) return util::unexpected(std::string(kUsernameRequiredText));
  return std::move(*name);
}

Task<CommandResult> start_collaboration_server_command(CommandCall call) {
  auto username = get_collaboration_username(*call.app);
  if (!username) co_return command_failure(std::move(username.error()));
  document_state::StartCollaborationServer message{std::move(*username)};
  auto started = co_await ask_document(call, std::move(message));
  if (!started) co_return command_failure(std::move(started.error()));
  if (!*started) co_return command_failure(started->error().text());
  commands_log().info("Successfully started server");
  // The first star opens the delivery result, the second the actor's. The address reaches the page
  // by this event only, as the reply is null.
  emit_collab_socket_change(call, **started);
  co_return Json(nullptr);
}

Task<CommandResult> save_and_start_collaboration_server_command(CommandCall call) {
  file_struct::ShowFile show = show_argument(call);
  auto pdf = call.args.take_optional_bytes("pdfData");
  // Checked before the save dialog, so the user is not asked to pick a file for a start that
  // cannot go ahead.
  auto username = get_collaboration_username(*call.app);
  if (!username) co_return command_failure(std::move(username.error()));
  auto path = co_await save_path_for_hosting(call);
  if (!path) co_return command_failure(std::move(path.error()));
  // A cancelled dialog answers null and sends no event; a real start answers with the address, so
  // the page can tell them apart.
  if (!*path) co_return Json(nullptr);
  std::filesystem::path target = std::move(**path);
  // Applies to a known path as well as a picked one, and must come before `target` is moved into
  // the message.
  file_utils::ensure_shw_extension(target);
  document_state::SaveAndStartCollaborationServer message{std::move(show), std::move(pdf), std::move(target),
                                                          std::move(*username)};
  auto started = co_await ask_document(call, std::move(message));
  if (!started) co_return command_failure(std::move(started.error()));
  if (!*started) co_return command_failure(std::move(started->error()));
  emit_collab_socket_change(call, **started);
  co_return Json(**started);
}

Task<CommandResult> stop_collaboration_server_command(CommandCall call) {
  auto stopped = co_await ask_document(call, document_state::StopCollaborationServer{});
  if (!stopped) co_return command_failure(std::move(stopped.error()));
  // Sent only after the document has confirmed the stop; the empty address becomes null in the
  // same event that announces a start.
  emit_collab_socket_change(call, std::nullopt);
  co_return Json(nullptr);
}

Task<CommandResult> get_collaboration_client_count_command(CommandCall call) {
  // Not a coroutine itself: `call` moves into document_answer's by-value parameter, so the
  // returned task holds what it needs after this function has returned.
  return document_answer(std::move(call), document_state::GetCollaborationClientCount{});
}

Task<CommandResult> get_collab_server_socket_address_command(CommandCall call) {
  return document_answer(std::move(call), document_state::GetCollaborationServerSocketAddress{});
}

Task<CommandResult> get_collaboration_role_command(CommandCall call) {
  return document_answer(std::move(call), document_state::GetCollaborationRole{});
}

Task<CommandResult> get_active_collaboration_usernames_command(CommandCall call) {
  return document_answer(std::move(call), document_state::GetActiveCollaborationUsernames{});
}

// The document's own collaboration name, else the settings' name; never fails.
Task<CommandResult> get_effective_username_command(CommandCall call) {
  auto name = co_await ask_document(call, document_state::GetEffectiveCollaborationUsername{});
  // A failed question is deliberately not reported: it falls through to the settings' name, as
  // does a document without a name, and then to null.
  if (name && *name) co_return Json(**name);
  auto setting = get_collaboration_username(*call.app);
  co_return setting ? Json(*setting) : Json(nullptr);
}

Task<CommandResult> join_collaboration_server_command(CommandCall call) {
  auto username = get_collaboration_username(*call.app);
  if (!username) co_return command_failure(std::move(username.error()));
  // The values follow the order of JoinSettings' fields. "address" and "port" must stay the names
  // declared in this command's row of the command table.
  crdt_backend::JoinSettings settings{call.args.text("address"),
                                      call.args.u16("port"),
                                      file_utils::get_device_name(),
                                      std::move(*username),
                                      call.app->context->package.version_text,
                                      call.app->executor,
                                      {}};
  // `call` is copied, not moved, because its window label is still needed to close the window
  // after the join.
  auto services = std::make_shared<AppJoinServices>(call);
  auto joined = co_await crdt_backend::join_collaboration_server(std::move(settings), std::move(services));
  // A failed join returns before the window is closed, so the user can try again from it.
  if (!joined) co_return command_failure(joined.error().text());
  // The welcome window that asked gives way to the new document's.
  call.app->desktop->close_window(call.window_label);
  co_return Json(nullptr);
}

Task<CommandResult> find_mdns_servers_command(CommandCall call) {
  const app::AppHandle* app = call.app;
  auto report = [app](const crdt_backend::ColabServerDetails& found) {
    // nlohmann reads a braced list of pairs that start with a string as an object, so this gives
    // one with the keys name, ip and port.
    const Json payload{{"name", found.name}, {"ip", found.ip}, {"port", found.port}};
    (void)app->events->emit(std::string(events::kFoundCollabServer), events::EventTarget::all(), payload);
  };
  // Each found host goes out as an event to all windows while the search runs; the null reply
  // comes only once it has ended. The callback holds a bare pointer, so the application must
  // outlive the search.
  co_await crdt_backend::discover_collaboration_servers(app->executor, report);
  co_return Json(nullptr);
}

}  // namespace commands
