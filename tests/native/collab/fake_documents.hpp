/*
 * Lets the host and client endpoints run against in-memory documents behind the interfaces they
 * expect. A local edit changes a replica and goes out as an update frame on the attached channel;
 * an update from the peer is imported, and a version vector from the peer is answered with a
 * repair if this side has changes the peer lacks. On a join, FakeJoinServices builds the client's
 * document from the bootstrap and keeps it for the test to look at. The mutex in each document
 * guards its connection state and records, while the replicas are used without it.
 */
#pragma once
// Documents for the collaboration endpoints without the document actor: real
// replicated documents, the repairs a document sends after a peer's version
// vector, presence and admission as the host keeps them, and a record of
// what the user was shown. Safe to call from any thread.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/use_future.hpp>
#include "crdt_backend/client_join.hpp"
#include "crdt_backend/collaboration_document.hpp"
#include "crdt_backend/host_server.hpp"
#include "runtime/runtime.hpp"
#include "runtime/timer.hpp"
#include "runtime/wait_cancelled.hpp"

namespace crdt_backend::testing {

using crdt_state::SharedCrdtDoc;

inline SharedCrdtDoc new_replica() { return std::make_shared<crdt_state::CrdtDocType>(); }

// Waits for `condition` with a generous limit; the endpoints run on the
// runtime's threads.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One more look after the deadline, so a condition that came true during the last sleep still
  // counts, and a limit of zero still checks once.
  return condition();
}

// When a task throws, co_spawn completes with a default-constructed value beside the exception.
// The optional provides that value, so T itself needs no default constructor.
template <class T>
Task<std::optional<T>> as_optional(Task<T> task) {
  co_return co_await std::move(task);
}

// Runs a task on the runtime and waits for its result on this thread.
template <class T>
T run_on(runtime::Executor executor, Task<T> task) {
  // get blocks and rethrows what the task threw, so the optional is filled whenever it is
  // dereferenced. Call this from a test thread: on a runtime thread it would block a thread that
  // the task may need.
  auto future = boost::asio::co_spawn(std::move(executor), as_optional(std::move(task)), boost::asio::use_future);
  return std::move(*future.get());
}

// Both replicas of one side, with local edits and repairs.
class FakeReplicas {
 public:
  FakeReplicas(SharedCrdtDoc show, SharedCrdtDoc session) : show_(std::move(show)), session_(std::move(session)) {}

  SharedCrdtDoc doc(CrdtDocKind kind) const { return kind == CrdtDocKind::Show ? show_ : session_; }

  // A local edit of "root"."key" and the update frame that carries it.
  Bytes edit(CrdtDocKind kind, const std::string& key, const std::string& value) {
    auto replica = doc(kind);
    // Taken before the change, so that the export below carries only what came after it: the edit,
    // and anything another thread imports in the meantime.
    const auto before = replica->state_vv();
    replica->with_document([&](crdt::Document& d) {
      (void)d.get_map("root").set(key, value);
      d.commit();
    });
    auto update = replica->export_updates(before);
    return encode_network_crdt_update_v2(kind, replica->state_vv().encode(), update.value());
  }

  std::optional<std::string> value(CrdtDocKind kind, const std::string& key) const {
    // An absent "root" or key gives nullopt; a key that is present must hold text, as edit writes
    // it.
    const auto json = doc(kind)->to_json_value();
    if (!json.contains("root") || !json["root"].contains(key)) return std::nullopt;
    return json["root"][key].get<std::string>();
  }

  // The result is dropped, so a test notices a refused update only by the value that does not
  // arrive.
  void import(const CrdtUpdateFrame& frame) { (void)doc(frame.kind)->import(frame.update); }

  std::optional<ReplicaSnapshot> snapshot(CrdtDocKind kind) const {
    auto replica = doc(kind);
    auto bytes = replica->export_snapshot();
    if (!bytes) return std::nullopt;
    return ReplicaSnapshot{std::move(*bytes), replica->state_vv()};
  }

