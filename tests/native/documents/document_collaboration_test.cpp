// A document actor hosting a collaboration over loopback, with a client of
// real replicas joining it; and the documents made for joining clients.
#include <gtest/gtest.h>

#include "../collab/fake_documents.hpp"
#include "crdt_backend/session_tasks.hpp"
#include "document_test_support.hpp"
#include "state/document/collaboration_links.hpp"

namespace document_test {
namespace {

using crdt_backend::testing::FakeClientDocument;
using crdt_backend::testing::FakeJoinServices;
using crdt_state::CrdtDocKind;
using events::AppEvent;
using window_labels::DocumentWindowLabelStruct;
using window_labels::DocumentWindowType;
using JoinResult = util::Expected<std::monostate, crdt_backend::JoinCollaborationServerError>;

// Holds one saved show as document 1, ready to host. `host` is made with `world`, so `world` has
// to stay declared before it.
struct CollaborationActorTest : ::testing::Test {
  World world;
  DocumentActorRef host = *world.open(saved_show_parts(1, "/shows/One.shw"));
  std::string script1 = World::script_label(1);

  void SetUp() override {
    // Listening starts before a test sends its first command, because the tests compare whole
    // lists of payloads and not just the last one.
    for (auto event : {AppEvent::CollaborationRoleChange, AppEvent::CollaborationClientCountChange,
                       AppEvent::CollaborationPresenceChange, AppEvent::SuccessMessage}) {
      world.listen(script1, event);
    }
  }

  // Gives the payloads in the order they arrived, so `back()` is the latest state the window was
  // told.
  std::vector<Json> payloads(AppEvent event, const std::string& label) {
    std::vector<Json> out;
    for (const auto& d : world.events_for(label, std::string(events::as_ref(event)))) out.push_back(d.payload);
    return out;
  }

  std::uint16_t start(const std::string& username) { return start_on(host, username); }
  // Starts hosting and returns the port for clients to join on. The address is split at its last
  // colon, and the part before it must be the loopback address.
  std::uint16_t start_on(const DocumentActorRef& document, const std::string& username) {
    auto started = world.ask(document, StartCollaborationServer{username});
    EXPECT_TRUE(started) << started.error().text();
    const auto colon = started->rfind(':');
    EXPECT_EQ(started->substr(0, colon), "127.0.0.1");
    return static_cast<std::uint16_t>(std::stoi(started->substr(colon + 1)));
  }

  JoinResult join(const std::shared_ptr<FakeJoinServices>& services, std::uint16_t port, const std::string& username) {
    // The computer name is made from the user name, so Ann joins from "pc-Ann". Both names turn up
    // in the texts the host's user sees.
    crdt_backend::JoinSettings settings{"127.0.0.1", port, "pc-" + username, username, "9.8.7", world.io.get_executor(), {}};
    return world.run(crdt_backend::join_collaboration_server(std::move(settings), services),
                     std::chrono::milliseconds(10000));
  }

  std::shared_ptr<FakeClientDocument> admitted(std::uint16_t port, const std::string& username) {
    // Queued before the join starts, because the join cannot finish until the host's dialog has
    // been answered.
    world.desktop.dialog_answers.push_back(true);  // the host's user admits
    auto services = std::make_shared<FakeJoinServices>();
    auto joined = join(services, port, username);
    EXPECT_TRUE(joined) << joined.error().text();
    // The services object ends with this function; the shared document is what keeps the client
    // reachable for the test.
    return services->document;
  }

  // A page of the host's script window changes its show replica.
  void page_edit(const std::string& key, const std::string& value) {
    auto snapshot = world.ask(host, GetCrdtBinarySnapshot{CrdtDocKind::Show});
    auto page = *crdt_state::CrdtDocType::initialize_from_snapshot(*snapshot);
    // Remembering the version before the edit keeps the exported update down to that one change,
    // as a page would send it.
    const auto before = page->oplog_vv();
    page->with_document([&](crdt::Document& d) {
      (void)d.get_map("settings").set(key, value);
      d.commit();
    });
    // The window label names the host's own script window as the source of the update.
    world.tell(host, ProcessInternalCrdtUpdate{*page->export_updates(before), std::nullopt,
                                               DocumentWindowLabelStruct{1, DocumentWindowType::Pdf}, 0,
                                               CrdtDocKind::Show});
  }

