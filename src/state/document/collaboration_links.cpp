/*
 * Carries the collaboration tasks' calls to a document's actor as messages, and shows the dialogs
 * and notices those tasks need. A shared base holds the weak actor reference, the document number
 * and the application handle, with one helper that waits for an answer and one that only delivers.
 * The host's and the client's links add their own messages on top. A missing answer becomes
 * nothing, an empty list or false, so the tasks need no separate error path for a document that
 * has closed.
 */
#include "state/document/collaboration_links.hpp"

#include <utility>

#include "crdt_backend/session_tasks.hpp"
#include "dialogues/message_dialogs.hpp"
#include "dialogues/popup_messages.hpp"
#include "runtime/blocking.hpp"
#include "state/document/log_targets.hpp"
#include "window_labels/window_labels.hpp"

namespace document_state {
namespace {

using crdt_backend::CrdtUpdateFrame;
using crdt_backend::VersionVectorFrame;
using runtime::Task;

// What both sides ask of the document: replicas and a peer's data.
template <class Interface>
class ActorLink : public Interface {
 public:
  ActorLink(runtime::WeakActorRef<DocumentInstanceActor> actor, std::int32_t number, app::AppHandle app)
      : actor_(std::move(actor)), number_(number), app_(std::move(app)) {}

  std::int32_t document_number() const override { return number_; }

  // The actor's reply is itself optional, so nothing may mean either that the document is gone or
  // that it had no version to give.
  Task<std::optional<crdt::VersionVector>> state_vv(crdt_state::CrdtDocKind kind) override {
    GetCrdtStateVv message{kind};
    auto answer = co_await ask(std::move(message));
    if (!answer) co_return std::nullopt;
    co_return std::move(*answer);
  }

  // Finishes once the message is delivered, not once the update is applied. If the document is
  // gone the frame is dropped and the caller is not told.
  Task<void> deliver_update(std::string peer, CrdtUpdateFrame frame) override {
    ProcessExternalCrdtUpdate message{std::move(peer), std::move(frame.update), std::move(frame.vv), frame.kind};
    co_await tell(std::move(message));
  }

  Task<void> deliver_vv(std::string peer, VersionVectorFrame frame) override {
    ProcessExternalCrdtVv message{std::move(peer), std::move(frame.vv), frame.kind};
    co_await tell(std::move(message));
  }

 protected:
  // Nothing when the document is gone or did not answer.
  template <class Message>
  Task<std::optional<runtime::ReplyOf<DocumentInstanceActor, Message>>> ask(Message message) {
    // The strong reference stays in this coroutine's frame until the answer has come, so it is
    // held only for the length of one question.
    auto actor = actor_.lock();
    if (!actor) co_return std::nullopt;
    auto answer = co_await actor->ask(std::move(message));
    if (!answer) co_return std::nullopt;
    co_return std::move(*answer);
  }

  template <class Message>
  Task<void> tell(Message message) {
    auto actor = actor_.lock();
    // The delivery result is discarded on purpose: messages sent this way have no answer the
    // caller could act on.
    if (actor) (void)co_await actor->tell(std::move(message));
  }

  const app::AppHandle& app() const { return app_; }
  // The document's script window, which its dialogs belong to.
  std::string script_label() const {
    return window_labels::to_string(
        window_labels::DocumentWindowLabelStruct{number_, window_labels::DocumentWindowType::Pdf});
  }

 private:
  runtime::WeakActorRef<DocumentInstanceActor> actor_;
  std::int32_t number_;
  app::AppHandle app_;
};

// The host's side: asks the user about joiners, gathers what a joining client is sent, and
// registers or removes clients with the document.
class HostDocumentLink final : public ActorLink<crdt_backend::HostDocument> {
 public:
  using ActorLink::ActorLink;

  Task<bool> approve_join(crdt_backend::JoinRequest request, runtime::CancellationToken withdrawn) override {
    auto answer = co_await dialogues::warning_ok_cancel(app(), kJoinRequestTitle, join_request_text(request), "Admit",
                                                        "Refuse", script_label(), std::move(withdrawn));
    // Only an explicit "Admit" lets the client in; a refusal and a dialog that ended without an
    // answer both give false.
    co_return answer && *answer;
  }

  Task<std::optional<crdt_backend::ReplicaSnapshot>> snapshot(crdt_state::CrdtDocKind kind) override {
    GetCollaborationSnapshot message{kind};
    auto answer = co_await ask(std::move(message));
    // Unwraps the outer layer only. The actor's own optional is returned as it is, so an empty one
    // still reads as no snapshot.
    if (!answer) co_return std::nullopt;
    co_return std::move(*answer);
  }

  Task<std::vector<std::string>> show_usernames() override {
    auto names = co_await ask(GetShowUsernames{});
    // An empty list also stands for a document that did not answer.
    co_return names.value_or(std::vector<std::string>{});
  }