  // What the peer with `frame`'s version vector lacks, as an update frame.
  std::optional<Bytes> repair_for(const VersionVectorFrame& frame) {
    auto peer = crdt::VersionVector::decode(frame.vv);
    if (!peer) return std::nullopt;
    auto replica = doc(frame.kind);
    // Only Greater and Concurrent mean that the peer lacks something. With A:3 here, a peer at A:2
    // is sent the third change of A; a peer at A:2, B:1 is concurrent and is sent it too, while
    // B's change has to come from the peer's side. A peer at A:3 or A:4 gets nothing.
    const auto order = replica->state_vv().compare(*peer);
    if (order != crdt::VersionOrder::Greater && order != crdt::VersionOrder::Concurrent) return std::nullopt;
    auto update = replica->export_updates(*peer);
    if (!update) return std::nullopt;
    return encode_network_crdt_update_v2(frame.kind, replica->state_vv().encode(), *update);
  }

 private:
  SharedCrdtDoc show_;
  SharedCrdtDoc session_;
};

// The private members are guarded by mutex_. The public settings (approval, the two delays,
// on_update) are read without it, so set them before a client can reach the code that uses them.
class FakeHostDocument : public HostDocument {
 public:
  explicit FakeHostDocument(std::string host_username)
      : replicas(new_replica(), new_replica()), host_username_(std::move(host_username)) {
    pdf = {'%', 'P', 'D', 'F', '-', '1', '.', '7'};
    // Goes straight to the replicas and drops the frame, as there is no channel yet; clients get
    // the title with the snapshot.
    replicas.edit(CrdtDocKind::Show, "title", "Hamlet");
    replicas.doc(CrdtDocKind::Show)->with_document([](crdt::Document& d) {
      (void)d.get_map("userSettingsByUsername").set_map("__default__");
      d.commit();
    });
    // No lock is needed while no other thread can know the object, and without a channel nothing
    // is sent.
    refresh_presence_locked();
  }
  // Takes the replicas as they are, without adding the title or the default user's settings.
  FakeHostDocument(std::string host_username, SharedCrdtDoc show, SharedCrdtDoc session, Bytes script)
      : replicas(std::move(show), std::move(session)), pdf(std::move(script)), host_username_(std::move(host_username)) {
    refresh_presence_locked();
  }

