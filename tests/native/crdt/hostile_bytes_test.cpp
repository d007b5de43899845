// Bytes from outside never crash, never allocate without bound, and never
// change the document when they fail.
#include <gtest/gtest.h>

#include "crdt/crdt.hpp"
#include "test_support.hpp"

using crdt::Document;
using crdt::Errc;
using Bytes = std::vector<std::uint8_t>;
using crdt_test::with_fixed_checksum;

namespace {

Bytes sample_snapshot() {
  Document doc(7);
  auto cues = doc.get_list("cues");
  auto cue = *cues.insert_map(0);
  (void)cue.set("id", std::string("c1"));
  (void)cue.set("x", 1.5);
  (void)(*cue.set_list("tags")).push(std::string("t"));
  (void)doc.get_map("root").set("n", std::int64_t{3});
  doc.commit();
  (void)cues.erase(0, 1);
  (void)doc.delete_root("root", crdt::ContainerKind::Map);
  doc.commit();
  return *doc.export_snapshot();
}

void expect_rejected_without_change(const Bytes& bytes, const char* name) {
  Document doc(2);
  (void)doc.get_map("mine").set("k", std::int64_t{1});
  doc.commit();
  const std::string before = crdt_test::json(doc);
  auto r = doc.import(bytes);
  EXPECT_FALSE(r.ok()) << name;
  EXPECT_EQ(crdt_test::json(doc), before) << name;
  EXPECT_EQ(doc.pending_count(), 0u) << name;
}

}  // namespace

TEST(HostileBytes, every_truncation_of_a_snapshot_fails_cleanly) {
  const Bytes snap = sample_snapshot();
  for (std::size_t n = 0; n < snap.size(); ++n) {
    Bytes cut(snap.begin(), snap.begin() + static_cast<std::ptrdiff_t>(n));
    expect_rejected_without_change(cut, "truncated");
    if (n >= 10) expect_rejected_without_change(with_fixed_checksum(cut), "truncated, checksum fixed");
  }
}

TEST(HostileBytes, every_single_byte_change_fails_or_imports_consistently) {
  const Bytes snap = sample_snapshot();
  for (std::size_t i = 10; i < snap.size(); ++i) {
    for (std::uint8_t flip : {0x01, 0x80, 0xff}) {
      Bytes b = snap;
      b[i] ^= flip;
      b = with_fixed_checksum(b);
      Document doc(2);
      auto r = doc.import(b);
      if (r.ok()) {
        // Whatever was accepted must export and read back the same.
        Document again(3);
        ASSERT_TRUE(again.import(*doc.export_snapshot()).ok()) << "byte " << i;
        EXPECT_EQ(crdt_test::json(again), crdt_test::json(doc)) << "byte " << i;
      }
    }
  }
}

TEST(HostileBytes, header_problems_have_their_own_errors) {
  const Bytes snap = sample_snapshot();
  struct Case {
    const char* name;
    Bytes bytes;
    Errc code;
  };
  Bytes newer = snap;
  newer[4] = 3;  // one past the version this library writes
  Bytes bad_mode = snap;
  bad_mode[5] = 9;
  Bytes damaged = snap;
  damaged[20] ^= 0x10;
  const Case cases[] = {
      {"empty", {}, Errc::NotABlob},
      {"garbage", {'h', 'e', 'l', 'l', 'o', '!', '!', '!', '!', '!', '!'}, Errc::NotABlob},
      {"header only", {'O', 'R', 'V', 'C', 1}, Errc::Truncated},
      {"newer format", newer, Errc::UnsupportedVersion},
      {"unknown mode", bad_mode, Errc::Malformed},
      {"damaged body", damaged, Errc::ChecksumMismatch},
  };
  for (const auto& c : cases) {
    Document doc(1);
    auto r = doc.import(c.bytes);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().code, c.code) << c.name << ": " << r.error().message();
  }
}

TEST(HostileBytes, counts_larger_than_the_bytes_that_follow_fail_before_allocating) {
  // Header, then a peer count of 2^62 and nothing else.
  Bytes b = {'O', 'R', 'V', 'C', 1, 2, 0, 0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40};
  Document doc(1);
  auto r = doc.import(with_fixed_checksum(b));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, Errc::LimitExceeded);
}

TEST(HostileBytes, operations_on_containers_that_never_existed_are_refused) {
  // A child map that the update names but no change created: hand-built
  // with one peer, no keys, the container "child of (peer 0, counter 99)",
  // and one change writing a root-create op into it.
  Bytes body = {1, 5, 0, 0, 0, 0, 0, 0, 0,  // one peer: id 5
                1, 1, 'k',                  // one key: "k"
                1, 0, 0, 99,                // container: child map created by (peer 0, counter 99)
                1,                          // one change
                0, 0, 1, 0,                 // peer 0, counter 0, lamport 1, no deps
                1, 1, 0, 0};                // one op: erase key "k" in container 0
  Bytes b = {'O', 'R', 'V', 'C', 1, 2, 0, 0, 0, 0};
  b.insert(b.end(), body.begin(), body.end());
  expect_rejected_without_change(with_fixed_checksum(b), "unknown container");
  Document doc(1);
  auto r = doc.import(with_fixed_checksum(b));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, Errc::InconsistentHistory) << r.error().message();
}

TEST(HostileBytes, nesting_beyond_the_depth_limit_is_refused) {
  Document doc(1);
  auto m = doc.get_map("root");
  for (std::size_t i = 1; i < crdt::kMaxNestingDepth; ++i) m = *m.set_map("c");
  auto r = m.set_map("c");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, Errc::LimitExceeded);
  doc.commit();
  Document other(2);
  EXPECT_TRUE(other.import(*doc.export_snapshot()).ok());
}
