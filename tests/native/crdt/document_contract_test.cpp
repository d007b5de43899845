// What a document promises, one behaviour per test.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "crdt/crdt.hpp"
#include "crdt/json.hpp"
#include "crdt/partial_read.hpp"
#include "test_support.hpp"

using crdt::ContainerKind;
using crdt::Document;
using crdt::Scalar;
using crdt_test::json;
using crdt_test::sync;

// Checks the document's behaviour through its map and list handles, comparing JSON text, versions,
// error codes and change reports with fixed expectations. Edits go into an open change, a commit
// closes it and tells the subscribers, and a second document takes it in by sync or by importing
// exported bytes. The later tests read the report of touched roots and elements, which has to be
// copied inside the change callback because it is empty once the callbacks are done;
// record_touched does that, and touched_root and roots_and_elements build and trim reports for
// comparison.
TEST(DocumentContract, map_values_of_every_kind_read_back_as_written) {
  Document doc(1);
  auto m = doc.get_map("root");
  ASSERT_TRUE(m.set("null", Scalar{}).ok());
  ASSERT_TRUE(m.set("yes", true).ok());
  ASSERT_TRUE(m.set("int", std::int64_t{-5}).ok());
  ASSERT_TRUE(m.set("double", 3.0).ok());
  ASSERT_TRUE(m.set("text", std::string("a \"quoted\" line\n")).ok());
  doc.commit();
  // The text fixes the key order as well as the values, and 3.0 must keep its decimal part so that
  // it does not read back as an integer.
  EXPECT_EQ(json(doc), R"({"root":{"null":null,"yes":true,"int":-5,"double":3.0,"text":"a \"quoted\" line\n"}})");
  EXPECT_EQ(doc.to_json_text(), json(doc));
  EXPECT_EQ(std::get<Scalar>(*m.get("int")), Scalar{std::int64_t{-5}});
  EXPECT_EQ(std::get<Scalar>(*m.get("double")), Scalar{3.0});
}

TEST(DocumentContract, map_keys_keep_the_order_of_their_first_write) {
  Document doc(1);
  auto m = doc.get_map("m");
  for (const char* k : {"zeta", "alpha", "mid"}) ASSERT_TRUE(m.set(k, std::int64_t{1}).ok());
  // Writing an existing key changes its value but not its place, so "zeta" stays first below.
  ASSERT_TRUE(m.set("zeta", std::int64_t{2}).ok());
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  ASSERT_TRUE(m.erase("alpha").ok());
  EXPECT_EQ(m.keys(), (std::vector<std::string>{"zeta", "mid"}));
  EXPECT_FALSE(m.get("alpha").has_value());
  // Erasing a key that was never written counts as success, so callers need not look it up first.
  EXPECT_TRUE(m.erase("never-there").ok());
}

TEST(DocumentContract, empty_containers_that_were_created_appear_in_the_deep_value) {
  Document doc(1);
  // Unlike get_list, create_list records the root itself, which is why an empty "d" shows up in
  // the value.
  doc.create_list("d");
  doc.create_map("e");
  auto root = doc.get_map("root");
  ASSERT_TRUE(root.set_map("child").ok());
  ASSERT_TRUE(root.set_list("items").ok());
  doc.get_list("only-named");  // naming alone writes nothing
  doc.commit();
  EXPECT_EQ(json(doc), R"({"d":[],"e":{},"root":{"child":{},"items":[]}})");

  Document other(2);
  // The snapshot has to carry the empty containers on its own account, since no entry or element
  // inside them would imply that they exist.
  ASSERT_TRUE(other.import(*doc.export_snapshot()).ok());
  EXPECT_EQ(json(other), json(doc));
}

TEST(DocumentContract, lists_insert_push_get_and_delete_ranges) {
  Document doc(1);
  auto l = doc.get_list("l");
  ASSERT_TRUE(l.push(std::int64_t{1}).ok());
  ASSERT_TRUE(l.push(std::int64_t{3}).ok());
  // Starting from [1,3], inserting 2 at position 1 gives [1,2,3], and the insert at 0 then shifts
  // everything to [0,1,2,3].
  ASSERT_TRUE(l.insert(1, std::int64_t{2}).ok());
  ASSERT_TRUE(l.insert(0, std::int64_t{0}).ok());
  EXPECT_EQ(json(doc), R"({"l":[0,1,2,3]})");
  // The second argument is a count, not an end position: erase(1, 2) removes positions 1 and 2 and
  // leaves [0,3].
  ASSERT_TRUE(l.erase(1, 2).ok());
  EXPECT_EQ(json(doc), R"({"l":[0,3]})");
  EXPECT_EQ(l.size(), 2u);
  EXPECT_EQ(std::get<Scalar>(*l.get(1)), Scalar{std::int64_t{3}});
  // Reading one past the end gives an empty optional, while inserts and erases out of range report
  // an error.
  EXPECT_FALSE(l.get(2).has_value());
}

TEST(DocumentContract, out_of_range_and_wrong_kind_fail_with_an_error_and_change_nothing) {
  Document doc(1);
  auto l = doc.get_list("l");
  ASSERT_TRUE(l.push(std::int64_t{1}).ok());
  struct Case {
    const char* name;
    crdt::Status status;
    crdt::Errc code;
  };
  // The calls run in order while this array is built, all against a list of one element, so a
  // refused call must leave the list as it was for the next one. Position 1 would still be a valid
  // insert, 2 is not. erase(0, 2) is refused as a whole instead of being cut to one element, and
  // erase(5, 0) is refused although it would remove nothing.
  const Case cases[] = {
      {"insert past the end", l.insert(2, std::int64_t{9}), crdt::Errc::IndexOutOfRange},
      {"delete past the end", l.erase(0, 2), crdt::Errc::IndexOutOfRange},
      {"delete from past the end", l.erase(5, 0), crdt::Errc::IndexOutOfRange},
      {"invalid UTF-8 value", l.push(std::string("\xff")), crdt::Errc::InvalidUtf8},
      {"invalid UTF-8 key", doc.get_map("m").set("\xc0\x80", std::int64_t{1}), crdt::Errc::InvalidUtf8},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.status.ok()) << c.name;
    EXPECT_EQ(c.status.error().code, c.code) << c.name;
  }
  doc.commit();
  // The refused write to "m" must not leave an empty map behind, so "l" is the sole root here.
  EXPECT_EQ(json(doc), R"({"l":[1]})");
}

