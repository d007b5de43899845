/*
 * Pins down the byte encoding, comparison and merging of version vectors, mostly through tables of
 * cases. Encoded bytes are checked in both directions, and malformed input must give a specific
 * error code. A counter is an exclusive end: it says how many operations of a peer are covered, so
 * zero means the same as having no entry.
 */
#include "crdt/version_vector.hpp"

#include <gtest/gtest.h>

using crdt::VersionOrder;
using crdt::VersionVector;
using Bytes = std::vector<std::uint8_t>;

namespace {
VersionVector vv(std::initializer_list<std::pair<crdt::PeerId, crdt::Counter>> entries) {
  VersionVector v;
  for (auto [p, c] : entries) v.set(p, c);
  return v;
}
}  // namespace

// Zigzag doubles a non-negative counter: 5 becomes 10, and 64 becomes 128, which LEB128 writes as
// 0x80 0x01. Peer 300 takes the two bytes 0xac 0x02, and the largest peer takes ten.
TEST(VersionVector, encodes_count_then_leb128_peer_and_zigzag_counter_per_entry) {
  struct Case {
    VersionVector value;
    Bytes bytes;
  } cases[] = {
      {vv({}), {0}},
      {vv({{1, 5}}), {1, 1, 10}},
      {vv({{300, 64}}), {1, 0xac, 0x02, 0x80, 0x01}},
      {vv({{~0ull, 0x7fffffff}}),
       {1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0xfe, 0xff, 0xff, 0xff, 0x0f}},
      {vv({{9, 1}, {2, 3}}), {2, 2, 6, 9, 2}},  // written in ascending peer order
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.encode(), c.bytes);
    auto back = VersionVector::decode(c.bytes);
    ASSERT_TRUE(back.ok()) << back.error().message();
    EXPECT_EQ(*back, c.value);
  }
}

TEST(VersionVector, decoding_accepts_any_entry_order_and_drops_counters_that_say_nothing) {
  // Three pairs follow the count: peer 9 with 1, peer 2 with 3, and peer 4 with zigzag 1, which is
  // -1 and is dropped.
  auto v = VersionVector::decode(Bytes{3, 9, 2, 2, 6, 4, 1 /* -1 */});
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(*v, vv({{2, 3}, {9, 1}}));
}

// A count that the remaining bytes cannot hold gives LimitExceeded, even for a single entry, while
// an entry that starts but breaks off gives Truncated. The over-range cases go one bit too far:
// 0x02 in the tenth peer byte is bit 64, and 0x1f in the fifth counter byte sets bit 32.
TEST(VersionVector, decoding_rejects_bad_bytes_with_an_error) {
  struct Case {
    const char* name;
    Bytes bytes;
    crdt::Errc code;
  } cases[] = {
      {"empty", {}, crdt::Errc::Truncated},
      {"count without entries", {1}, crdt::Errc::LimitExceeded},
      {"entry cut short", {1, 1, 0x80}, crdt::Errc::Truncated},
      {"trailing byte", {0, 0}, crdt::Errc::Malformed},
      {"peer above 64 bits", {1, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02, 2}, crdt::Errc::Malformed},
      {"counter above 32 bits", {1, 1, 0xff, 0xff, 0xff, 0xff, 0x1f}, crdt::Errc::Malformed},
      {"counter varint too long", {1, 1, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, crdt::Errc::Malformed},
      {"peer twice", {2, 1, 2, 1, 4}, crdt::Errc::Malformed},
      {"huge count", {0xff, 0xff, 0xff, 0xff, 0x0f, 1, 2}, crdt::Errc::LimitExceeded},
  };
  for (const auto& c : cases) {
    auto r = VersionVector::decode(c.bytes);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().code, c.code) << c.name << ": " << r.error().message();
  }
}

// {1:3} against {1:2, 2:1} is ahead on peer 1 but behind on peer 2, hence Concurrent.
TEST(VersionVector, comparison_counts_missing_peers_as_zero) {
  struct Case {
    VersionVector a, b;
    VersionOrder order;
  } cases[] = {
      {vv({}), vv({}), VersionOrder::Equal},
      {vv({{1, 2}}), vv({{1, 2}}), VersionOrder::Equal},
      {vv({{1, 3}}), vv({{1, 2}}), VersionOrder::Greater},
      {vv({{1, 2}}), vv({{1, 2}, {2, 1}}), VersionOrder::Less},
      {vv({{1, 3}}), vv({{1, 2}, {2, 1}}), VersionOrder::Concurrent},
      {vv({{5, 1}}), vv({}), VersionOrder::Greater},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.compare(c.b), c.order) << crdt::version_order_name(c.a.compare(c.b));
  }
}

TEST(VersionVector, merge_keeps_the_larger_counter_per_peer) {
  auto a = vv({{1, 3}, {2, 1}});
  a.merge(vv({{1, 1}, {2, 4}, {3, 2}}));
  EXPECT_EQ(a, vv({{1, 3}, {2, 4}, {3, 2}}));
  // Peer 2 at counter 4 covers its operations 0 to 3, so 3 is included and 4 is not yet.
  EXPECT_TRUE(a.includes({2, 3}));
  EXPECT_FALSE(a.includes({2, 4}));
}