  // Set once hosting started.
  void attach(CollaborationSender channel) {
    std::lock_guard lock(mutex_);
    // Attaching sends nothing by itself: earlier edits reach a client through its snapshot or a
    // repair, and presence goes out at the next change of clients.
    channel_ = std::move(channel);
  }
  void stop_hosting() {
    // Declared outside the locked block, so the guards are destroyed after the mutex is released.
    // Ending a connection may call back into this document, and the mutex is not recursive.
    std::map<std::string, runtime::DropGuard> dropped;
    {
      std::lock_guard lock(mutex_);
      // Nothing sets this back, so a stopped document admits no further client and hands out no
      // script.
      hosting_ = false;
      dropped.swap(guards_);
      usernames_.clear();
      channel_.reset();
    }
  }
  void edit(CrdtDocKind kind, const std::string& key, const std::string& value) {
    auto frame = replicas.edit(kind, key, value);
    send(WsMessage::binary(std::move(frame)));
  }
  std::size_t client_count() {
    std::lock_guard lock(mutex_);
    return guards_.size();
  }
  std::vector<std::string> presence() {
    std::lock_guard lock(mutex_);
    return presence_;
  }
  std::vector<std::string> successes() {
    std::lock_guard lock(mutex_);
    return successes_;
  }
  std::vector<JoinRequest> join_requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::vector<std::string> client_ids() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    for (const auto& [id, name] : usernames_) ids.push_back(id);
    return ids;
  }

  FakeReplicas replicas;
  Bytes pdf;
  // How the host's user answers; admits at once unless told otherwise.
  std::function<Task<bool>(JoinRequest)> approval = [](JoinRequest) -> Task<bool> { co_return true; };
  // How long the document takes to give its state (an actor answers a
  // moment later), and how long telling the host's user that a question was
  // withdrawn keeps the connection's strand busy.
  std::chrono::milliseconds state_takes{0};
  std::chrono::milliseconds withdrawal_notice_takes{0};
  // Called after each update a peer sent was imported.
  std::function<void(const CrdtUpdateFrame&)> on_update;

  std::int32_t document_number() const override { return 1; }
  Task<std::optional<crdt::VersionVector>> state_vv(CrdtDocKind kind) override {
    if (state_takes.count() > 0) co_await runtime::sleep_for(state_takes);
    co_return replicas.doc(kind)->state_vv();
  }
  Task<std::optional<ReplicaSnapshot>> snapshot(CrdtDocKind kind) override { co_return replicas.snapshot(kind); }
  Task<std::vector<std::string>> show_usernames() override {
    co_return known_usernames(*replicas.doc(CrdtDocKind::Show));
  }
  // Only imports the frame and tells the test; it sends nothing on to other clients.
  Task<void> deliver_update(std::string, CrdtUpdateFrame frame) override {
    replicas.import(frame);
    if (on_update) on_update(frame);
    co_return;
  }
  Task<void> deliver_vv(std::string, VersionVectorFrame frame) override {
    // The repair goes out on the one broadcast channel, not to the sender alone, as no channel is
    // kept per client.
    if (auto repair = replicas.repair_for(frame)) send(WsMessage::binary(std::move(*repair)));
    co_return;
  }
  // Like a dialog, the question stays until it is answered or withdrawn.
  Task<bool> approve_join(JoinRequest request, runtime::CancellationToken withdrawn) override {
    using namespace boost::asio::experimental::awaitable_operators;
    {
      // The lock ends with this block, so it is not held across the wait for the answer below.
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      ++questions_open_;
    }
    // Counts the question as closed on every way out, including an exception or a cancelled
    // coroutine. It keeps its own copy of the token because the other one is moved into the wait.
    // A question whose token is cancelled by then counts as withdrawn: open goes from 1 to 0 and
    // withdrawn from 0 to 1.
    struct Closed {
      FakeHostDocument* host;
      runtime::CancellationToken withdrawn;
      ~Closed() {
        std::lock_guard lock(host->mutex_);
        --host->questions_open_;
        if (withdrawn.is_cancelled()) ++host->questions_withdrawn_;
      }
    } closed{this, withdrawn};
    auto answered = approval(std::move(request));
    auto gone = runtime::wait_cancelled(std::move(withdrawn));
    // The first to finish cancels the other, so a withdrawal also ends an approval that would
    // sleep for an hour. Index 0 is the user's answer; a withdrawal counts as a refusal.
    auto answer = co_await (std::move(answered) || std::move(gone));
    co_return answer.index() == 0 && std::get<0>(answer);
  }
  // Questions shown and not yet answered or withdrawn; questions withdrawn.
  int questions_open() {
    std::lock_guard lock(mutex_);
    return questions_open_;
  }
  int questions_withdrawn() {
    std::lock_guard lock(mutex_);
    return questions_withdrawn_;
  }
  std::vector<std::string> withdrawals() {
    std::lock_guard lock(mutex_);
    return withdrawals_;
  }
  Task<std::vector<std::string>> active_usernames() override { co_return presence(); }
  Task<std::optional<Bytes>> bootstrap_pdf() override {
    std::lock_guard lock(mutex_);
    if (!hosting_) co_return std::nullopt;
    co_return pdf;
  }
  // When hosting has stopped, the guard is not stored and is destroyed with the parameters, so a
  // refused client leaves nothing behind.
  Task<bool> add_client(std::string client_id, std::string username, runtime::DropGuard guard) override {
    std::lock_guard lock(mutex_);
    if (!hosting_) co_return false;
    guards_[client_id] = std::move(guard);
    usernames_[client_id] = std::move(username);
    refresh_presence_locked();
    co_return true;
  }
  Task<void> remove_client(std::string client_id) override {
    // Outlives the lock, for the same reason as in stop_hosting. An unknown id releases nothing,
    // but presence is still sent again.
    runtime::DropGuard released;
    {
      std::lock_guard lock(mutex_);
      if (!hosting_) co_return;
      if (auto found = guards_.find(client_id); found != guards_.end()) {
        released = std::move(found->second);
        guards_.erase(found);
      }
      usernames_.erase(client_id);
      refresh_presence_locked();
    }
  }
  void notify_success(std::string text) override {
    std::lock_guard lock(mutex_);
    successes_.push_back(std::move(text));
  }
  void notify_failure(std::string) override {}
  void notify_join_withdrawn(std::string text) override {
    // Blocks the calling thread on purpose, where state_takes suspends only its coroutine. It
    // sleeps before taking the mutex, so other calls are not held up.
    std::this_thread::sleep_for(withdrawal_notice_takes);
    std::lock_guard lock(mutex_);
    withdrawals_.push_back(std::move(text));
  }

 private:
  // Takes the mutex itself, so a caller must not hold it. Messages sent before attach or after
  // stop_hosting are dropped.
  void send(WsMessage message) {
    std::lock_guard lock(mutex_);
    if (channel_) channel_->send(message);
  }
  // The caller holds mutex_, which is why this uses the channel directly instead of send. The set
  // sorts the names and merges equal ones: host Zoe with two clients named Ann gives Ann, Zoe.
  void refresh_presence_locked() {
    std::set<std::string> names{host_username_};
    for (const auto& [id, name] : usernames_) names.insert(name);
    presence_.assign(names.begin(), names.end());
    const WsTextMessageStruct update = PresenceUpdateMessage{presence_};
    if (channel_) channel_->send(WsMessage::text_message(to_text(update)));
  }

  std::mutex mutex_;
  std::string host_username_;
  bool hosting_ = true;
  std::optional<CollaborationSender> channel_;
  // Filled and erased together with usernames_, so both have the same client ids as keys.
  std::map<std::string, runtime::DropGuard> guards_;
  std::map<std::string, std::string> usernames_;
  std::vector<std::string> presence_;
  std::vector<std::string> successes_;
  std::vector<std::string> withdrawals_;
  std::vector<JoinRequest> requests_;
  int questions_open_ = 0;
  int questions_withdrawn_ = 0;
};

