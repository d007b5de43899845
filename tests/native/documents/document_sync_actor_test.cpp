// The document actor keeps every window of a document in step with the
// core's replicas.
#include <gtest/gtest.h>

#include "document_test_support.hpp"
#include "file_struct/json_io/json_io.hpp"

namespace document_test {
namespace {

using crdt_state::CrdtDocKind;
using crdt_state::CrdtDocType;
using crdt_state::SharedCrdtDoc;
using window_labels::DocumentWindowLabelStruct;
using window_labels::DocumentWindowType;

// The struct converts implicitly to the label variant, so tests can name a sender by document
// number and window type alone.
window_labels::AllWindowLabels label_of(std::int32_t number, DocumentWindowType kind) {
  return DocumentWindowLabelStruct{number, kind};
}

// A page's replica of one of the document's replicated documents.
struct PageReplica {
  SharedCrdtDoc doc;

  // Starts from the core's own snapshot instead of an empty document, so both sides share one
  // history and a later change builds on operations the core already holds.
  static PageReplica load(World& world, const DocumentActorRef& actor, CrdtDocKind kind) {
    auto snapshot = world.ask(actor, GetCrdtBinarySnapshot{kind});
    EXPECT_TRUE(snapshot);
    return {*CrdtDocType::initialize_from_snapshot(*snapshot)};
  }
  // Returns one edit as update bytes. The version is read before the edit, so the export holds
  // only what this call added; calling it twice gives two separate updates, the second following
  // on from the first.
  Bytes change(const std::function<void(crdt::Document&)>& edit) {
    const auto before = doc->oplog_vv();
    doc->with_document(edit);
    doc->commit();
    return *doc->export_updates(before);
  }
  // The encoded form, as the sync messages carry it; compare decoded vectors through
  // `doc->state_vv()` instead.
  Bytes vv() const { return doc->state_vv().encode(); }
};

// Two documents are open, so anything that leaks from one to the other shows up. `world` must stay
// the first member: members are initialized in declaration order, and both documents are opened
// through it.
struct SyncTest : ::testing::Test {
  World world;
  DocumentActorRef doc1 = *world.open(saved_show_parts(1, "/shows/One.shw"));
  DocumentActorRef doc2 = *world.open(saved_show_parts(2, "/shows/Two.shw"));
  std::string script1 = World::script_label(1);
  std::string widgets1 = World::label(1, "Widgets");
  std::string script2 = World::script_label(2);

  // Opening a document registers listeners for its script page only, so the widgets window has to
  // be added before it can hear anything.
  void SetUp() override { world.add_window(widgets1, 1); }