// Long ASCII runs are checked several bytes at a time: a bad byte anywhere
// among or after them is still found, and characters of several bytes
// after them still pass.
TEST(DocumentContract, utf8_checks_find_a_bad_byte_at_any_place_in_a_long_text) {
  struct Case {
    std::string text;
    bool valid;
  };
  std::vector<Case> cases;
  // The lengths lie on both sides of 8 and 16, so the bad byte moves across group borders: after 7
  // letters it is the last byte of the first eight, after 8 it is the first of the next eight. 0
  // puts it at the very start, and 63 after a long run.
  for (size_t before : {0, 1, 7, 8, 9, 15, 16, 17, 63}) {
    const std::string ascii(before, 'a');
    cases.push_back({ascii + "\xff" + std::string(20, 'b'), false});
    cases.push_back({ascii + "\xc0\x80" + std::string(9, 'b'), false});     // overlong
    cases.push_back({ascii + "\xed\xa0\x80" + std::string(8, 'b'), false});  // a surrogate
    // The lead byte announces three bytes but the text ends after two, so the check must notice
    // the end instead of waiting for a later bad byte.
    cases.push_back({ascii + "\xe2\x80", false});                            // cut short at the end
    // A two-byte, a three-byte and a four-byte character in a row, followed by enough ASCII to go
    // back to checking long runs.
    cases.push_back({ascii + "\xc3\xa9\xe2\x80\xa8\xf0\x9f\x8e\xad" + std::string(17, 'c'), true});
    cases.push_back({ascii, true});
  }
  for (const auto& c : cases) {
    // A new document for each text keeps one push from influencing the next.
    Document doc(1);
    const auto status = doc.get_list("l").push(c.text);
    EXPECT_EQ(status.ok(), c.valid) << c.text.size() << " bytes";
    // EXPECT_EQ carries on after a mismatch, so the error is read only when the push really
    // failed.
    if (!c.valid && !status.ok()) {
      EXPECT_EQ(status.error().code, crdt::Errc::InvalidUtf8);
    }
  }
}

TEST(DocumentContract, nested_containers_inside_lists_and_maps_resolve_in_the_deep_value) {
  Document doc(1);
  auto cues = doc.get_list("cues");
  // The insert returns a handle to the new map, which can be written to at once, before any
  // commit.
  auto cue = *cues.insert_map(0);
  ASSERT_TRUE(cue.set("id", std::string("c1")).ok());
  auto pos = *cue.set_map("cuePosition");
  ASSERT_TRUE(pos.set("x", 1.5).ok());
  auto ext = *cue.set_list("cueExtensions");
  auto flag = *ext.insert_map(0);
  ASSERT_TRUE(flag.set("flagged", false).ok());
  auto inner = *ext.insert_list(1);
  ASSERT_TRUE(inner.push(std::int64_t{7}).ok());
  doc.commit();
  EXPECT_EQ(json(doc),
            R"({"cues":[{"id":"c1","cuePosition":{"x":1.5},"cueExtensions":[{"flagged":false},[7]]}]})");
  EXPECT_TRUE(flag.is_attached());
  ASSERT_TRUE(cues.erase(0, 1).ok());
  // flag lies two containers below the erased element, so being attached depends on the whole
  // chain up to the root. The handle itself can still be asked, and the erase takes effect without
  // a commit.
  EXPECT_FALSE(flag.is_attached());
}

TEST(DocumentContract, two_replicas_that_create_the_same_root_merge_into_one_container) {
  Document a(1), b(2);
  ASSERT_TRUE(a.get_list("cues").push(std::string("from a")).ok());
  ASSERT_TRUE(b.get_list("cues").push(std::string("from b")).ok());
  a.commit();
  b.commit();
  sync(a, b);
  EXPECT_EQ(json(a), json(b));
  // A root is found by its name, so both pushes land in one list although neither replica knew of
  // the other. The order of the two elements is left open; it just has to be the same on both
  // sides.
  EXPECT_EQ(a.get_list("cues").size(), 2u);
}

TEST(DocumentContract, concurrent_map_writes_resolve_to_the_later_lamport_then_the_higher_peer) {
  Document a(1), b(2);
  ASSERT_TRUE(a.get_map("m").set("k", std::string("a")).ok());
  ASSERT_TRUE(b.get_map("m").set("k", std::string("b")).ok());
  a.commit();
  b.commit();
  sync(a, b);
  EXPECT_EQ(json(a), R"({"m":{"k":"b"}})");  // same Lamport time: peer 2 wins
  EXPECT_EQ(json(b), json(a));

  // A write that saw the other one is later, whatever its peer.
  ASSERT_TRUE(a.get_map("m").set("k", std::string("a again")).ok());
  a.commit();
  sync(a, b);
  EXPECT_EQ(json(b), R"({"m":{"k":"a again"}})");
}

