/*
 * Exercises undo and redo of a document's committed local edits. A test attaches an UndoManager to
 * a Document, edits through map or list handles and commits; the commit is what turns pending
 * edits into an undo step, so each state to be undone needs its own commit. Results are compared
 * as JSON text, and tests with two replicas sync before and after the undo to show that both sides
 * converge. Time comes from a hand-set clock, so the merging of steps never depends on how fast
 * the test runs.
 */
#include "crdt/undo_manager.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

using crdt::Document;
using crdt::UndoManager;
using crdt::UndoOptions;
using crdt_test::json;

namespace {

// The clock callback captures `this`, so a Clock must stay in place and outlive the managers that
// use its options; tests declare it first for that reason. With the default interval of 0, commits
// made at the same `now` still form separate steps.
struct Clock {
  std::int64_t now = 0;
  UndoOptions options(std::int64_t merge_ms = 0, std::size_t max_steps = 100) {
    UndoOptions o;
    o.merge_interval_ms = merge_ms;
    o.max_steps = max_steps;
    o.clock = [this] { return now; };
    return o;
  }
};

}  // namespace

TEST(UndoManager, undo_restores_what_a_step_overwrote_and_redo_brings_it_back) {
  Clock clock;
  Document doc(1);
  UndoManager undo(doc, clock.options());
  auto m = doc.get_map("m");
  (void)m.set("k", std::int64_t{1});
  doc.commit();
  (void)m.set("k", std::int64_t{2});
  (void)m.set("new", true);
  doc.commit();
  EXPECT_EQ(json(doc), R"({"m":{"k":2,"new":true}})");
  ASSERT_TRUE(undo.undo());
  // The second step overwrote "k" and added "new", so one undo has to write the old 1 back and
  // remove the added key.
  EXPECT_EQ(json(doc), R"({"m":{"k":1}})");
  ASSERT_TRUE(undo.undo());
  // The first step created "k", so nothing is left to restore. The emptied root map still appears
  // in the JSON.
  EXPECT_EQ(json(doc), R"({"m":{}})");
  EXPECT_FALSE(undo.can_undo());
  ASSERT_TRUE(undo.redo());
  ASSERT_TRUE(undo.redo());
  EXPECT_EQ(json(doc), R"({"m":{"k":2,"new":true}})");
  EXPECT_FALSE(undo.redo());
}

TEST(UndoManager, undo_keeps_concurrent_remote_changes_to_other_and_to_the_same_keys) {
  Clock clock;
  Document a(1), b(2);
  UndoManager undo(a, clock.options());
  (void)a.get_map("m").set("mine", std::int64_t{1});
  (void)a.get_map("m").set("shared", std::int64_t{1});
  a.commit();
  crdt_test::sync(a, b);
  (void)b.get_map("m").set("theirs", std::int64_t{2});
  (void)b.get_map("m").set("shared", std::int64_t{2});
  b.commit();
  crdt_test::sync(a, b);
  // b had already received a's writes when it set "shared" to 2, so its value is the later one.
  // Undoing a's step removes "mine" but must not put "shared" back or delete it.
  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(json(a), R"({"m":{"shared":2,"theirs":2}})");
  // The undo reaches b through an ordinary update, which is why b can end up equal to a.
  crdt_test::sync(a, b);
  EXPECT_EQ(json(b), json(a));
}

TEST(UndoManager, list_steps_undo_inserts_and_bring_deleted_elements_back_with_their_content) {
  Clock clock;
  Document doc(1);
  auto cues = doc.get_list("cues");
  auto cue = *cues.insert_map(0);
  (void)cue.set("id", std::string("c1"));
  (void)cues.push(std::string("tail"));
  doc.commit();
  // Attached only after the starting content is committed, so the two undos below concern just the
  // insert and the erase.
  UndoManager undo(doc, clock.options());
  (void)cues.insert(1, std::string("middle"));
  doc.commit();
  (void)cues.erase(0, 1);
  doc.commit();
  EXPECT_EQ(json(doc), R"({"cues":["middle","tail"]})");
  ASSERT_TRUE(undo.undo());
  // The erased element was a map, so undo must restore its "id" entry too, not just an empty map
  // at index 0.
  EXPECT_EQ(json(doc), R"({"cues":[{"id":"c1"},"middle","tail"]})");
  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(json(doc), R"({"cues":[{"id":"c1"},"tail"]})");
  ASSERT_TRUE(undo.redo());
  ASSERT_TRUE(undo.redo());
  EXPECT_EQ(json(doc), R"({"cues":["middle","tail"]})");
  // Loading a snapshot into a fresh replica shows that the outcome of undo and redo is part of the
  // exported document, not just of this replica's state.
  Document other(2);
  ASSERT_TRUE(other.import(*doc.export_snapshot()).ok());
  EXPECT_EQ(json(other), json(doc));
}