  // Deliveries are never cleared during a test, so the result counts from the start of the test;
  // later checks compare growing totals or take the last element.
  std::vector<Delivered> updates(const std::string& webview, std::int32_t document) {
    return world.events_for(webview, events::crdt_update_event(document));
  }
};

TEST_F(SyncTest, AWindowsUpdateReachesTheDocumentsOtherWindowsAndNoOtherDocument) {
  auto page = PageReplica::load(world, doc1, CrdtDocKind::Session);
  auto update = page.change([](crdt::Document& d) { (void)d.get_map("cueStandbyStates").set("c1", std::string("standby")); });
  world.tell(doc1, ProcessInternalCrdtUpdate{update, page.vv(), label_of(1, DocumentWindowType::Pdf), 1,
                                             CrdtDocKind::Session});

  auto received = updates(widgets1, 1);
  ASSERT_EQ(received.size(), 1u);
  const Json& payload = received.front().payload;
  EXPECT_EQ(payload["origin"],
            Json::parse(R"({"Frontend": {"Document": {"document_number": 1, "window_type": "Pdf"}}})"));
  EXPECT_EQ(payload["docKind"], "session");
  EXPECT_EQ(payload["protocolVersion"], 1);
  // The bytes are passed on exactly as they came, not exported again from the core's replica.
  EXPECT_EQ(payload_bytes(payload["update"]), update);
  auto vv = crdt::VersionVector::decode(payload_bytes(payload["vv"]));
  ASSERT_TRUE(vv);
  EXPECT_EQ(*vv, page.doc->state_vv());
  // The sender holds its update already and does not hear it back; the
  // other document hears nothing.
  EXPECT_TRUE(updates(script1, 1).empty());
  EXPECT_TRUE(updates(script2, 2).empty());
  // The second script page listens only for its own document's event name, so both names are
  // checked: neither may have reached it.
  EXPECT_TRUE(updates(script2, 1).empty());
  // The core's replica holds the change.
  EXPECT_EQ(world.ask(doc1, GetCrdtJson{CrdtDocKind::Session}), page.doc->to_json());
}

TEST_F(SyncTest, AStaleGenerationIsDroppedAndTheSameGenerationAccepted) {
  auto page = PageReplica::load(world, doc1, CrdtDocKind::Session);
  auto first = page.change([](crdt::Document& d) { (void)d.get_map("cueStandbyStates").set("a", std::string("ready")); });
  // Builds on the first change, so the core can apply it only once the first has been imported.
  auto second = page.change([](crdt::Document& d) { (void)d.get_map("cueStandbyStates").set("b", std::string("ready")); });
  const auto pdf = label_of(1, DocumentWindowType::Pdf);
  world.tell(doc1, ProcessInternalCrdtUpdate{first, std::nullopt, pdf, 3, CrdtDocKind::Session});
  // Generation 2 after 3 from the same window: the update is refused before it reaches the replica
  // or the other windows, so the count below stays at 1.
  world.tell(doc1, ProcessInternalCrdtUpdate{second, std::nullopt, pdf, 2, CrdtDocKind::Session});
  EXPECT_EQ(updates(widgets1, 1).size(), 1u);
  auto core = [&] { return Json::parse(*world.ask(doc1, GetCrdtJson{CrdtDocKind::Session})); };
  EXPECT_FALSE(core()["cueStandbyStates"].contains("b"));
  // The same bytes as before, now under generation 3. That they are accepted shows the refusal
  // depended on the generation and not on the content.
  world.tell(doc1, ProcessInternalCrdtUpdate{second, std::nullopt, pdf, 3, CrdtDocKind::Session});
  EXPECT_EQ(updates(widgets1, 1).size(), 2u);
  EXPECT_TRUE(core()["cueStandbyStates"].contains("b"));
  // Version vectors of an older generation are dropped too (no answer).
  const auto heard = updates(script1, 1).size();
  // An answer to this window would be visible on the script page, so an unchanged count there
  // means none was sent.
  world.tell(doc1, SyncWindowCrdtVv{Bytes{0}, pdf, 1, CrdtDocKind::Session});
  EXPECT_EQ(updates(script1, 1).size(), heard);
}

TEST_F(SyncTest, OnlyChangesOfSavedContentMarkTheShowEdited) {
  auto page = PageReplica::load(world, doc1, CrdtDocKind::Show);
  const auto pdf = label_of(1, DocumentWindowType::Pdf);
  // Reads the title from the fake desktop. `at` throws if the script window is not there, so this
  // relies on opening the document having created it.
  auto title = [&] { return world.desktop.windows.at(script1).title; };
  ASSERT_EQ(title(), "One.shw");

  // The changes that must leave the title alone come first; after a marking change the title could
  // no longer show whether they had marked the show too.
  auto session = PageReplica::load(world, doc1, CrdtDocKind::Session);
  world.tell(doc1, ProcessInternalCrdtUpdate{
                       session.change([](crdt::Document& d) { (void)d.get_map("cueStandbyStates").set("c", std::string("ready")); }),
                       std::nullopt, pdf, 0, CrdtDocKind::Session});
  // Edits the default user's existing view settings, so the snapshot must already contain that
  // user and its map. These values live in the show document, yet changing them does not count as
  // an edit.
  auto zoom = page.change([](crdt::Document& d) {
    auto user = std::get<crdt::Map>(*d.get_map("userSettingsByUsername").get("__default__"));
    auto view = std::get<crdt::Map>(*user.get("viewSettings"));
    (void)view.set("zoomLevel", 2.5);
    (void)view.set("showViewMode", std::string("performanceMode"));
  });
  world.tell(doc1, ProcessInternalCrdtUpdate{zoom, std::nullopt, pdf, 0, CrdtDocKind::Show});
  EXPECT_EQ(title(), "One.shw");
  // Proves that the view change did arrive, so the unchanged title is not just the result of a
  // dropped update.
  EXPECT_EQ(world.ask(doc1, GetDocumentMenuState{}), file_struct::ShowViewMode::performanceMode);

  auto scale = page.change([](crdt::Document& d) { (void)d.get_map("settings").set("cueScale", 2.0); });
  world.tell(doc1, ProcessInternalCrdtUpdate{scale, std::nullopt, pdf, 0, CrdtDocKind::Show});
  EXPECT_EQ(title(), "One.shw - edited");
  auto titles = world.events_for(script1, "WindowTitleChange");
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back().payload, "One.shw - edited");
}

TEST_F(SyncTest, AnUpdateThatDoesNotImportIsNotPassedOnAndTheSenderLearnsTheCoresVersion) {
  const Bytes garbage = {0x4f, 0x52, 0x56, 1, 2, 3};
  // Sent in the name of the widgets window, because the answer goes to the sender and is read from
  // that window below.
  world.tell(doc1, ProcessInternalCrdtUpdate{garbage, std::nullopt, label_of(1, DocumentWindowType::Widgets), 0,
                                             CrdtDocKind::Show});
  // Only the answer to the sender goes out (the script page, which listens
  // for any target, hears it too); the bytes themselves go nowhere.
  for (const auto& delivered : world.delivered) {
    if (delivered.event == events::crdt_update_event(1)) {
      EXPECT_TRUE(payload_bytes(delivered.payload["update"]).empty());
    }
  }
  auto answer = updates(widgets1, 1);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer.front().payload["origin"], "Backend");
  EXPECT_TRUE(payload_bytes(answer.front().payload["update"]).empty());
  EXPECT_EQ(payload_bytes(answer.front().payload["vv"]), world.ask(doc1, GetCrdtStateVv{CrdtDocKind::Show})->encode());
}

