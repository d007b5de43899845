// Snapshots: reading the retired format 1, setting up a document from a
// snapshot's state section (the same document that replaying its history
// gives, and one that keeps merging, exporting and undoing), export that
// reuses encoded history, and state sections that lie about the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "crdt/crdt.hpp"
#include "test_support.hpp"

using crdt::Bytes;
using crdt::Document;
using crdt::Errc;
using crdt::Scalar;
using crdt_test::json;
using crdt_test::with_fixed_checksum;

namespace {

Bytes read_fixture(const std::string& name) {
  std::ifstream f(std::string(ORVELLE_SOURCE_DIR) + "/tests/native/crdt/fixtures/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string read_text_fixture(const std::string& name) {
  Bytes b = read_fixture(name);
  return std::string(b.begin(), b.end());
}

// A document whose history only the full list of ops explains: concurrent
// inserts at one place, deletions, nested containers in lists, a deleted
// and revived root, overwritten map values.
Document edited_by_three(std::uint64_t seed) {
  Document a(0xA000 + seed), b(0xB000 + seed), c(0xC000 + seed);
  Document* docs[] = {&a, &b, &c};
  for (int round = 0; round < 6; ++round) {
    for (int who = 0; who < 3; ++who) {
      Document& d = *docs[who];
      auto cues = d.get_list("cues");
      for (int k = 0; k < 4; ++k) {
        const std::size_t at = (seed * 7 + static_cast<std::size_t>(round * 5 + who * 3 + k)) % (cues.size() + 1);
        if (k == 3 && cues.size() > 2) {
          (void)cues.erase(at % cues.size(), 1);
        } else if (k == 2) {
          auto cue = *cues.insert_map(at);
          (void)cue.set("n", std::int64_t{round * 10 + who});
          (void)(*cue.set_list("tags")).push(std::string("t") + std::to_string(k));
        } else {
          (void)cues.insert(at, std::string("r") + std::to_string(round) + "w" + std::to_string(who));
        }
      }
      (void)d.get_map("settings").set("owner", std::string("peer ") + std::to_string(who));
      if (round == 2 && who == 1) (void)d.delete_root("settings", crdt::ContainerKind::Map);
      d.commit();
    }
    crdt_test::sync(a, b);
    crdt_test::sync(b, c);
    crdt_test::sync(a, b);
  }
  return a;
}

}  // namespace

TEST(SnapshotFormat, format_1_snapshots_and_updates_still_import) {
  const Bytes snapshot = read_fixture("format1_snapshot.bin");
  const Bytes update = read_fixture("format1_update.bin");
  ASSERT_EQ(snapshot.at(4), 1) << "the fixture is a format 1 blob";
  Document doc(9);
  auto status = doc.import(snapshot);
  ASSERT_TRUE(status.ok()) << status.error().message();
  EXPECT_EQ(doc.to_json_text(), read_text_fixture("format1_snapshot.json"));

  // Its changes export as format 2 with the same change block: only the
  // version byte and the checksum differ from what format 1 wrote.
  crdt::VersionVector half;
  half.set(0x1111, 1);
  Bytes again = *doc.export_updates(half);
  ASSERT_EQ(again.size(), update.size());
  EXPECT_EQ(again[4], 2);
  EXPECT_TRUE(std::equal(again.begin() + 10, again.end(), update.begin() + 10));

  Document from_update(10);
  ASSERT_TRUE(from_update.import(update).ok());
  Document from_new_snapshot(11);
  ASSERT_TRUE(from_new_snapshot.import(*doc.export_snapshot()).ok());
  EXPECT_EQ(json(from_new_snapshot), json(doc));
}

TEST(SnapshotFormat, a_restored_document_equals_one_that_replayed_the_history) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    Document original = edited_by_three(seed);
    const Bytes snapshot = *original.export_snapshot();

    Document restored(1);  // empty: takes the state section
    auto status = restored.import(snapshot);
    ASSERT_TRUE(status.ok()) << status.error().message();
    EXPECT_EQ(status->applied_changes, 18u) << "one change per peer and round";

    Document replayed(2);  // not empty: replays every change
    ASSERT_TRUE(replayed.get_map("local").set("x", std::int64_t{1}).ok());
    replayed.commit();
    ASSERT_TRUE(replayed.import(snapshot).ok());
    ASSERT_TRUE(replayed.delete_root("local", crdt::ContainerKind::Map).ok());
    replayed.commit();

