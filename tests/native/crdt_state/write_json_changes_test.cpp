// Writing only what changed: whatever the old and new values, the document
// ends equal to the new one; items nobody touched keep their identity, so a
// peer's concurrent edit of them survives, and one changed item makes a
// small update however long its list.
#include "crdt_state/write_json_changes.hpp"

#include <gtest/gtest.h>

#include <random>

#include "crdt_state/crdt_doc_type.hpp"

namespace crdt_state {
namespace {

// The id is what lets a test follow one cue through moves. The position is a nested map with two
// floats and an integer, so comparisons also cover nesting and number types.
Json cue(int n, const char* notes = "") {
  return Json{{"id", "cue-" + std::to_string(n)}, {"cueNumber", std::to_string(n)}, {"cueNotes", notes},
              {"cuePosition", {{"x", 1.5}, {"y", 2.5}, {"page", 1}}}};
}

// Passing an empty list gives an empty `cues` array, not a missing member.
Json show_of(std::vector<Json> cues) {
  return Json{{"root", {{"defaultUsername", "ann"}}}, {"cues", std::move(cues)}, {"settings", {{"timers", Json::array()}}}};
}

std::vector<Json> cues(int count) {
  std::vector<Json> list;
  for (int n = 1; n <= count; ++n) list.push_back(cue(n));
  return list;
}

// The check is an EXPECT because gtest's ASSERT macros need a function returning void.
SharedCrdtDoc build(const Json& value) {
  auto doc = CrdtDocType::initialize_top_level_from_serializable(value);
  EXPECT_TRUE(doc);
  return *doc;
}

// Counts the bytes of what was written after `since`, so the version must be taken before the
// write being measured.
std::size_t update_size(CrdtDocType& doc, const crdt::VersionVector& since) { return doc.export_updates(since)->size(); }

struct Case {
  const char* name;
  Json before;
  Json after;
  // Zero is stricter than a size limit: the version vector itself must then stay the same.
  std::size_t max_update;  // bytes
};

TEST(WriteJsonChanges, EndsEqualToTheNewValueWritingLittle) {
  std::vector<Json> moved_forward = cues(40), moved_back = cues(40), inserted = cues(40), deleted = cues(40),
                    changed = cues(40), swapped = cues(40);
  // The copy of index 30 goes in at 2, which pushes the original to 31, where it is erased. The
  // net effect is cue-31 moving from index 30 to 2.
  moved_forward.insert(moved_forward.begin() + 2, moved_forward[30]);
  moved_forward.erase(moved_forward.begin() + 31);
  // Here the original stays at index 2 because the copy goes in behind it. After the erase the
  // copy slides from 31 to 30, so cue-3 ends at index 30.
  moved_back.insert(moved_back.begin() + 31, moved_back[2]);
  moved_back.erase(moved_back.begin() + 2);
  inserted.insert(inserted.begin() + 20, cue(99, "new"));
  deleted.erase(deleted.begin() + 20);
  changed[17]["cueNotes"] = "changed";
  changed[17]["cuePosition"]["y"] = 3;  // a float becoming an integer is a change
  std::swap(swapped[5], swapped[6]);
  // The limits are far below what writing 40 cues again would take, so a case fails if the list is
  // rewritten even when its final value is right.
  const Case cases[] = {
      {"nothing changed", show_of(cues(40)), show_of(cues(40)), 0},
      {"one cue's notes", show_of(cues(40)), show_of(changed), 200},
      {"a cue moved forward", show_of(cues(40)), show_of(moved_forward), 400},
      {"a cue moved back", show_of(cues(40)), show_of(moved_back), 400},
      {"two neighbours swapped", show_of(cues(40)), show_of(swapped), 400},
      {"a cue inserted", show_of(cues(40)), show_of(inserted), 300},
      {"a cue deleted", show_of(cues(40)), show_of(deleted), 100},
      {"all cues gone", show_of(cues(3)), show_of({}), 100},
      {"a root field and a new map", show_of(cues(2)),
       Json{{"root", {{"defaultUsername", "bob"}, {"extra", 1}}}, {"cues", cues(2)}, {"settings", {{"timers", {1, 2}}, {"new", {{"a", Json::array()}}}}}},
       400},
      {"a scalar becoming a container and back", Json{{"root", {{"a", 1}}}, {"m", {{"x", 1}, {"y", {1, 2}}}}},
       Json{{"root", {{"a", 1}}}, {"m", {{"x", {{"deep", true}}}, {"y", 3}}}}, 300},
      {"items without ids by position", Json{{"l", {{{"v", 1}}, {{"v", 2}}, 7}}}, Json{{"l", {{{"v", 1}}, {{"v", 3}}, "x", 8}}},
       300},
  };
  for (const Case& c : cases) {
    auto doc = build(c.before);
    // Taken after building, so the measured update leaves out the operations that made the
    // document.
    const auto since = doc->oplog_vv();
    ASSERT_TRUE(doc->write_json_changes(c.after)) << c.name;
    // Compared by type as well as value, so a 3 written where 3.0 stood must come back as an
    // integer.
    EXPECT_TRUE(same_json_value(doc->to_json_value(), c.after)) << c.name << "\n" << doc->to_json();
    if (c.max_update == 0) {
      EXPECT_EQ(doc->oplog_vv(), since) << "an unchanged value writes nothing";
    } else {
      EXPECT_LE(update_size(*doc, since), c.max_update) << c.name;
    }
  }
}

TEST(WriteJsonChanges, OneCueOfTwoThousandMakesAnUpdateUnderOneKilobyte) {
  // With 2000 cues, an update that grew with the list would go well past the limit of 1024 bytes.
  auto doc = build(show_of(cues(2000)));
  std::vector<Json> changed = cues(2000);
  changed[1000]["cueNotes"] = "Standby fly 12";
  const auto since = doc->oplog_vv();
  ASSERT_TRUE(doc->write_json_changes(show_of(changed)));
  EXPECT_LT(update_size(*doc, since), 1024u);
}

TEST(WriteJsonChanges, APeersConcurrentEditOfAnotherItemSurvives) {
  auto core = build(show_of(cues(5)));
  // The page starts from the core's snapshot and so shares its history. Two documents built
  // separately from the same JSON would hold unrelated items that could not be matched when
  // merging.
  auto page = *CrdtDocType::initialize_from_snapshot(*core->export_snapshot());
  const auto page_before = page->oplog_vv();
  page->with_document([](crdt::Document& d) {
    // Index 1 is cue-2, while the core changes index 0, so the two edits touch different items of
    // one list.
    auto second = std::get<crdt::Map>(*d.get_list("cues").get(1));
    (void)second.set("cueNotes", std::string("page edit"));
  });
  page->commit();
  const auto core_before = core->oplog_vv();
  std::vector<Json> changed = cues(5);
  changed[0]["cueNotes"] = "osc edit";
  // The core writes a whole show in which cue-2 still has empty notes. Because that equals what
  // the core holds, nothing is written for it, and the page's edit has nothing to compete with.
  ASSERT_TRUE(core->write_json_changes(show_of(changed)));

  // Each side imports what the other wrote since the snapshot; after that both must hold the same
  // JSON.
  ASSERT_TRUE(core->import(*page->export_updates(page_before)));
  ASSERT_TRUE(page->import(*core->export_updates(core_before)));
  EXPECT_EQ(core->to_json(), page->to_json());
  const Json merged = core->to_json_value();
  // A count above five would mean that an item had been replaced by a new one while the peer's
  // edited copy lived on.
  EXPECT_EQ(merged["cues"].size(), 5u);
  EXPECT_EQ(merged["cues"][0]["cueNotes"], "osc edit");
  EXPECT_EQ(merged["cues"][1]["cueNotes"], "page edit");
}

// A cue moved in the list (its position changed and the list re-sorted) is
// moved, not written afresh: a peer's concurrent edit of its fields, and of
// the cues it passed, is kept.
TEST(WriteJsonChanges, APeersConcurrentEditOfAMovedItemSurvives) {
  struct Case {
    const char* name;
    // `to` is the index after the item has been taken out. For 1 to 5, cue-2 is erased first and
    // then inserted at 5 of the remaining seven, so it also ends at index 5.
    std::size_t from, to;  // the move the core writes
    std::size_t edited;    // the cue the peer edits meanwhile, by its place before
  };
  const Case cases[] = {
      {"moved forward, the moved cue edited", 1, 5, 1},
      {"moved back, the moved cue edited", 6, 0, 6},
      {"moved forward, a cue it passed edited", 1, 5, 3},
      {"moved to the end, the last cue edited", 0, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto core = build(show_of(cues(8)));
    auto page = *CrdtDocType::initialize_from_snapshot(*core->export_snapshot());
    const auto page_before = page->oplog_vv();
    page->with_document([&](crdt::Document& d) {
      auto edited = std::get<crdt::Map>(*d.get_list("cues").get(c.edited));
      (void)edited.set("cueNotes", std::string("page edit"));
    });
    page->commit();
    const auto core_before = core->oplog_vv();
    std::vector<Json> moved = cues(8);
    Json item = moved[c.from];
    // The move comes with a changed field, so the writer has to recognise the cue by its id, not
    // by equal content.
    item["cuePosition"]["y"] = 9.5;
    moved.erase(moved.begin() + static_cast<std::ptrdiff_t>(c.from));
    moved.insert(moved.begin() + static_cast<std::ptrdiff_t>(c.to), item);
    ASSERT_TRUE(core->write_json_changes(show_of(moved)));
    EXPECT_TRUE(same_json_value(core->to_json_value(), show_of(moved))) << core->to_json();
    // Leaves room for a move and one number, measured before the peer's edit is imported.
    EXPECT_LT(update_size(*core, core_before), 300u);

    ASSERT_TRUE(core->import(*page->export_updates(page_before)));
    ASSERT_TRUE(page->import(*core->export_updates(core_before)));
    EXPECT_EQ(core->to_json(), page->to_json());
    const Json merged = core->to_json_value()["cues"];
    ASSERT_EQ(merged.size(), 8u);
    // The edited cue is looked up by id because its index may have shifted: in the third case
    // cue-4 goes from index 3 to 2.
    const std::string edited_id = cues(8)[c.edited]["id"];
    for (const Json& cue : merged) {
      if (cue["id"] == edited_id) {
        EXPECT_EQ(cue["cueNotes"], "page edit") << merged.dump();
      }
    }
    // The core's own change must survive the merge too, at the place it moved the cue to.
    EXPECT_EQ(merged[c.to]["cuePosition"]["y"], 9.5);
  }
}

// Lists of items with ids reordered at random, some dropped, some added,
// some changed: the document always ends equal to the new list.
TEST(WriteJsonChanges, AnyReorderingOfItemsWithIdsEndsEqualToTheNewList) {
  // The fixed seed makes each run go through the same rounds, so a failing round number can be
  // reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    // Sizes run from 0 to 29, so empty lists are covered as well.
    const int size = static_cast<int>(random() % 30);
    std::vector<Json> before = cues(size), after;
    for (const Json& item : before) {
      // About one item in five is dropped, and about one in four of those kept gets new notes.
      if (random() % 5 == 0) continue;
      after.push_back(item);
      if (random() % 4 == 0) after.back()["cueNotes"] = "changed " + std::to_string(round);
    }
    // Adds up to three cues with ids from cue-101 to cue-103, which cannot clash with the existing
    // ones, at most cue-29.
    for (int added = static_cast<int>(random() % 4); added > 0; --added) after.push_back(cue(100 + added, "new"));
    // Walks from the back and swaps about a third of the places with one at or before them.
    // Skipping the rest leaves runs in their old order, mixing moved and unmoved items.
    for (std::size_t i = after.size(); i > 1; --i) {
      if (random() % 3 == 0) std::swap(after[i - 1], after[random() % i]);
    }
    auto doc = build(show_of(before));
    ASSERT_TRUE(doc->write_json_changes(show_of(after))) << round;
    ASSERT_TRUE(same_json_value(doc->to_json_value(), show_of(after))) << round << "\n" << doc->to_json();
  }
}

// 1 and 1.0 differ because their types do, while 0.0 and -0.0 are equal. A key holding null is not
// the same as an absent key.
TEST(WriteJsonChanges, ValuesCompareByTypeAndContentNotKeyOrder) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"1", "1.0", false},      {"0.0", "-0.0", true},       {R"({"a":1,"b":2})", R"({"b":2,"a":1})", true},
      {"[1,2]", "[2,1]", false}, {R"({"a":1})", R"({"a":1,"b":null})", false}, {"null", "false", false},
      {"18446744073709551615", "18446744073709551615", true},
  };
  for (const auto& [a, b, same] : cases) EXPECT_EQ(same_json_value(Json::parse(a), Json::parse(b)), same) << a << " " << b;
}

}  // namespace
}  // namespace crdt_state