TEST_F(SyncTest, AWindowBehindGetsARepairAddressedToIt) {
  // Both replicas are loaded before the change. The widgets replica never imports the broadcast
  // update, so it stays behind like a page that missed it.
  auto script_page = PageReplica::load(world, doc1, CrdtDocKind::Show);
  auto widgets_page = PageReplica::load(world, doc1, CrdtDocKind::Show);
  auto change = script_page.change([](crdt::Document& d) { (void)d.get_map("settings").set("cueScale", 3.0); });
  world.tell(doc1, ProcessInternalCrdtUpdate{change, std::nullopt, label_of(1, DocumentWindowType::Pdf), 0,
                                             CrdtDocKind::Show});
  // Taken after the broadcast, so that only deliveries caused by the version vector are counted.
  const auto before = world.delivered.size();
  world.tell(doc1, SyncWindowCrdtVv{widgets_page.vv(), label_of(1, DocumentWindowType::Widgets), 0, CrdtDocKind::Show});
  ASSERT_EQ(world.delivered.size(), before + 2);  // to the widgets window; the script page listens for any target
  // The broadcast update reached this window earlier, so the repair is the last event and not the
  // first.
  auto repair = updates(widgets1, 1).back().payload;
  EXPECT_EQ(repair["origin"], "Backend");
  ASSERT_TRUE(widgets_page.doc->import(payload_bytes(repair["update"])));
  EXPECT_EQ(widgets_page.doc->to_json(), script_page.doc->to_json());
  // Equal now: nothing more is sent.
  world.now += std::chrono::seconds(1);
  // The clock has moved on by one second, well past the 250 ms kept between repairs, so the
  // silence comes from equality and not from the spacing.
  world.tell(doc1, SyncWindowCrdtVv{widgets_page.vv(), label_of(1, DocumentWindowType::Widgets), 0, CrdtDocKind::Show});
  EXPECT_EQ(world.delivered.size(), before + 2);
}

TEST_F(SyncTest, ARepairBeyondTheLimitGoesAsASnapshotWithAResyncNotice) {
  auto script_page = PageReplica::load(world, doc1, CrdtDocKind::Session);
  auto widgets_page = PageReplica::load(world, doc1, CrdtDocKind::Session);
  // The value alone is 10 bytes over the limit, so the update is too large however little its
  // encoding adds.
  auto big = script_page.change([](crdt::Document& d) {
    (void)d.get_map("cueStandbyStates").set("big", std::string(kMaxRepairUpdateBytes + 10, 'x'));
  });
  world.tell(doc1, ProcessInternalCrdtUpdate{big, std::nullopt, label_of(1, DocumentWindowType::Pdf), 0,
                                             CrdtDocKind::Session});
  world.tell(doc1, SyncWindowCrdtVv{widgets_page.vv(), label_of(1, DocumentWindowType::Widgets), 0,
                                    CrdtDocKind::Session});
  auto notices = world.events_for(widgets1, "FailureMessage");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices.front().payload, "Re-syncing document");
  // The notice goes to the document's script window as well, once, and not only to the window
  // being repaired.
  EXPECT_EQ(world.events_for(script1, "FailureMessage").size(), 1u);
  EXPECT_TRUE(world.events_for(script2, "FailureMessage").empty());
  auto snapshot = payload_bytes(updates(widgets1, 1).back().payload["update"]);
  // Loading the bytes into a new document shows that they are a complete snapshot and not an
  // update needing earlier history.
  auto reloaded = CrdtDocType::initialize_from_snapshot(snapshot);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ((*reloaded)->state_vv(), script_page.doc->state_vv());
}

TEST_F(SyncTest, AnUndecodableVersionVectorIsAnsweredWithTheCoresVersion) {
  // Generation 0 is the first from this window and so is accepted; unlike a stale generation, a
  // vector that cannot be decoded does get an answer.
  world.tell(doc1, SyncWindowCrdtVv{Bytes{0x80}, label_of(1, DocumentWindowType::Widgets), 0, CrdtDocKind::Show});
  auto answer = updates(widgets1, 1);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_TRUE(payload_bytes(answer.front().payload["update"]).empty());
}

}  // namespace
}  // namespace document_test