    EXPECT_EQ(json(restored), json(original)) << "seed " << seed;
    EXPECT_EQ(json(replayed), json(original)) << "seed " << seed;
    EXPECT_EQ(restored.oplog_version(), original.oplog_version());
    EXPECT_EQ(restored.roots().size(), original.roots().size());
    EXPECT_EQ(restored.get_list("cues").size(), original.get_list("cues").size());
  }
}

TEST(SnapshotFormat, a_restored_document_keeps_merging_exporting_and_undoing) {
  Document original = edited_by_three(4);
  Document restored(original.peer_id());
  ASSERT_TRUE(restored.import(*original.export_snapshot()).ok());

  // Concurrent edits from elsewhere reach both the same way.
  Document other(0xD00D);
  ASSERT_TRUE(other.import(*original.export_snapshot()).ok());
  auto cues = other.get_list("cues");
  ASSERT_TRUE(cues.insert(3, std::string("from other")).ok());
  ASSERT_TRUE(cues.erase(5, 2).ok());
  ASSERT_TRUE((*cues.insert_map(0)).set("k", 1.5).ok());
  other.commit();
  ASSERT_TRUE(original.import(*other.export_updates(original.oplog_version())).ok());
  ASSERT_TRUE(restored.import(*other.export_updates(restored.oplog_version())).ok());
  EXPECT_EQ(json(restored), json(original));

  // The same local edits on both (same peer) give the same bytes: the
  // restored history, its blocks and its tail continue as the writer's.
  for (crdt::Document* d : {&original, &restored}) {
    ASSERT_TRUE(d->get_list("cues").push(std::string("tail")).ok());
    ASSERT_TRUE(d->get_map("settings").set("owner", std::string("again")).ok());
    d->commit();
  }
  EXPECT_EQ(*restored.export_snapshot(), *original.export_snapshot());
  EXPECT_EQ(*restored.export_updates({}), *original.export_updates({}));

  // Undo finds the overwritten value in the restored history.
  crdt::UndoManager undo(restored, crdt::UndoOptions{});
  ASSERT_TRUE(restored.get_map("settings").set("owner", std::string("changed")).ok());
  restored.commit();
  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(std::get<Scalar>(*restored.get_map("settings").get("owner")), Scalar{std::string("again")});
}

TEST(SnapshotFormat, exports_that_reuse_encoded_history_match_an_encoding_from_scratch) {
  Document doc(0x5151);
  auto list = doc.get_list("l");
  auto map = doc.get_map("m");
  // Rounds 0 to 11 grow the history; round 12 adds one change of several
  // megabytes, which the encoder writes in parts.
  for (int round = 0; round < 13; ++round) {
    if (round == 12) {
      for (int i = 0; i < 3000; ++i) {
        (void)list.push(std::string(1000, static_cast<char>('a' + i % 26)) + std::to_string(i));
        (void)map.set("big" + std::to_string(i), std::int64_t{i});
      }
    }
    // About 1,500 ops a round: several history blocks close along the way.
    for (int i = 0; i < 500; ++i) {
      (void)list.insert(static_cast<std::size_t>(i * 7 + round) % (list.size() + 1), std::int64_t{i});
      (void)map.set("k" + std::to_string(i % 40), std::string("v") + std::to_string(round));
      if (i % 3 == 0) (void)list.erase(static_cast<std::size_t>(i) % list.size(), 1);
      if (i % 50 == 0) doc.commit();
    }
    doc.commit();
    const Bytes cached = *doc.export_snapshot();
    EXPECT_EQ(*doc.export_snapshot(), cached) << "nothing changed in between";

    // The same history, received as one update, is encoded afresh.
    Document fresh(1);
    ASSERT_TRUE(fresh.import(*doc.export_updates({})).ok());
    ASSERT_EQ(*fresh.export_snapshot(), cached) << "round " << round;
    Document restored(2);
    ASSERT_TRUE(restored.import(cached).ok());
    EXPECT_EQ(json(restored), json(doc)) << "round " << round;
  }
}