TEST(DocumentContract, concurrent_list_inserts_at_one_place_keep_every_element_and_each_run_together) {
  Document a(1), b(2);
  ASSERT_TRUE(a.get_list("l").push(std::string("start")).ok());
  a.commit();
  // Both replicas now hold "start", so the runs pushed below are concurrent inserts after the same
  // element.
  sync(a, b);
  for (const char* s : {"a1", "a2", "a3"}) ASSERT_TRUE(a.get_list("l").push(std::string(s)).ok());
  for (const char* s : {"b1", "b2"}) ASSERT_TRUE(b.get_list("l").push(std::string(s)).ok());
  a.commit();
  b.commit();
  sync(a, b);
  EXPECT_EQ(json(a), json(b));
  const std::string j = json(a);
  // Which run comes first is left open, but a mix such as a1, b1, a2 fails.
  EXPECT_TRUE(j == R"({"l":["start","a1","a2","a3","b1","b2"]})" || j == R"({"l":["start","b1","b2","a1","a2","a3"]})")
      << j;
}

TEST(DocumentContract, deleting_a_root_container_replicates_and_later_writes_bring_it_back) {
  Document a(1), b(2);
  ASSERT_TRUE(a.get_map("legacy").set("x", std::int64_t{1}).ok());
  ASSERT_TRUE(a.get_list("keep").push(std::int64_t{1}).ok());
  a.commit();
  sync(a, b);
  // The replica that deletes the root is not the one that wrote it, so the deletion has to travel
  // back to a.
  ASSERT_TRUE(b.delete_root("legacy", ContainerKind::Map).ok());
  b.commit();
  sync(a, b);
  EXPECT_EQ(json(a), R"({"keep":[1]})");
  EXPECT_EQ(json(b), json(a));
  // The deleted root must leave the list of roots too, not just the JSON text.
  ASSERT_EQ(a.roots().size(), 1u);

  ASSERT_TRUE(a.get_map("legacy").set("y", std::int64_t{2}).ok());
  a.commit();
  sync(a, b);
  // Only y comes back: x was removed by the deletion, and the new write does not revive it.
  EXPECT_EQ(json(b), R"({"legacy":{"y":2},"keep":[1]})");  // roots keep their first-write order
}

TEST(DocumentContract, snapshot_round_trip_keeps_value_history_and_version) {
  Document a(1);
  auto m = a.get_map("m");
  ASSERT_TRUE(m.set("n", 1.25).ok());
  ASSERT_TRUE(a.get_list("l").push(std::string("x")).ok());
  a.commit();
  ASSERT_TRUE(m.set("n", std::int64_t{2}).ok());
  a.commit();
  auto snap = a.export_snapshot();
  ASSERT_TRUE(snap.ok());
  Document b(2);
  auto status = b.import(*snap);
  ASSERT_TRUE(status.ok()) << status.error().message();
  // Two commits were made, and both arrive as changes although the second overwrote the first
  // value of "n": a snapshot carries history, not just the latest state.
  EXPECT_EQ(status->applied_changes, 2u);
  EXPECT_EQ(json(b), json(a));
  EXPECT_EQ(b.oplog_version(), a.oplog_version());
  // Exporting from b gives the same bytes although b has another peer id, so the bytes depend on
  // the history held and not on who exports it.
  EXPECT_EQ(*b.export_snapshot(), *snap);
}

TEST(DocumentContract, updates_since_a_version_hold_only_what_that_version_lacks) {
  Document a(1), b(2);
  ASSERT_TRUE(a.get_map("m").set("one", std::int64_t{1}).ok());
  a.commit();
  sync(a, b);
  const auto known = b.oplog_version();
  ASSERT_TRUE(a.get_map("m").set("two", std::int64_t{2}).ok());
  a.commit();
  // An empty version knows nothing, so this export holds the whole history and serves as the upper
  // bound for the delta.
  auto all = *a.export_updates({});
  auto delta = *a.export_updates(known);
  EXPECT_LT(delta.size(), all.size());
  ASSERT_TRUE(b.import(delta).ok());
  EXPECT_EQ(json(b), json(a));
  // After the import b's version equals a's, so both exports start at the end of the history and
  // carry no changes.
  EXPECT_EQ(a.export_updates(b.oplog_version())->size(), a.export_updates(a.oplog_version())->size());
}

TEST(DocumentContract, importing_the_same_bytes_twice_changes_nothing_the_second_time) {
  Document a(1), b(2);
  ASSERT_TRUE(a.get_list("l").push(std::int64_t{1}).ok());
  a.commit();
  auto bytes = *a.export_snapshot();
  ASSERT_TRUE(b.import(bytes).ok());
  auto again = b.import(bytes);
  ASSERT_TRUE(again.ok());
  // The import still succeeds, but changes that b already holds are skipped, not applied again, so
  // the list keeps a single element.
  EXPECT_EQ(again->applied_changes, 0u);
  EXPECT_EQ(json(b), R"({"l":[1]})");
}

TEST(DocumentContract, updates_with_missing_dependencies_wait_until_the_dependencies_arrive) {
  Document a(1), b(2);
  std::vector<crdt::Bytes> updates;
  // The subscription has to stay in a variable, since the callbacks last only as long as it does.
  auto sub = a.subscribe_local_updates([&](const crdt::Bytes& u) { updates.push_back(u); });
  for (std::int64_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(a.get_list("l").push(i).ok());
    a.commit();
  }
  ASSERT_EQ(updates.size(), 3u);
  // The updates arrive in the order 2, 1, 0. Each one builds on the commit before it, so the first
  // two cannot be applied yet; that counts as a successful import with something pending, not as
  // an error.
  auto s2 = b.import(updates[2]);
  ASSERT_TRUE(s2.ok());
  EXPECT_TRUE(s2->has_pending());
  auto s1 = b.import(updates[1]);
  ASSERT_TRUE(s1.ok());
  EXPECT_EQ(b.pending_count(), 2u);
  // Waiting changes must not show in the value, not even in part.
  EXPECT_EQ(json(b), "{}");
  // The missing first update releases both waiting ones, and they apply in their original order
  // whatever order they came in.
  ASSERT_TRUE(b.import(updates[0]).ok());
  EXPECT_EQ(b.pending_count(), 0u);
  EXPECT_EQ(json(b), R"({"l":[0,1,2]})");
}