// The joined side, with one connection made of a channel and a guard. become_client stores both
// and leave gives up both; before and after that, edits stay in the local replica.
class FakeClientDocument : public ClientDocument {
 public:
  FakeClientDocument(SharedCrdtDoc show, SharedCrdtDoc session, std::string username)
      : replicas(std::move(show), std::move(session)), username(std::move(username)) {}

  FakeReplicas replicas;
  const std::string username;
  // Called after each update the host sent was imported.
  std::function<void(const CrdtUpdateFrame&)> on_update;

  void edit(CrdtDocKind kind, const std::string& key, const std::string& value) {
    auto frame = replicas.edit(kind, key, value);
    std::lock_guard lock(mutex_);
    if (channel_) channel_->send(WsMessage::binary(std::move(frame)));
  }
  // The user leaves: the document drops its connection.
  void leave() {
    // Declared before the lock and therefore destroyed after it, so the connection ends with the
    // mutex already free.
    runtime::DropGuard released;
    std::lock_guard lock(mutex_);
    released = std::move(guard_);
    channel_.reset();
    client_ = false;
  }
  bool is_client() {
    std::lock_guard lock(mutex_);
    return client_;
  }
  std::vector<std::string> presence() {
    std::lock_guard lock(mutex_);
    return presence_;
  }
  std::vector<std::string> session_ends() {
    std::lock_guard lock(mutex_);
    return session_ends_;
  }