TEST(SnapshotFormat, many_containers_and_maps_of_every_size_read_back_through_snapshots_and_updates) {
  // More containers than an encoder numbers through its small table, and
  // maps of 0 to 40 keys grown a key at a time in turns, so that the room
  // for their entries is handed out, outgrown and handed on in every size.
  Document doc(0x4242);
  auto cues = doc.get_list("cues");
  std::vector<crdt::Map> maps;
  for (std::size_t i = 0; i < 5000; ++i) maps.push_back(*cues.insert_map(i));
  auto keys_of = [](std::size_t i) { return static_cast<int>(i % 41); };
  for (int key = 0; key < 40; ++key) {
    for (std::size_t i = 0; i < maps.size(); ++i) {
      if (key >= keys_of(i)) continue;
      ASSERT_TRUE(maps[i].set("k" + std::to_string(key), std::int64_t(i * 100 + key)).ok());
    }
  }
  ASSERT_TRUE(maps[7].set("k3", std::string("overwritten")).ok());
  doc.commit();
  for (std::size_t i = 0; i < maps.size(); ++i) {
    ASSERT_EQ(maps[i].size(), static_cast<std::size_t>(keys_of(i))) << i;
    for (int key = 0; key < keys_of(i); ++key) {
      const Scalar expected =
          i == 7 && key == 3 ? Scalar{std::string("overwritten")} : Scalar{std::int64_t(i * 100 + key)};
      ASSERT_EQ(std::get<Scalar>(*maps[i].get("k" + std::to_string(key))), expected) << i << " k" << key;
    }
  }

  const Bytes snapshot = *doc.export_snapshot();
  Document restored(1);
  ASSERT_TRUE(restored.import(snapshot).ok());
  EXPECT_EQ(json(restored), json(doc));
  Document replayed(2);
  ASSERT_TRUE(replayed.import(*doc.export_updates({})).ok());
  EXPECT_EQ(json(replayed), json(doc));
  EXPECT_EQ(*replayed.export_snapshot(), snapshot);
}

namespace {

// The test document of the hostile cases: root lists "l" (elements 0, 1, 2)
// and "m" (elements 3, 4), all by peer 7.
Bytes two_list_snapshot() {
  Document doc(7);
  for (const char* s : {"a", "b", "c"}) (void)doc.get_list("l").push(std::string(s));
  for (const char* s : {"x", "y"}) (void)doc.get_list("m").push(std::string(s));
  doc.commit();
  return *doc.export_snapshot();
}

std::size_t state_section_offset(const Bytes& snap) {
  std::size_t p = 10;
  auto uleb = [&] {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t b = snap.at(p++);
      v |= std::uint64_t(b & 0x7f) << shift;
      if (!(b & 0x80)) return v;
    }
  };
  const std::uint64_t blocks = uleb();
  uleb();  // changes
  uleb();  // ops
  for (std::uint64_t i = 0; i < blocks; ++i) p += uleb();
  return p;
}

struct Run {
  std::uint8_t peer_index, counter, len;
};
struct Layout {
  std::uint8_t tag;  // 3: root list, 2: root map
  std::uint8_t name_index;
  std::vector<Run> runs;
};

// A state section with peer 7 and texts "l", "m" (and "zz" when a layout names it).
Bytes snapshot_with_layouts(const std::vector<Layout>& layouts) {
  Bytes snap = two_list_snapshot();
  snap.resize(state_section_offset(snap));
  const bool zz = std::any_of(layouts.begin(), layouts.end(), [](const Layout& l) { return l.name_index == 2; });
  const Bytes tables = {1, 7, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(zz ? 3 : 2), 1, 'l', 1, 'm'};
  snap.insert(snap.end(), tables.begin(), tables.end());
  if (zz) snap.insert(snap.end(), {2, 'z', 'z'});
  snap.push_back(static_cast<std::uint8_t>(layouts.size()));
  for (const Layout& l : layouts) {
    snap.insert(snap.end(), {l.tag, l.name_index, static_cast<std::uint8_t>(l.runs.size())});
    for (const Run& r : l.runs) snap.insert(snap.end(), {r.peer_index, r.counter, r.len});
  }
  return with_fixed_checksum(snap);
}

}  // namespace