TEST(DocumentContract, a_snapshot_imports_into_a_document_that_already_has_content) {
  Document a(1), b(2);
  ASSERT_TRUE(a.get_map("m").set("a", std::int64_t{1}).ok());
  ASSERT_TRUE(b.get_map("m").set("b", std::int64_t{2}).ok());
  a.commit();
  b.commit();
  ASSERT_TRUE(b.import(*a.export_snapshot()).ok());
  // The snapshot is merged in, not swapped in: b's own key stays next to the one from a.
  EXPECT_EQ(b.get_map("m").size(), 2u);
  ASSERT_TRUE(a.import(*b.export_snapshot()).ok());
  EXPECT_EQ(json(a), json(b));
}

TEST(DocumentContract, a_failed_import_changes_nothing) {
  Document a(1), b(2);
  ASSERT_TRUE(a.get_map("m").set("k", std::int64_t{1}).ok());
  a.commit();
  ASSERT_TRUE(b.get_map("mine").set("k", std::int64_t{1}).ok());
  b.commit();
  auto good = *a.export_snapshot();
  auto damaged = good;
  // XOR with a nonzero value changes the byte whatever it held, so the damage is certain, and the
  // length stays the same.
  damaged.back() ^= 0x5a;
  const std::string before = json(b);
  const auto version = b.oplog_version();
  auto r = b.import(damaged);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, crdt::Errc::ChecksumMismatch);
  // Value and version are both compared, because a half-finished import could advance one without
  // the other.
  EXPECT_EQ(json(b), before);
  EXPECT_EQ(b.oplog_version(), version);
}

TEST(DocumentContract, each_local_commit_hands_out_its_update_and_every_change_raises_an_event) {
  Document a(1), b(2);
  std::vector<crdt::Bytes> updates;
  std::vector<crdt::ChangeEvent> events_a, events_b;
  auto s1 = a.subscribe_local_updates([&](const crdt::Bytes& u) { updates.push_back(u); });
  auto s2 = a.subscribe([&](const crdt::ChangeEvent& e) { events_a.push_back(e); });
  auto s3 = b.subscribe([&](const crdt::ChangeEvent& e) { events_b.push_back(e); });
  ASSERT_TRUE(a.get_map("m").set("k", std::int64_t{1}).ok());
  a.commit("exclude-undo:test");
  a.commit("nothing open: no event");
  // The second commit had nothing open, so it adds neither an update nor an event. The text given
  // to the first commit reaches subscribers as the event's origin.
  ASSERT_EQ(updates.size(), 1u);
  ASSERT_EQ(events_a.size(), 1u);
  EXPECT_EQ(events_a[0].source, crdt::EventSource::Local);
  EXPECT_EQ(events_a[0].origin, "exclude-undo:test");
  ASSERT_TRUE(b.import(updates[0]).ok());
  ASSERT_EQ(events_b.size(), 1u);
  EXPECT_EQ(events_b[0].source, crdt::EventSource::Import);
  EXPECT_EQ(json(b), json(a));
  // Resetting the subscription ends it, so the commit below must not reach events_a, which stays
  // at one entry.
  s2.reset();
  ASSERT_TRUE(a.get_map("m").set("k", std::int64_t{2}).ok());
  a.commit();
  EXPECT_EQ(events_a.size(), 1u);
}

TEST(DocumentContract, integers_and_doubles_stay_apart_through_every_exchange) {
  Document a(1);
  auto m = a.get_map("m");
  ASSERT_TRUE(m.set("three", 3.0).ok());
  ASSERT_TRUE(m.set("three_int", std::int64_t{3}).ok());
  // This is 2^53 + 1, which a double cannot hold: a detour through floating point would give
  // 9007199254740992.
  ASSERT_TRUE(m.set("big", std::int64_t{9007199254740993}).ok());
  // The smallest positive double, which a text form with too few digits or a fixed number of
  // decimals would turn into zero.
  ASSERT_TRUE(m.set("tiny", 5e-324).ok());
  a.commit();
  Document b(2);
  ASSERT_TRUE(b.import(*a.export_snapshot()).ok());
  auto j = crdt::to_json(b);
  EXPECT_TRUE(j["m"]["three"].is_number_float());
  EXPECT_TRUE(j["m"]["three_int"].is_number_integer());
  EXPECT_EQ(j["m"]["big"].get<std::int64_t>(), 9007199254740993);
  EXPECT_EQ(b.to_json_text(), R"({"m":{"three":3.0,"three_int":3,"big":9007199254740993,"tiny":5e-324}})");
}

TEST(DocumentContract, texts_that_json_must_escape_read_back_from_the_json_text) {
  std::string controls;
  // All 32 control characters, starting with the zero byte, so a text must be handled by its
  // length and not end at the first zero.
  for (int c = 0; c < 0x20; ++c) controls += static_cast<char>(c);
  // The last entry ends in a backslash, which must be escaped or it would swallow the closing
  // quote.
  const std::string texts[] = {
      "", "plain", "a \"quoted\" \\ path\\", controls, "tab\tnew\nline\r", "\xc3\xa9t\xc3\xa9 \xf0\x9f\x8e\xad", "end\\",
  };
  Document doc(1);
  auto m = doc.get_map("m");
  for (std::size_t i = 0; i < std::size(texts); ++i) ASSERT_TRUE(m.set("k" + std::to_string(i), texts[i]).ok());
  doc.commit();
  // A separate JSON parser reads the text back, so any valid way of escaping passes as long as the
  // original bytes return.
  const auto parsed = nlohmann::json::parse(doc.to_json_text());
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(parsed["m"]["k" + std::to_string(i)].get<std::string>(), texts[i]) << "text " << i;
  }
}