  Task<std::vector<std::string>> active_usernames() override {
    auto names = co_await ask(GetActiveCollaborationUsernames{});
    co_return names.value_or(std::vector<std::string>{});
  }

  // Read whole outside the actor, on the blocking pool: a large PDF is read
  // back from its file.
  Task<std::optional<Bytes>> bootstrap_pdf() override {
    auto pdf = co_await ask(GetCollaborationBootstrapPdf{});
    // The first test catches a missing answer, the second an answer that holds no PDF; without the
    // second, the read below would go through a null pointer.
    if (!pdf || !*pdf) co_return std::nullopt;
    // Nothing when it cannot be read (the pool needs a result it can
    // default). By reference: g++ 12 destroys what a blocking lambda owns twice.
    const SharedPdf& kept = *pdf;
    auto read_whole = [&kept]() -> std::optional<Bytes> {
      auto bytes = kept->read_all();
      if (bytes) return std::move(*bytes);
      collab_log().error("The script PDF for a joining client could not be read: {}", bytes.error());
      return std::nullopt;
    };
    co_return co_await runtime::run_blocking(app::blocking_pool(app()), std::move(read_whole));
  }

  // The guard moves into the message, so the caller has no hold on it afterwards, whatever the
  // result. No answer counts as not added.
  Task<bool> add_client(std::string client_id, std::string username, runtime::DropGuard guard) override {
    AddClientHandlerToServerHost message{std::move(client_id), std::move(username), std::move(guard)};
    auto added = co_await ask(std::move(message));
    co_return added.value_or(false);
  }

  Task<void> remove_client(std::string client_id) override {
    RemoveClientHandlerFromServerHost message{std::move(client_id)};
    co_await tell(std::move(message));
  }

  // Goes to the document's pages by number without asking the actor, so it needs no answer from
  // the document.
  void notify_success(std::string text) override {
    dialogues::emit_success_message_to_document(app(), document_number(), text);
  }
  void notify_failure(std::string text) override {
    dialogues::emit_failure_message_to_document(app(), document_number(), text);
  }
  void notify_join_withdrawn(std::string text) override {
    app::MessageDialog notice{kJoinRequestTitle, std::move(text), app::DialogKind::Info, {}, {}, script_label()};
    // Nobody waits for this notice: the empty callback ignores how the user closes it.
    app().desktop->show_message(std::move(notice), [](bool) {});
  }
};

// The client's side: hands the connection to the host over to the document and later tells it that
// the session has ended.
class ClientDocumentLink final : public ActorLink<crdt_backend::ClientDocument> {
 public:
  using ActorLink::ActorLink;

  // Sender and guard travel together, so the document receives both or neither. False covers a
  // refusal as well as a document that is gone.
  Task<bool> become_client(crdt_backend::CollaborationSender sender, runtime::DropGuard guard) override {
    BecomeCollaborationClient message{std::move(sender), std::move(guard)};
    auto became = co_await ask(std::move(message));
    co_return became.value_or(false);
  }

  Task<void> set_active_usernames(std::vector<std::string> usernames) override {
    SetActiveCollaborationUsernames message{std::move(usernames)};
    co_await tell(std::move(message));
  }

  // Unlike the host's notices this one is awaited, so a caller can hold back its next step until
  // the dialog is done. It does not go through the actor.
  Task<void> show_session_end(std::string message) override {
    co_await dialogues::info_message_and_wait(app(), crdt_backend::kSessionEndTitle, std::move(message),
                                              script_label());
  }

  // Only delivers the request; the document may still be handling it when this finishes.
  Task<void> end_client() override { co_await tell(EndCollaborationClient{}); }
};

}  // namespace

// The caller gets the interface alone; the link class stays private to this file.
std::shared_ptr<crdt_backend::HostDocument> host_document_link(runtime::WeakActorRef<DocumentInstanceActor> actor,
                                                               std::int32_t document_number, app::AppHandle app) {
  return std::make_shared<HostDocumentLink>(std::move(actor), document_number, std::move(app));
}

std::shared_ptr<crdt_backend::ClientDocument> client_document_link(runtime::WeakActorRef<DocumentInstanceActor> actor,
                                                                   std::int32_t document_number, app::AppHandle app) {
  return std::make_shared<ClientDocumentLink>(std::move(actor), document_number, std::move(app));
}

// Joins the request's fields unchanged: client name Laptop and user name Ana give Laptop, the
// address in brackets, then asks to join this show as "Ana".
std::string join_request_text(const crdt_backend::JoinRequest& request) {
  return request.client_name + " (" + request.address + ") asks to join this show as \"" + request.username +
         "\". Admit them to see and edit the show with you?";
}

}  // namespace document_state