  // Reads through the actor, so it shows what the host's replica holds now. A missing key gives no
  // value instead of failing, which lets a test ask before an edit has arrived.
  std::optional<std::string> host_setting(const std::string& key) {
    auto show = Json::parse(*world.ask(host, GetCrdtJson{CrdtDocKind::Show}));
    if (!show["settings"].contains(key)) return std::nullopt;
    return show["settings"][key].get<std::string>();
  }

  // The same reading for the client, taken straight from its replica because it has no actor here.
  static std::optional<std::string> client_setting(FakeClientDocument& client, const std::string& key) {
    auto show = client.replicas.doc(CrdtDocKind::Show)->to_json_value();
    if (!show["settings"].contains(key)) return std::nullopt;
    return show["settings"][key].get<std::string>();
  }
};

TEST_F(CollaborationActorTest, OnlyASavedShowHostsAndOnlyOnce) {
  auto unsaved = *world.open(new_show_parts(2));
  auto refused = world.ask(unsaved, StartCollaborationServer{"Zoe"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "Save this document as a .shw file before starting collaboration");
  // A refused start must leave the document without a role.
  EXPECT_EQ(world.ask(unsaved, GetCollaborationRole{}), CollaborationRole::None);

  const auto port = start("Zoe");
  // Starting sends exactly one event of each kind: the host's own name, a count of 0 and the role.
  EXPECT_EQ(payloads(AppEvent::CollaborationPresenceChange, script1), std::vector<Json>{Json::array({"Zoe"})});
  EXPECT_EQ(payloads(AppEvent::CollaborationClientCountChange, script1), std::vector<Json>{Json(0)});
  EXPECT_EQ(payloads(AppEvent::CollaborationRoleChange, script1), std::vector<Json>{Json("host")});
  EXPECT_EQ(world.ask(host, GetCollaborationServerSocketAddress{}), "127.0.0.1:" + std::to_string(port));

  auto again = world.ask(host, StartCollaborationServer{"Zoe"});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "Already hosting a collaboration server");
  // The second attempt must not disturb the running server, so the address stays the same.
  EXPECT_EQ(world.ask(host, GetCollaborationServerSocketAddress{}), "127.0.0.1:" + std::to_string(port));
}

TEST_F(CollaborationActorTest, AnAdmittedClientGetsTheShowAsItIsNowAndEditsFlowBothWays) {
  // This edit exists in the host's replica and not in the saved file. Finding it at the client
  // shows that the live state was sent.
  page_edit("unsaved", "page edit");
  const auto port = start("Zoe");
  auto ann = admitted(port, "Ann");
  ASSERT_TRUE(ann);
  // The host's user was asked, with the client's name, user name and address.
  ASSERT_FALSE(world.desktop.dialogs.empty());
  EXPECT_EQ(world.desktop.dialogs.back().title, kJoinRequestTitle);
  EXPECT_EQ(world.desktop.dialogs.back().message,
            "pc-Ann (127.0.0.1) asks to join this show as \"Ann\". Admit them to see and edit the show with you?");
  EXPECT_EQ(client_setting(*ann, "unsaved"), "page edit");
  // The join can be complete for the client before the host has counted it, so the count is
  // polled.
  ASSERT_TRUE(world.drive_until([&] { return world.ask(host, GetCollaborationClientCount{}) == 1; }));
  // The host's own name is in the list. Ann stands before Zoe although she joined later, so the
  // order is not that of joining.
  EXPECT_EQ(world.ask(host, GetActiveCollaborationUsernames{}), (std::vector<std::string>{"Ann", "Zoe"}));
  EXPECT_EQ(payloads(AppEvent::SuccessMessage, script1), std::vector<Json>{Json("New client pc-Ann has joined server")});
  ASSERT_TRUE(world.drive_until([&] { return ann->presence() == std::vector<std::string>{"Ann", "Zoe"}; }));

  // The client's edit arrives in the show's `root` map, while page_edit writes to `settings`, so
  // the two directions cannot be mistaken for each other.
  ann->edit(CrdtDocKind::Show, "from client", "Ann");
  ASSERT_TRUE(world.drive_until([&] {
    auto show = Json::parse(*world.ask(host, GetCrdtJson{CrdtDocKind::Show}));
    return show["root"].contains("from client");
  }));
  page_edit("from page", "Zoe");
  EXPECT_TRUE(world.drive_until([&] { return client_setting(*ann, "from page") == "Zoe"; }));
}

// The host keeps a large script PDF in a file; a joining client receives
// every byte of it.
TEST_F(CollaborationActorTest, AJoiningClientGetsTheHostsPdfKeptInAFile) {
  // mkdtemp writes the final name into its argument, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/orvelle-collab-pdf-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  // Has to be set before the show is opened, so that its PDF goes into the test's own folder.
  world.pdf_places.folders = {folder};
  // 5 MiB and two bytes, 5242882 in all, so the length is not a round number and a lost tail would
  // be noticed.
  Bytes script((std::size_t{5} << 20) + 2);
  // The first term alone repeats every 256 bytes. The second shifts the pattern by one every 7000
  // bytes, so that exchanged or repeated pieces do not match: byte 7000 is 217 where the first
  // term alone gives 216.
  for (std::size_t i = 0; i < script.size(); ++i) script[i] = static_cast<std::uint8_t>(i * 17 + i / 7000);
  auto parts = saved_show_parts(2, "/shows/Large.shw");
  parts.pdf_bytes = script;
  auto large = *world.open(std::move(parts));
  world.settle();
  // Without this check the test could pass with the PDF still in memory and say nothing about
  // reading it from a file.
  ASSERT_TRUE(world.ask(large, GetPdfBytes{})->in_file());

  const auto port = start_on(large, "Zoe");
  world.desktop.dialog_answers.push_back(true);
  // The `admitted` helper returns only the document, but this test needs the services object,
  // which holds the PDF received.
  auto services = std::make_shared<FakeJoinServices>();
  auto joined = join(services, port, "Ann");
  ASSERT_TRUE(joined) << joined.error().text();
  EXPECT_TRUE(services->pdf == script);
  std::filesystem::remove_all(folder);
}

TEST_F(CollaborationActorTest, AClientTheHostRefusesIsToldSoAndNothingChanges) {
  const auto port = start("Zoe");
  world.desktop.dialog_answers.push_back(false);
  auto services = std::make_shared<FakeJoinServices>();
  auto joined = join(services, port, "Ann");
  ASSERT_FALSE(joined);
  // The host's own words are the whole text the joiner is shown.
  EXPECT_EQ(joined.error().text(), crdt_backend::kJoinRefusedReason);
  // A refused join must not leave a half-made document at the client.
  EXPECT_FALSE(services->document);
  EXPECT_EQ(world.ask(host, GetCollaborationClientCount{}), 0u);
}

TEST_F(CollaborationActorTest, LeavingAndStoppingEndOnlyWhatTheyShould) {
  const auto port = start("Zoe");
  auto ann = admitted(port, "Ann");
  auto bea = admitted(port, "Bea");
  ASSERT_TRUE(ann && bea);
  ASSERT_TRUE(world.drive_until([&] { return world.ask(host, GetCollaborationClientCount{}) == 2; }));
  ann->leave();
  // The names are polled until Ann is gone; Bea must still be there, so one client leaving does
  // not end the other's session.
  EXPECT_TRUE(world.drive_until([&] {
    return world.ask(host, GetActiveCollaborationUsernames{}) == std::vector<std::string>{"Bea", "Zoe"};
  }));
  EXPECT_EQ(world.ask(host, GetCollaborationClientCount{}), 1u);
  // Ann left by her own choice, so she is not told that the session ended.
  EXPECT_TRUE(ann->session_ends().empty());

  world.ask(host, StopCollaborationServer{});
  EXPECT_TRUE(world.drive_until([&] { return !bea->is_client(); }));
  // Bea is told once, with the text for a server that closed.
  EXPECT_EQ(bea->session_ends(), std::vector<std::string>{crdt_backend::kServerClosedText});
  EXPECT_EQ(world.ask(host, GetCollaborationRole{}), CollaborationRole::None);
  // Stopping sends the pages back to the starting state: no role, a count of 0 and an empty list
  // of names.
  EXPECT_EQ(payloads(AppEvent::CollaborationRoleChange, script1).back(), Json("none"));
  EXPECT_EQ(payloads(AppEvent::CollaborationClientCountChange, script1).back(), Json(0));
  EXPECT_EQ(payloads(AppEvent::CollaborationPresenceChange, script1).back(), Json::array());
  EXPECT_FALSE(world.ask(host, GetCollaborationServerSocketAddress{}));
}

TEST_F(CollaborationActorTest, ClientBookkeepingOutsideHostingIsRefusedOrIgnored) {
  // The guard handed over below cancels this source when it is destroyed, which makes it visible
  // whether the refused request let go of the client.
  runtime::CancellationSource client;
  EXPECT_FALSE(world.ask(host, AddClientHandlerToServerHost{"Client-1", "Ann", runtime::DropGuard(client)}));
  EXPECT_TRUE(client.is_cancelled());  // the refused client's tasks end
  EXPECT_EQ(world.desktop.dialogs.back().message,
            "Please report this error to support@example.invalid: Failed to add client handler: This document is "
            "not a host");
  // Neither message has a session to act on, and neither may send the page a role change.
  world.tell(host, RemoveClientHandlerFromServerHost{"Client-9"});
  world.tell(host, EndCollaborationClient{});
  EXPECT_TRUE(payloads(AppEvent::CollaborationRoleChange, script1).empty());

  start("Zoe");
  world.tell(host, RemoveClientHandlerFromServerHost{"Client-9"});
  // One count comes from starting the server, the second from the removal, which reports the count
  // even though no client had that id.
  EXPECT_EQ(payloads(AppEvent::CollaborationClientCountChange, script1).size(), 2u);
  // Ending a client session must not take away the role of a document that is hosting.
  world.tell(host, EndCollaborationClient{});
  EXPECT_EQ(world.ask(host, GetCollaborationRole{}), CollaborationRole::Host);
}

TEST_F(CollaborationActorTest, AClientsDocumentIsMadeFromTheHostsSnapshotsUnsavedAndUnderItsName) {
  // Changes the live show first, so that the snapshot differs from what was saved.
  page_edit("cueScale note", "from the host");
  CollaborationClientParts parts;
  parts.document_number = 2;
  parts.pdf_bytes = {'%', 'P', 'D', 'F', '!'};
  parts.show_snapshot = *world.ask(host, GetCrdtBinarySnapshot{CrdtDocKind::Show});
  parts.session_snapshot = *world.ask(host, GetCrdtBinarySnapshot{CrdtDocKind::Session});
  parts.username = "Ann 2";
  auto built = world.run(DocumentInstanceActor::new_collaboration_client(world.context(), std::move(parts)));
  ASSERT_TRUE(built) << built.error().text();
  // The document is built before it becomes an actor, so a failure to build comes back as an error
  // and no actor is started.
  auto client = runtime::spawn_actor(world.io.get_executor(), std::move(**built));
  // Registered under the same number as in its parts, which is also the number in its window
  // label.
  world.registry.emplace(2, client);
  const std::string script2 = World::script_label(2);
  world.listen(script2, AppEvent::CollaborationRoleChange);
  EXPECT_EQ(world.ask(client, GetEffectiveCollaborationUsername{}), "Ann 2");
  // The client's copy has no file of its own, so it counts as a new unsaved show even though the
  // host's show was saved.
  EXPECT_EQ(world.desktop.windows.at(script2).title, "New File - unsaved");
  EXPECT_EQ(*world.ask(client, GetFileToLoadData{}).pdf->read_all(), (Bytes{'%', 'P', 'D', 'F', '!'}));
  // The comparison is on the JSON text, so the order of members has to match too.
  EXPECT_EQ(world.ask(client, GetCrdtJson{CrdtDocKind::Show}), world.ask(host, GetCrdtJson{CrdtDocKind::Show}));

  runtime::CancellationSource connection;
  auto sender = crdt_backend::make_collaboration_channel();
  // The document takes over the guard, so the connection lives as long as the document keeps its
  // client role.
  EXPECT_TRUE(world.ask(client, BecomeCollaborationClient{sender, runtime::DropGuard(connection)}));
  world.tell(client, EndCollaborationClient{});
  // Leaving the role drops the guard, and that cancels the connection's tasks.
  EXPECT_TRUE(connection.is_cancelled());
  EXPECT_EQ(payloads(AppEvent::CollaborationRoleChange, script2), (std::vector<Json>{Json("client"), Json("none")}));

  CollaborationClientParts broken;
  broken.document_number = 3;
  // Three bytes that are no valid snapshot. Building must give back an error with a fixed prefix;
  // the import's own words after it are left open.
  broken.show_snapshot = {1, 2, 3};
  auto failed = world.run(DocumentInstanceActor::new_collaboration_client(world.context(), std::move(broken)));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text().rfind("Failed to import collaboration CRDT snapshot: ", 0), 0u);
}

}  // namespace
}  // namespace document_test