TEST(DocumentContract, long_lists_read_and_edit_by_index_like_a_plain_array) {
  Document doc(1), other(2);
  auto l = doc.get_list("l");
  // A plain vector gets the same edits as the list and serves as the expected content.
  std::vector<std::int64_t> model;
  std::uint64_t x = 7;
  auto next = [&](std::size_t n) {
    // Unsigned overflow wraps, as the generator needs, and the fixed start makes each run the
    // same. The result comes from the high bits because the low bits of such a generator repeat
    // quickly. n must not be 0.
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>((x >> 33) % n);
  };
  for (std::int64_t i = 0; i < 1500; ++i) {
    const std::size_t at = next(model.size() + 1);
    ASSERT_TRUE(l.insert(at, i).ok());
    model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), i);
    if (i % 3 == 0 && model.size() > 1) {
      const std::size_t del = next(model.size());
      // Removes one to four elements, cut to what is left after del: with 10 elements and del 8,
      // at most 2 go.
      const std::size_t count = std::min<std::size_t>(1 + next(4), model.size() - del);
      ASSERT_TRUE(l.erase(del, count).ok());
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(del), model.begin() + static_cast<std::ptrdiff_t>(del + count));
    }
    if (i % 97 == 0 && !model.empty()) {  // reads between edits, so lookups meet every kind of earlier change
      const std::size_t probe = next(model.size());
      ASSERT_EQ(std::get<Scalar>(*l.get(probe)), Scalar{model[probe]}) << "after " << i;
    }
    if (i % 50 == 0 && !model.empty()) {  // edits by another replica that saw everything, merged in
      doc.commit();
      // Brings other level with doc, so a position in the model means the same element in both
      // while other edits. Nothing is written to doc until the sync back, so no concurrent edits
      // can shift the positions.
      crdt_test::sync(doc, other);
      auto ol = other.get_list("l");
      const std::size_t del = next(model.size());
      ASSERT_TRUE(ol.erase(del, 1).ok());
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(del));
      for (std::int64_t k = 0; k < 3; ++k) {
        const std::size_t at = next(model.size() + 1);
        // The values are negative and unique, so a misplaced element is seen: i = 50 gives -501,
        // -502 and -503, apart from the non-negative values inserted above.
        ASSERT_TRUE(ol.insert(at, -1 - i * 10 - k).ok());
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), -1 - i * 10 - k);
      }
      other.commit();
      crdt_test::sync(other, doc);
    }
  }
  ASSERT_EQ(l.size(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(std::get<Scalar>(*l.get(i)), Scalar{model[i]}) << i;
  EXPECT_FALSE(l.get(model.size()).has_value());
}

TEST(DocumentContract, json_text_in_pieces_joins_to_the_whole_text) {
  Document doc(1);
  auto l = doc.get_list("l");
  for (int i = 0; i < 8000; ++i) {  // several pieces, with multi-byte characters across piece ends
    // Each element has 11 bytes of text plus one to four digits, so the 8000 together hold 118,890
    // bytes before quotes and commas.
    ASSERT_TRUE(l.push(std::string("caf\xc3\xa9 \xf0\x9f\x8e\xad ") + std::to_string(i)).ok());
  }
  doc.commit();
  std::string joined;
  std::size_t pieces = 0;
  doc.write_json_text([&](std::string_view piece) {
    ++pieces;
    joined += piece;
  });
  // Without this check, a writer that hands over the whole text in one piece would pass as well.
  EXPECT_GT(pieces, 1u);
  EXPECT_EQ(joined, doc.to_json_text());
}

// A report without the element containers (read by the test after this one).
std::vector<crdt::TouchedRoot> roots_and_elements(std::vector<crdt::TouchedRoot> touched) {
  for (auto& root : touched) {
    // Clears the two fields that touched_root does not fill in, so a comparison rests on name,
    // whole and elements. The argument is a copy, and the recorded report keeps its values.
    root.written_children.clear();
    root.children_known = false;
  }
  return touched;
}

// A report of one root with no element containers named (compared after
// roots_and_elements).
crdt::TouchedRoot touched_root(std::string name, bool whole, std::vector<std::size_t> elements = {}) {
  crdt::TouchedRoot root;
  root.name = std::move(name);
  root.whole = whole;
  root.elements = std::move(elements);
  return root;
}

// Every report of the changes `doc` tells its subscribers of, kept in `events`.
crdt::Subscription record_touched(Document& doc, std::vector<std::vector<crdt::TouchedRoot>>& events) {
  // The callback holds references, so doc and events must outlive the returned subscription, and
  // the caller has to keep that subscription for as long as it wants reports.
  return doc.subscribe([&doc, &events](const crdt::ChangeEvent&) {
    const auto touched = crdt::touched_by_change(doc);
    // Copies the entries while the callback runs, because the report no longer stands afterwards.
    events.emplace_back(touched.begin(), touched.end());
  });
}

// What a commit and its import report as written: a reader of a few roots
// skips changes that name none of them, and a reader that keeps a copy
// refreshes only the elements named, so a write anywhere below a root must
// name that root (and the element of a list root it lies in), and changes
// the importer already held name nothing.
TEST(DocumentContract, a_change_names_the_roots_and_list_elements_it_wrote_under) {
  using crdt::TouchedRoot;
  struct Case {
    const char* what;
    std::function<void(Document&)> edit;
    std::vector<TouchedRoot> touched;
  };
  auto cue = [](Document& d, std::size_t i) { return std::get<crdt::Map>(*d.get_list("cues").get(i)); };
  auto nested_map = [](Document& d) { return std::get<crdt::Map>(*d.get_map("users").get("ann")); };
  const TouchedRoot whole_root = touched_root("root", true), whole_users = touched_root("users", true),
                    whole_cues = touched_root("cues", true);
  const std::vector<Case> cases = {
      {"a root map's own entry", [](Document& d) { ASSERT_TRUE(d.get_map("root").set("name", "x").ok()); }, {whole_root}},
      {"a map two levels down", [&](Document& d) { ASSERT_TRUE(nested_map(d).set("mode", "edit").ok()); }, {whole_users}},
      {"a map inside a list element",
       [&](Document& d) { ASSERT_TRUE(cue(d, 1).set("notes", "go").ok()); },
       {touched_root("cues", false, {1})}},
      {"two elements, the later first, one twice",
       [&](Document& d) {
         // The writes go to elements 2, 0 and 2 again, and the report must give {0, 2}: ascending
         // and without repeats.
         ASSERT_TRUE(cue(d, 2).set("notes", "a").ok());
         ASSERT_TRUE(cue(d, 0).set("notes", "b").ok());
         ASSERT_TRUE(cue(d, 2).set("number", std::int64_t{4}).ok());
       },
       {touched_root("cues", false, {0, 2})}},
      {"a list deep inside an element",
       [&](Document& d) { ASSERT_TRUE(std::get<crdt::List>(*cue(d, 2).get("parts")).push("x").ok()); },
       {touched_root("cues", false, {2})}},
      {"an erase in a list", [](Document& d) { ASSERT_TRUE(d.get_list("cues").erase(0, 1).ok()); }, {whole_cues}},
      {"an element edited and another inserted",
       [&](Document& d) {
         ASSERT_TRUE(cue(d, 1).set("notes", "c").ok());
         // The insert changes the list itself and shifts its positions, so the root is reported as
         // whole and the edited element is no longer listed by position.
         ASSERT_TRUE(d.get_list("cues").insert_map(0).ok());
       },
       {whole_cues}},
      {"two roots in one change",
       [&](Document& d) {
         ASSERT_TRUE(d.get_map("root").set("name", "y").ok());
         ASSERT_TRUE(nested_map(d).set("mode", "perform").ok());
       },
       {whole_root, whole_users}},
      {"a root deleted", [](Document& d) { ASSERT_TRUE(d.delete_root("root", ContainerKind::Map).ok()); }, {whole_root}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document a(1), b(2);
    ASSERT_TRUE(a.get_map("root").set("name", "start").ok());
    ASSERT_TRUE(a.get_map("users").set_map("ann")->set("mode", "start").ok());
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(a.get_list("cues").insert_map(i)->set("notes", "start").ok());
    // Only the last element gets a "parts" list, which the case that writes deep inside an element
    // relies on.
    ASSERT_TRUE(cue(a, 2).set_list("parts").ok());
    a.commit();
    sync(a, b);
    const auto known = b.oplog_version();
    std::vector<std::vector<TouchedRoot>> events_a, events_b;
    // Subscribing after the first sync keeps the setup out of the recorded events, so exactly one
    // event per side is expected below.
    auto sa = record_touched(a, events_a);
    auto sb = record_touched(b, events_b);
    c.edit(a);
    a.commit();
    auto status = b.import(*a.export_updates(known));
    ASSERT_TRUE(status.ok());
    ASSERT_EQ(events_a.size(), 1u);
    ASSERT_EQ(events_b.size(), 1u);
    // The writer's commit and the reader's import must describe the same change alike, although
    // they reach the report by different ways.
    EXPECT_EQ(roots_and_elements(events_a[0]), c.touched);
    EXPECT_EQ(roots_and_elements(events_b[0]), c.touched);
    // Outside a change callback there is no report to read.
    EXPECT_TRUE(crdt::touched_by_change(b).empty());
    std::vector<std::string> names;
    for (const auto& root : c.touched) names.push_back(root.name);
    EXPECT_EQ(status->touched_roots, names);
    // Exported from the same old version, so b gets changes it already holds; the import succeeds
    // and names no root.
    auto again = b.import(*a.export_updates(known));
    ASSERT_TRUE(again.ok());
    EXPECT_TRUE(again->touched_roots.empty());
  }
}

// The positions a change names are those of the visible elements now, in
// lists long enough to be counted by parts, past deleted and moved
// elements, whether a few elements were written into or many.
TEST(DocumentContract, a_change_names_the_visible_positions_of_the_elements_it_wrote_into) {
  struct Case {
    const char* what;
    std::size_t length;
    std::size_t erased;
    std::vector<std::size_t> written;  // visible positions, any order
  };
  std::vector<std::size_t> many;
  // Forty positions, 3, 10, 17 and so on up to 276.
  for (std::size_t p = 3; p < 3 + 40 * 7; p += 7) many.push_back(p);
  // The positions count what is left after the erasures: 1000 - 40 leaves 960 elements, so 959 is
  // the last one, and 300 - 40 leaves 260, so 250 still fits. The moves do not change the count.
  // The positions 63, 64, 65 and 128 lie around multiples of 64 and are given out of order.
  const std::vector<Case> cases = {
      {"a short list", 6, 1, {3, 0}},
      {"one element of a long list", 1000, 40, {517}},
      {"the first and the last", 1000, 40, {0, 959}},
      {"a few across the parts", 300, 40, {250, 65, 64, 63, 128}},
      {"many at once", 1000, 40, many},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document a(1), b(2);
    auto list = a.get_list("cues");
    for (std::size_t i = 0; i < c.length; ++i) ASSERT_TRUE(list.insert_map(i)->set("n", std::int64_t(i)).ok());
    a.commit();
    // Tombstones before most elements, and elements that moved.
    for (std::size_t i = 0; i < c.erased; ++i) ASSERT_TRUE(list.erase((i * 13) % list.size(), 1).ok());
    ASSERT_TRUE(list.move(list.size() - 1, 0).ok());
    // With five elements A B C D E, the first move gives E A B C D and this one E B C D A, so an
    // old element from each end has changed sides.
    ASSERT_TRUE(list.move(1, list.size() - 1).ok());
    a.commit();
    sync(a, b);
    const auto known = b.oplog_version();
    std::vector<std::vector<crdt::TouchedRoot>> told_a, told_b;
    auto sa = record_touched(a, told_a);
    auto sb = record_touched(b, told_b);
    for (const std::size_t p : c.written) ASSERT_TRUE(std::get<crdt::Map>(*list.get(p)).set("notes", "go").ok());
    a.commit();
    ASSERT_TRUE(b.import(*a.export_updates(known)).ok());
    std::vector<std::size_t> expected = c.written;
    // The report lists positions in ascending order, whatever order the writes came in.
    std::sort(expected.begin(), expected.end());
    const std::vector<crdt::TouchedRoot> wanted = {touched_root("cues", false, expected)};
    ASSERT_EQ(told_a.size(), 1u);
    ASSERT_EQ(told_b.size(), 1u);
    EXPECT_EQ(roots_and_elements(told_a[0]), wanted);
    EXPECT_EQ(roots_and_elements(told_b[0]), wanted);
  }
}

TEST(DocumentContract, a_snapshot_into_an_empty_document_names_every_root_and_a_few_roots_read_alone) {
  Document a(1), b(2);
  ASSERT_TRUE(a.get_map("root").set("name", "x").ok());
  ASSERT_TRUE(a.get_list("cues").push(std::int64_t{1}).ok());
  ASSERT_TRUE(a.get_map("users").set_map("ann")->set("mode", "edit").ok());
  a.commit();
  auto status = b.import(*a.export_snapshot());
  ASSERT_TRUE(status.ok());
  // The names come sorted, not in the order root, cues, users in which they were written.
  EXPECT_EQ(status->touched_roots, (std::vector<std::string>{"cues", "root", "users"}));
  const std::vector<std::string> wanted = {"users", "root", "absent"};
  // The document's order, not the order asked for; unknown names left out.
  EXPECT_EQ(b.to_json_text(wanted), R"({"root":{"name":"x"},"users":{"ann":{"mode":"edit"}}})");
  EXPECT_EQ(b.to_json_text(std::vector<std::string>{}), "{}");
  std::string pieces;
  crdt::write_json_text(b, wanted, [&](std::string_view piece) { pieces += piece; });
  EXPECT_EQ(pieces, b.to_json_text(wanted));
}

// A listener that writes while it is told of a change: every listener of
// each change reads that change's own report.
TEST(DocumentContract, a_change_made_inside_a_change_event_keeps_each_report_its_own) {
  Document a(1), b(2);
  ASSERT_TRUE(a.get_map("settings").set("scale", std::int64_t{2}).ok());
  a.commit();
  std::vector<std::string> heard;
  auto first = b.subscribe([&](const crdt::ChangeEvent& e) {
    heard.push_back(crdt::touched_by_change(b)[0].name);
    // Only the import triggers a write. The commit below raises a local event that reaches this
    // same listener again, and without the check it would go on without end.
    if (e.source == crdt::EventSource::Import) {
      ASSERT_TRUE(b.get_map("root").set("seen", true).ok());
      b.commit();
    }
  });
  auto second = b.subscribe([&](const crdt::ChangeEvent&) { heard.push_back(crdt::touched_by_change(b)[0].name); });
  ASSERT_TRUE(b.import(*a.export_snapshot()).ok());
  // The first listener hears "settings", then its own commit tells both listeners of "root" before
  // the import's event reaches the second one. That one must still read "settings", so the outer
  // report has to be back in place after the inner commit.
  EXPECT_EQ(heard, (std::vector<std::string>{"settings", "root", "root", "settings"}));
  EXPECT_TRUE(crdt::touched_by_change(b).empty());
}

TEST(DocumentContract, a_few_elements_of_a_list_root_read_alone) {
  Document doc(1);
  auto cues = doc.get_list("cues");
  ASSERT_TRUE(cues.push(std::int64_t{7}).ok());
  ASSERT_TRUE(cues.insert_map(1)->set("notes", "go").ok());
  ASSERT_TRUE(cues.push("last").ok());
  ASSERT_TRUE(cues.erase(0, 1).ok());
  doc.commit();
  // The erase leaves the map at 0 and "last" at 1, so the request gives "last", the map, nothing
  // for 9, and the map again for the repeated 0.
  const std::vector<std::size_t> asked = {1, 0, 9, 0};
  // Positions count visible elements only; past the end is left out; the order asked is kept.
  EXPECT_EQ(crdt::elements_json_text(doc, "cues", asked), R"(["last",{"notes":"go"},{"notes":"go"}])");
  EXPECT_EQ(crdt::elements_json_text(doc, "absent", asked), "[]");
  ASSERT_TRUE(doc.delete_root("cues", ContainerKind::List).ok());
  // A deleted root reads like one that never existed: an empty array, not an error.
  EXPECT_EQ(crdt::elements_json_text(doc, "cues", asked), "[]");
}

// A reader that keeps a copy of each element of a list root by its
// container matches the elements by container after any change and re-reads
// only those written into: the report names them even when the list's own
// elements changed, and says when it cannot.
TEST(DocumentContract, a_change_names_the_element_containers_of_a_list_root_it_wrote_into) {
  auto cue = [](Document& d, std::size_t i) { return std::get<crdt::Map>(*d.get_list("cues").get(i)); };
  struct Case {
    const char* what;
    std::function<void(Document&)> edit;
    std::vector<std::size_t> written;  // positions after the change; none known when empty and `known` is false
    bool whole;
    bool known;
  };
  const std::vector<Case> cases = {
      {"one element edited", [&](Document& d) { ASSERT_TRUE(cue(d, 1).set("notes", "a").ok()); }, {1}, false, true},
      {"an element inserted and written, another edited",
       [&](Document& d) {
         ASSERT_TRUE(d.get_list("cues").insert_map(0)->set("notes", "new").ok());
         // After the insert at 0, position 2 is the element that was at 1 before. The root is
         // whole because the list changed, yet both written containers are still named.
         ASSERT_TRUE(cue(d, 2).set("notes", "b").ok());
       },
       {0, 2}, true, true},
      {"an element moved", [](Document& d) { ASSERT_TRUE(d.get_list("cues").move(0, 2).ok()); }, {}, true, true},
      {"an element moved, then written",
       [&](Document& d) {
         ASSERT_TRUE(d.get_list("cues").move(2, 0).ok());
         // Position 0 now holds the element that came from position 2. The move alone, as in the
         // case before, names no container; the write into it does.
         ASSERT_TRUE(cue(d, 0).set("notes", "c").ok());
       },
       {0}, true, true},
      {"more elements written than are tracked",
       [](Document& d) {
         // So many containers are written that the report gives up naming them: children_known is
         // false, and a reader has to take the whole root again.
         for (std::size_t i = 0; i < 600; ++i) ASSERT_TRUE(d.get_list("cues").insert_map(i)->set("n", std::int64_t{1}).ok());
       },
       {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Document a(1), b(2);
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(a.get_list("cues").insert_map(i)->set("notes", "start").ok());
    a.commit();
    sync(a, b);
    const auto known = b.oplog_version();
    std::vector<crdt::TouchedRoot> heard;
    auto listening = b.subscribe([&](const crdt::ChangeEvent&) { heard.push_back(crdt::touched_by_change(b)[0]); });
    c.edit(a);
    a.commit();
    ASSERT_TRUE(b.import(*a.export_updates(known)).ok());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].whole, c.whole);
    EXPECT_EQ(heard[0].children_known, c.known);
    // The slots come from b, whose report is checked, and are read after the import because the
    // positions in the case refer to the list after the change.
    const auto slots = crdt::element_slots(b, "cues");
    std::vector<std::uint32_t> expected;
    for (std::size_t at : c.written) expected.push_back(slots[at]);
    // Slot numbers need not follow the order of the list, and the report gives them ascending.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(heard[0].written_children, expected);
  }
  Document map_root(1), snapshot(2);
  ASSERT_TRUE(map_root.get_map("users").set_map("ann")->set("mode", "edit").ok());
  ASSERT_TRUE(map_root.get_list("cues").insert_map(0)->set("notes", "x").ok());
  std::vector<crdt::TouchedRoot> taken;
  auto listening = snapshot.subscribe([&](const crdt::ChangeEvent&) {
    const auto touched = crdt::touched_by_change(snapshot);
    taken.assign(touched.begin(), touched.end());
  });
  ASSERT_TRUE(snapshot.import(*map_root.export_snapshot()).ok());
  ASSERT_EQ(taken.size(), 2u);
  // After a snapshot into an empty document, a reader cannot rely on named containers and has to
  // read each root whole.
  for (const auto& root : taken) EXPECT_FALSE(root.children_known) << root.name << ": taken whole from a snapshot";
}

TEST(DocumentContract, element_slots_name_each_visible_elements_container_in_order) {
  Document doc(1);
  auto cues = doc.get_list("cues");
  auto first = cues.insert_map(0);
  ASSERT_TRUE(cues.push(std::int64_t{7}).ok());
  auto third = cues.insert_list(2);
  ASSERT_TRUE(cues.insert_map(0).ok());
  ASSERT_TRUE(cues.erase(0, 1).ok());
  doc.commit();
  // The steps give [first], [first,7], [first,7,third], then a map in front that is erased again.
  // The number keeps an entry of its own, so an index here matches the visible position, and the
  // handles still name their containers after the shifts.
  EXPECT_EQ(crdt::element_slots(doc, "cues"),
            (std::vector<std::uint32_t>{first->slot(), crdt::kNotAContainer, third->slot()}));
  EXPECT_TRUE(crdt::element_slots(doc, "absent").empty());
}

// A moved element is the same container at its new place: what a peer
// wrote into it meanwhile is kept, on both sides.
TEST(DocumentContract, a_moved_element_keeps_what_a_peer_wrote_into_it_meanwhile) {
  Document a(1), b(2);
  auto cues = a.get_list("cues");
  for (std::int64_t n = 0; n < 4; ++n) ASSERT_TRUE(cues.insert_map(static_cast<std::size_t>(n))->set("n", n).ok());
  ASSERT_TRUE(a.get_list("numbers").push(std::int64_t{1}).ok());
  ASSERT_TRUE(a.get_list("numbers").push(std::int64_t{2}).ok());
  a.commit();
  sync(a, b);
  // The second argument is the position the element ends up at: moving 0 to 3 turns n = 0,1,2,3
  // into 1,2,3,0.
  ASSERT_TRUE(a.get_list("cues").move(0, 3).ok());
  ASSERT_TRUE(a.get_list("numbers").move(1, 0).ok());
  a.commit();
  // b has not seen the move yet, so its position 0 is still the element with n = 0, the one a has
  // just moved.
  ASSERT_TRUE(std::get<crdt::Map>(*b.get_list("cues").get(0)).set("notes", "from b").ok());
  b.commit();
  sync(a, b);
  EXPECT_EQ(json(a), json(b));
  EXPECT_EQ(json(a), R"({"cues":[{"n":1},{"n":2},{"n":3},{"n":0,"notes":"from b"}],"numbers":[2,1]})");
  // The list has four elements, so 4 is one past the last that can be moved, and the move is
  // refused with an error.
  const auto refused = a.get_list("cues").move(4, 0);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, crdt::Errc::IndexOutOfRange);
}
