// The show view keeps the show as reading the whole document would give it,
// whatever changes the document takes in (its own writes, a peer's imports,
// snapshots, moves, damaged cues), and tells its readers which cues it read
// again so that their indexes stay right.
#include <gtest/gtest.h>

#include <random>

#include "crdt/partial_read.hpp"
#include "crdt_state/crdt_doc_type.hpp"
#include "crdt_state/init_crdt_doc_from_serializable.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "osc/api_index.hpp"
#include "osc/api_references.hpp"
#include "osc/api_values.hpp"
#include "state/document/show_data.hpp"
#include "state/document/show_view.hpp"

namespace document_state {
namespace {

using crdt_state::CrdtDocType;
using crdt_state::SharedCrdtDoc;
using Json = nlohmann::ordered_json;

// Writes n into the last group, so 7 ends in 000000000007. The text is 36 characters and fits the
// buffer with its terminator as long as n has at most 12 digits.
std::string id_of(int n) {
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

// Builds cues numbered from 1, lighting for odd numbers and sound for even ones. Each sits 10
// lower than the one before: cue 1 at 690, cue 12 at 580.
file_struct::ShowFile show_of(int cues) {
  file_struct::ShowFile show;
  for (int n = 1; n <= cues; ++n) {
    file_struct::CueState cue;
    cue.id = file_struct::CueId::from_literal(id_of(n));
    cue.cue_number = std::to_string(n);
    cue.cue_category = n % 2 ? file_struct::fixed_ids::lighting : file_struct::fixed_ids::sound;
    cue.cue_position = {100, 700 - static_cast<float>(n) * 10, 1};
    show.cues.push_back(cue);
  }
  return show;
}

// The document's root value as the actor builds it.
SharedCrdtDoc document_of(const file_struct::ShowFile& show) {
  Json record = file_struct::json_io::write_value(show);
  // Objects and arrays go into doc under their own keys, while the plain values are gathered in
  // root, because the document keeps those together in one map.
  Json doc = Json::object();
  Json root = Json::object();
  for (auto& [key, value] : record.items()) (value.is_structured() ? doc[key] : root[key]) = value;
  doc["root"] = root;
  return *CrdtDocType::initialize_top_level_from_serializable(doc);
}

// The position must be inside the list and hold a map, so callers check the size first.
crdt::Map cue_at(crdt::Document& d, std::size_t at) { return std::get<crdt::Map>(*d.get_list("cues").get(at)); }

// What the view must hold: the whole document read as a show.
util::Expected<file_struct::ShowFile, std::string> whole(CrdtDocType& doc) { return show_file_from_doc_json(doc.to_json()); }

// The two reads must agree in success and in failure, down to the error text. A fatal failure here
// leaves only this helper; the calling test runs on.
void expect_same(const util::Expected<file_struct::ShowFile, std::string>& view,
                 const util::Expected<file_struct::ShowFile, std::string>& expected, const std::string& context) {
  ASSERT_EQ(view.has_value(), expected.has_value()) << context << (view ? "" : view.error());
  if (expected) {
    EXPECT_TRUE(*view == *expected) << context;
  } else {
    EXPECT_EQ(view.error(), expected.error()) << context;
  }
}

// One random change of the kinds pages, peers and the OSC API make.
void random_edit(std::mt19937& random, crdt::Document& d, int round) {
  auto cues = d.get_list("cues");
  const std::size_t size = cues.size();
  // Notes take two of the nine values and so come up twice as often. The cases that need an
  // existing cue do nothing on an empty list, which also keeps the modulo away from zero.
  switch (random() % 9) {
    case 0:
    case 1:
      if (size) (void)cue_at(d, random() % size).set("cueNotes", "notes " + std::to_string(round));
      break;
    case 2:
      if (size) (void)cue_at(d, random() % size).set("cueNumber", std::to_string(round));
      break;
    case 3:
      if (size > 1) (void)cues.move(random() % size, random() % size);
      break;
    case 4: {
      file_struct::CueState cue = show_of(1).cues[0];
      // Ids from 1000 upwards cannot meet those of the starting cues, and the caller passes a
      // different number for each edit, so no id is used twice.
      cue.id = file_struct::CueId::from_literal(id_of(1000 + round));
      cue.cue_number = "new";
      (void)crdt_state::populate_map(*cues.insert_map(size ? random() % size : 0), file_struct::json_io::write_value(cue));
      break;
    }
    case 5:
      if (size) (void)cues.erase(random() % size, 1);
      break;
    // Changes the names cues are found by without touching a cue. The short hand cycles through
    // L0, L1 and L2, and the test looks up names starting with L1, so an index that watched only
    // cues would go stale.
    case 6: {
      auto category = std::get<crdt::Map>(*d.get_list("cueCategories").get(0));
      (void)category.set("shortHand", "L" + std::to_string(round % 3));
      break;
    }
    case 7:
      if (size) (void)std::get<crdt::Map>(*cue_at(d, random() % size).get("cuePosition")).set("x", 3.5 + round);
      break;
    // Either an integer, which does not read as a cue number, or the string "5", which does and
    // can mend a cue damaged earlier.
    case 8:
      // A damaged cue: the show no longer reads until it is mended.
      if (size) (void)cue_at(d, random() % size).set("cueNumber", random() % 2 ? crdt::Scalar{std::int64_t{5}} : crdt::Scalar{"5"});
      break;
  }
}

TEST(ShowView, HoldsWhatTheWholeDocumentReadsAsAfterEveryKindOfChange) {
  // The fixed seed gives the same run of numbers each time, so a failing round can be reproduced.
  std::mt19937 random(11);
  auto doc = document_of(show_of(12));
  // The peer starts from a snapshot rather than from a second build of the show, so both documents
  // share one history and can merge each other's updates.
  auto peer = *CrdtDocType::initialize_from_snapshot(*doc->export_snapshot());
  ShowView view(doc);
  osc::CueIndex index;
  for (int round = 0; round < 400; ++round) {
    // The document's own writes, a peer's (imported), or several before one read.
    const int edits = 1 + static_cast<int>(random() % 3);
    // One to three edits come before a single read, so the view also has to combine several
    // changes, some written here and some imported.
    for (int e = 0; e < edits; ++e) {
      // About a third of the edits are made on the peer and imported. Both branches hand over what
      // the other side lacks, so the two documents agree again before the next edit. Numbering by
      // round * 10 + e keeps edits apart: edit 2 of round 7 is 72.
      if (random() % 3 == 0) {
        const auto since = doc->oplog_vv();
        peer->with_document([&](crdt::Document& d) { random_edit(random, d, round * 10 + e); });
        peer->commit();
        ASSERT_TRUE(doc->import(*peer->export_updates(doc->oplog_vv())));
        (void)since;
      } else {
        doc->with_document([&](crdt::Document& d) { random_edit(random, d, round * 10 + e); });
        doc->commit();
        ASSERT_TRUE(peer->import(*doc->export_updates(peer->oplog_vv())));
      }
    }
    const std::string context = "round " + std::to_string(round);
    const auto& shown = view.show();
    expect_same(shown, whole(*doc), context);
    // The changes are not taken in a round whose show does not read. They stay pending, so the
    // next readable round has to tell the index about the skipped rounds too.
    if (!shown) continue;
    // The index, kept current from the changes told, finds what a search finds.
    const ShowChanges changes = view.take_changes(ShowChangeReader::Index);
    index.update(*shown, changes.cue_order, changes.rest, changes.cues);
    // Running to 14 goes past the 12 starting cues. Ids 13 and 14 are never created, so lookups
    // that must miss are compared as well.
    for (int n = 1; n <= 14; ++n) {
      for (const osc::OscItemSelector& selector : {osc::OscItemSelector{osc::OscItemSelector::Kind::Id, id_of(n)},
                                                   osc::OscItemSelector{osc::OscItemSelector::Kind::Name, "lx-" + std::to_string(n)},
                                                   osc::OscItemSelector{osc::OscItemSelector::Kind::Name, "L1 " + std::to_string(n)}}) {
        // The search without the index is the reference: the indexed lookup must hit, miss and
        // choose the same cue, also when a name fits several.
        auto searched = osc::resolve_cue_reference(*shown, selector);
        auto looked_up = osc::resolve_cue_reference(*shown, selector, &index);
        ASSERT_EQ(searched.has_value(), looked_up.has_value()) << context << " " << selector.value;
        if (searched) {
          EXPECT_EQ(*searched, *looked_up) << context << " " << selector.value;
        }
      }
    }
    // The cue list kept by the index must equal one built afresh from the show, which catches an
    // entry that was not renewed after an edit.
    EXPECT_EQ(*index.cue_list(*shown).json, *osc::ApiValue::of(osc::resource_value(
                                                  osc::OscResourceRequest{osc::OscResource::Cues, std::nullopt, "get"}, "",
                                                  osc::ApiReadState{*shown, crdt_state::SessionDocRoot{}, "", true}).value()).json)
        << context;
  }
}

TEST(ShowView, TellsEachReaderTheCuesReadAgainOrThatTheOrderChanged) {
  auto doc = document_of(show_of(6));
  ShowView view(doc);
  // This read and the two discarded takes use up what the view reports about its start, so the
  // takes below hold only the edits made here.
  ASSERT_TRUE(view.show());
  (void)view.take_changes(ShowChangeReader::Index);
  (void)view.take_changes(ShowChangeReader::Notifications);

  doc->with_document([](crdt::Document& d) {
    (void)cue_at(d, 4).set("cueNotes", "a");
    (void)cue_at(d, 1).set("cueNotes", "b");
  });
  doc->commit();
  // No show() call comes between the commit and this take, so a reader need not read the show
  // first to learn of its changes.
  ShowChanges in_place = view.take_changes(ShowChangeReader::Index);
  EXPECT_FALSE(in_place.cue_order);
  EXPECT_FALSE(in_place.rest);
  // The positions come in ascending order, although cue 4 was written before cue 1.
  EXPECT_EQ(in_place.cues, (std::vector<std::size_t>{1, 4}));

  // Moves the first cue to the end of the six, so the cue with id 1 is then found at position 5.
  doc->with_document([](crdt::Document& d) { (void)d.get_list("cues").move(0, 5); });
  doc->commit();
  ShowChanges moved = view.take_changes(ShowChangeReader::Index);
  EXPECT_TRUE(moved.cue_order);
  EXPECT_EQ(view.show()->cues[5].id.to_string(), id_of(1));

  doc->with_document([](crdt::Document& d) { (void)d.get_map("settings").set("disabledWarningTypes", crdt::Scalar{}); });
  doc->commit();
  // An edit outside the cue list is reported as rest, so a reader knows that something other than
  // single cues has changed.
  EXPECT_TRUE(view.take_changes(ShowChangeReader::Index).rest);

  // The other reader was told everything since it last asked, in one.
  const ShowChanges later = view.take_changes(ShowChangeReader::Notifications);
  EXPECT_TRUE(later.cue_order);
  EXPECT_TRUE(later.rest);
  // Taking empties the pending changes of that reader alone: the Index takes above left these in
  // place, and a second take finds nothing.
  EXPECT_FALSE(view.take_changes(ShowChangeReader::Notifications).any());
}

TEST(ShowView, ReadsWholeWhatItCannotTellApart) {
  auto doc = document_of(show_of(3));
  ShowView view(doc);
  ASSERT_TRUE(view.show());
  // A root no show has: the record readers see it, so the view reads whole.
  doc->with_document([](crdt::Document& d) { (void)d.get_list("defaultUsername").push(std::int64_t{1}); });
  doc->commit();
  expect_same(view.show(), whole(*doc), "an unknown root");
  doc->with_document([](crdt::Document& d) { (void)d.delete_root("defaultUsername", crdt::ContainerKind::List); });
  doc->with_document([](crdt::Document& d) { (void)d.delete_root("cues", crdt::ContainerKind::List); });
  doc->commit();
  // The test does not say whether a show without a cue list reads; it asks that the view and the
  // whole read agree, error text included.
  expect_same(view.show(), whole(*doc), "no cue list");

  // A snapshot taken whole into a document the view follows.
  auto fresh = std::make_shared<CrdtDocType>();
  // The view is made while the document is still empty, so the four cues reach it as an import and
  // not through its first read.
  ShowView following(fresh);
  ASSERT_TRUE(fresh->import(*document_of(show_of(4))->export_snapshot()));
  expect_same(following.show(), whole(*fresh), "a snapshot");
}

}  // namespace
}  // namespace document_state