  std::int32_t document_number() const override { return 2; }
  Task<std::optional<crdt::VersionVector>> state_vv(CrdtDocKind kind) override {
    co_return replicas.doc(kind)->state_vv();
  }
  Task<void> deliver_update(std::string, CrdtUpdateFrame frame) override {
    replicas.import(frame);
    if (on_update) on_update(frame);
    co_return;
  }
  Task<void> deliver_vv(std::string, VersionVectorFrame frame) override {
    // Worked out before locking, as the replicas do not need the mutex; if the user has left by
    // then, the repair is discarded.
    auto repair = replicas.repair_for(frame);
    std::lock_guard lock(mutex_);
    if (repair && channel_) channel_->send(WsMessage::binary(std::move(*repair)));
    co_return;
  }
  Task<bool> become_client(CollaborationSender sender, runtime::DropGuard guard) override {
    std::lock_guard lock(mutex_);
    channel_ = std::move(sender);
    guard_ = std::move(guard);
    client_ = true;
    co_return true;
  }
  Task<void> set_active_usernames(std::vector<std::string> usernames) override {
    std::lock_guard lock(mutex_);
    presence_ = std::move(usernames);
    co_return;
  }
  Task<void> show_session_end(std::string message) override {
    // Only records the message. The document remains a client until end_client or leave is called.
    std::lock_guard lock(mutex_);
    session_ends_.push_back(std::move(message));
    co_return;
  }
  Task<void> end_client() override {
    leave();
    co_return;
  }

 private:
  std::mutex mutex_;
  std::optional<CollaborationSender> channel_;
  // Destroying the document without leave releases the connection too, and does so before the
  // channel and the mutex go, as members are destroyed in reverse order.
  runtime::DropGuard guard_;
  bool client_ = false;
  std::vector<std::string> presence_;
  std::vector<std::string> session_ends_;
};

// The application's side of a join: a scripted answer to a conflict, and
// the client document it made.
class FakeJoinServices : public JoinServices {
 public:
  // Set before the join; an error text here plays a choice that failed.
  util::Expected<UsernameChoice, std::string> choice = UsernameChoice::Collaborator;
  // Stays empty when the join never asked for a choice.
  std::optional<UsernameConflictMessage> conflict_seen;
  // Null until create_document succeeds. This reference keeps the document alive for the test
  // after the join has returned.
  std::shared_ptr<FakeClientDocument> document;
  // Given to the document before its tasks start.
  std::function<void(const CrdtUpdateFrame&)> on_update;

  Task<util::Expected<UsernameChoice, std::string>> choose_username(UsernameConflictMessage conflict) override {
    conflict_seen = std::move(conflict);
    co_return choice;
  }
  Task<util::Expected<std::shared_ptr<ClientDocument>, std::string>> create_document(JoinBootstrap bootstrap,
                                                                                   std::string username) override {
    auto show = crdt_state::CrdtDocType::initialize_from_snapshot(bootstrap.show_snapshot);
    auto session = crdt_state::CrdtDocType::initialize_from_snapshot(bootstrap.session_snapshot);
    // Both snapshots are checked before anything is stored, so a failure leaves document and pdf
    // as they were.
    if (!show) co_return util::unexpected("Failed to import collaboration CRDT snapshot: " + show.error());
    if (!session) co_return util::unexpected("Failed to import collaboration CRDT snapshot: " + session.error());
    pdf = std::move(bootstrap.pdf);
    document = std::make_shared<FakeClientDocument>(*show, *session, std::move(username));
    // Set before the document is handed over, so the first update already finds the callback. It
    // is a copy: changing on_update here later does not affect this document.
    document->on_update = on_update;
    co_return std::shared_ptr<ClientDocument>(document);
  }
  Bytes pdf;
};

}  // namespace crdt_backend::testing