TEST(SnapshotFormat, state_sections_that_contradict_the_history_are_refused_by_every_document) {
  const Layout l_ok{3, 0, {{0, 0, 3}}};
  const Layout m_ok{3, 1, {{0, 3, 2}}};
  // The writer's own section reads back as written (the helper is faithful).
  const Bytes truthful = snapshot_with_layouts({l_ok, m_ok});
  ASSERT_EQ(truthful, two_list_snapshot());

  struct Case {
    const char* name;
    std::vector<Layout> layouts;
    Errc code;
  };
  const Case cases[] = {
      {"an element of another list", {{3, 0, {{0, 0, 2}, {0, 3, 1}}}, {3, 1, {{0, 2, 1}, {0, 4, 1}}}},
       Errc::InconsistentHistory},
      {"an element twice", {{3, 0, {{0, 0, 2}, {0, 0, 1}}}, m_ok}, Errc::InconsistentHistory},
      {"too few elements", {{3, 0, {{0, 0, 2}}}, m_ok}, Errc::InconsistentHistory},
      {"an element the history lacks", {{3, 0, {{0, 0, 3}}}, {3, 1, {{0, 3, 1}, {0, 9, 1}}}},
       Errc::InconsistentHistory},
      {"a list without its layout", {l_ok}, Errc::InconsistentHistory},
      {"a list laid out twice", {l_ok, m_ok, l_ok}, Errc::InconsistentHistory},
      {"a list the history never wrote", {l_ok, m_ok, {3, 2, {{0, 0, 1}}}}, Errc::InconsistentHistory},
      {"a layout of a map", {l_ok, {2, 1, {{0, 3, 2}}}}, Errc::Malformed},
      {"a layout without elements", {l_ok, {3, 1, {}}}, Errc::Malformed},
      {"a run of length 0", {l_ok, {3, 1, {{0, 3, 0}, {0, 3, 2}}}}, Errc::Malformed},
  };
  for (const Case& c : cases) {
    const Bytes bytes = snapshot_with_layouts(c.layouts);
    Document empty(1);
    Document busy(2);
    ASSERT_TRUE(busy.get_map("mine").set("k", std::int64_t{1}).ok());
    busy.commit();
    const std::string busy_before = json(busy);
    for (Document* doc : {&empty, &busy}) {
      auto r = doc->import(bytes);
      ASSERT_FALSE(r.ok()) << c.name;
      EXPECT_EQ(r.error().code, c.code) << c.name << ": " << r.error().message();
      EXPECT_EQ(doc->pending_count(), 0u) << c.name;
    }
    EXPECT_EQ(json(empty), "{}") << c.name;
    EXPECT_EQ(json(busy), busy_before) << c.name;
    // Refused bytes leave nothing behind: the documents still take the truth.
    ASSERT_TRUE(empty.import(truthful).ok()) << c.name;
    EXPECT_EQ(json(empty), R"({"l":["a","b","c"],"m":["x","y"]})") << c.name;
  }
}

TEST(SnapshotFormat, announced_change_and_op_counts_must_match_the_history_and_fit_the_bytes) {
  const Bytes snap = two_list_snapshot();  // one block: 1 change, 5 ops
  ASSERT_EQ(snap[10], 1);
  ASSERT_EQ(snap[11], 1);
  ASSERT_EQ(snap[12], 5);
  auto with_counts = [&](Bytes counts) {
    Bytes b(snap.begin(), snap.begin() + 11);
    b.insert(b.end(), counts.begin(), counts.end());
    b.insert(b.end(), snap.begin() + 13, snap.end());
    return with_fixed_checksum(b);
  };
  struct Case {
    const char* name;
    Bytes counts;
    Errc code;
  };
  const Case cases[] = {
      {"one op too many", {1, 6}, Errc::Malformed},
      {"one op too few", {1, 4}, Errc::Malformed},
      {"a change too many", {2, 5}, Errc::Malformed},
      {"more ops than bytes could hold", {1, 0x80, 0x80, 0x80, 0x80, 0x10}, Errc::LimitExceeded},
      {"more changes than bytes could hold", {0xff, 0xff, 0xff, 0x7f, 5}, Errc::LimitExceeded},
  };
  for (const Case& c : cases) {
    Document doc(1);
    auto r = doc.import(with_counts(c.counts));
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().code, c.code) << c.name << ": " << r.error().message();
    EXPECT_EQ(json(doc), "{}") << c.name;
  }
  Document doc(1);
  ASSERT_TRUE(doc.import(with_counts({1, 5})).ok());
}

namespace {

// The checksum a snapshot or update carries is the CRC-32 of its body, as a
// plain bitwise reckoning gives it, whatever the body's length (the fast
// reckoning works eight bytes at a time and finishes byte by byte).
TEST(SnapshotFormat, ChecksumMatchesABitwiseCrcForBodiesOfEveryLengthModEight) {
  for (std::size_t length : {0, 1, 3, 7, 8, 9, 15, 16, 17, 1 << 20}) {
    Document doc(7);
    ASSERT_TRUE(doc.get_list("l").push(std::string(length, 'n')).ok());
    doc.commit();
    const Bytes snapshot = *doc.export_snapshot();
    const Bytes update = *doc.export_updates(crdt::VersionVector{});
    EXPECT_EQ(snapshot, with_fixed_checksum(snapshot)) << length;
    EXPECT_EQ(update, with_fixed_checksum(update)) << length;
    Document copy(8);
    EXPECT_TRUE(copy.import(update).ok()) << length;
  }
}

}  // namespace