TEST(UndoManager, a_replaced_child_container_comes_back_with_later_remote_edits_inside_it) {
  Clock clock;
  Document a(1), b(2);
  auto pos = *a.get_map("cue").set_map("pos");
  (void)pos.set("x", std::int64_t{1});
  a.commit();
  crdt_test::sync(a, b);
  UndoManager undo(a, clock.options());
  (void)a.get_map("cue").set("pos", crdt::Scalar{});
  a.commit();
  // b has not yet received the overwrite, so "pos" is still a map there and "y" is written inside
  // a container that a has already replaced.
  auto their_pos = std::get<crdt::Map>(*b.get_map("cue").get("pos"));
  (void)their_pos.set("y", std::int64_t{2});
  b.commit();
  crdt_test::sync(a, b);
  ASSERT_TRUE(undo.undo());
  // Restoring only what "pos" held when it was replaced would give x alone; y arrived afterwards
  // and must show as well.
  EXPECT_EQ(json(a), R"({"cue":{"pos":{"x":1,"y":2}}})");
  crdt_test::sync(a, b);
  EXPECT_EQ(json(b), json(a));
}

TEST(UndoManager, steps_merge_within_the_interval_skip_excluded_origins_and_stay_within_the_limit) {
  Clock clock;
  Document doc(1);
  auto options = clock.options(1000, 2);
  options.excluded_origin_prefixes = {"exclude-undo:", "initial-load:"};
  UndoManager undo(doc, options);
  auto m = doc.get_map("m");
  struct Edit {
    std::int64_t at_ms;
    const char* origin;
    std::int64_t value;
  } edits[] = {{0, "", 1}, {400, "", 2}, {1600, "", 3}, {1700, "exclude-undo:x", 4}, {5000, "initial-load:show", 5},
               {9000, "", 6}};
  // With an interval of 1000 ms, the edit at 400 joins the one at 0, while the edit at 1600 comes
  // 1200 ms after its predecessor and opens a new step. The edits at 1700 and 5000 have excluded
  // origins and are not recorded. The one at 9000 makes a third step, which exceeds the limit of
  // two.
  for (const auto& e : edits) {
    clock.now = e.at_ms;
    std::string key = "k";  // not "k" + ...: g++ 12 warns falsely (-Wrestrict) at -O3
    key += std::to_string(e.value);
    (void)m.set(key, e.value);
    doc.commit(e.origin);
  }
  EXPECT_EQ(undo.undo_count(), 2u);  // {1,2} merged, {3}, {6}: the oldest fell off
  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"k1", "k2", "k3", "k4", "k5"}));
  ASSERT_TRUE(undo.undo());
  // Undoing {3} leaves k4 and k5 in place although they were written later, because excluded edits
  // belong to no step.
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"k1", "k2", "k4", "k5"}));
  EXPECT_FALSE(undo.undo());
}

TEST(UndoManager, metadata_stored_on_push_is_handed_back_on_pop) {
  Clock clock;
  Document doc(1);
  UndoManager undo(doc, clock.options());
  int next = 0;
  std::vector<std::pair<crdt::UndoStack, int>> popped;
  // The commit pushes an undo step with metadata 1. Undoing it pops that 1 and pushes a redo step
  // with 2, which the redo then pops.
  undo.set_on_push([&](crdt::UndoStack) { return std::any(++next); });
  undo.set_on_pop([&](crdt::UndoStack s, const std::any& meta) { popped.emplace_back(s, std::any_cast<int>(meta)); });
  (void)doc.get_map("m").set("k", std::int64_t{1});
  doc.commit();
  ASSERT_TRUE(undo.undo());
  ASSERT_TRUE(undo.redo());
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(popped[0], std::make_pair(crdt::UndoStack::Undo, 1));
  EXPECT_EQ(popped[1], std::make_pair(crdt::UndoStack::Redo, 2));
}

TEST(UndoManager, remote_changes_are_never_recorded_and_new_local_edits_clear_redo) {
  Clock clock;
  Document a(1), b(2);
  UndoManager undo(a, clock.options());
  (void)b.get_map("m").set("remote", std::int64_t{1});
  b.commit();
  crdt_test::sync(b, a);
  EXPECT_FALSE(undo.can_undo());
  (void)a.get_map("m").set("local", std::int64_t{1});
  a.commit();
  ASSERT_TRUE(undo.undo());
  EXPECT_TRUE(undo.can_redo());
  (void)a.get_map("m").set("other", std::int64_t{1});
  a.commit();
  // The undone "local" edit could be redone until this commit; a new local step discards the redo
  // stack.
  EXPECT_FALSE(undo.can_redo());
}
