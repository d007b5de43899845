// Seeded multi-replica runs: random operations on every replica, updates
// delivered with drops, duplicates and reordering, then a full exchange
// after which every replica holds the same value and version and nothing
// waits.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "crdt/crdt.hpp"
#include "crdt/json.hpp"
#include "test_support.hpp"

namespace {

using crdt::Document;
using crdt::Item;
using crdt::Scalar;

// Runs seeded random edits on several documents and checks that they end up equal. Network owns
// the replicas and a queue: a commit on one replica fires its subscription, which queues the
// update bytes for each of the others, and deliver_some later imports random picks from that
// queue. full_exchange has to run before expect_converged, because dropped messages leave replicas
// behind until a direct sync. One generator feeds the whole run, so an added or reordered draw
// changes what a seed produces.
struct Replica {
  std::unique_ptr<Document> doc;
  crdt::Subscription sub;
};

class Network {
 public:
  Network(std::size_t replicas, std::uint64_t seed) : rng_(seed) {
    for (std::size_t i = 0; i < replicas; ++i) {
      Replica r;
      r.doc = std::make_unique<Document>(1000 + i);
      // The callback keeps this, so a Network must stay at its address; it reads replicas_.size()
      // when called, so replicas added later are reached too.
      r.sub = r.doc->subscribe_local_updates([this, i](const crdt::Bytes& bytes) {
        for (std::size_t to = 0; to < replicas_.size(); ++to) {
          if (to != i) inbox_.push_back({to, bytes});
        }
      });
      replicas_.push_back(std::move(r));
    }
  }

  void random_step() {
    std::size_t who = pick(replicas_.size());
    Document& doc = *replicas_[who].doc;
    random_op(doc);
    if (chance(0.3)) doc.commit();
    if (chance(0.4)) deliver_some();
    if (chance(0.02)) {
      std::size_t a = pick(replicas_.size()), b = pick(replicas_.size());
      if (a != b) crdt_test::sync_one_way(*replicas_[a].doc, *replicas_[b].doc);
    }
  }

  // Every replica sends its updates to every other, until nothing is missing.
  void full_exchange() {
    // Open edits are committed first so the syncs below carry them; the copies this queues in
    // inbox_ are never delivered.
    for (auto& r : replicas_) r.doc->commit();
    // A later sender passes on what it took in earlier in the round; the second round repeats the
    // exchange from there.
    for (int round = 0; round < 2; ++round) {
      for (auto& a : replicas_) {
        for (auto& b : replicas_) {
          if (&a != &b) crdt_test::sync_one_way(*a.doc, *b.doc);
        }
      }
    }
  }

  std::vector<Replica>& replicas() { return replicas_; }

 private:
  bool chance(double p) { return std::uniform_real_distribution<>(0, 1)(rng_) < p; }
  // n must be at least 1, since n - 1 would wrap for 0.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

  void deliver_some() {
    std::size_t n = pick(inbox_.size() + 1);
    for (std::size_t k = 0; k < n && !inbox_.empty(); ++k) {
      std::size_t i = pick(inbox_.size());  // reordering
      // Copied because the erase below destroys the queued entry before the import reads it.
      auto msg = inbox_[i];
      if (!chance(0.1)) inbox_.erase(inbox_.begin() + static_cast<std::ptrdiff_t>(i));  // else: duplicate later
      // Drawn apart from the erase: about 81% of picks are delivered and removed, 9% delivered and
      // kept, 9% lost, and 1% skipped but still queued.
      if (chance(0.1)) continue;                                                        // dropped
      auto status = replicas_[msg.first].doc->import(msg.second);
      ASSERT_TRUE(status.ok()) << status.error().message();
    }
  }

  Scalar random_scalar() {
    switch (pick(5)) {
      case 0:
        return Scalar{};
      case 1:
        return chance(0.5);
      case 2:
        return static_cast<std::int64_t>(pick(1000)) - 500;
      case 3:
        // Eighths are exact in binary, and some are whole, such as 8 / 8.0 = 1.0, which must still
        // travel as a double.
        return static_cast<double>(pick(1000)) / 8.0;
      default:
        return std::string("s") + std::to_string(pick(100));
    }
  }

  // A random walk from a root into nested containers.
  std::variant<crdt::Map, crdt::List> random_container(Document& doc) {
    static const char* kMaps[] = {"root", "settings"};
    static const char* kLists[] = {"cues", "cueCategories"};
    std::variant<crdt::Map, crdt::List> at = chance(0.5) ? std::variant<crdt::Map, crdt::List>(doc.get_map(kMaps[pick(2)]))
                                                          : std::variant<crdt::Map, crdt::List>(doc.get_list(kLists[pick(2)]));
    // Stops at the root at least 40% of the time and goes at most three levels down.
    for (int depth = 0; depth < 3 && chance(0.6); ++depth) {
      std::optional<Item> child;
      if (auto* m = std::get_if<crdt::Map>(&at)) {
        auto keys = m->keys();
        if (keys.empty()) break;
        child = m->get(keys[pick(keys.size())]);
      } else {
        auto& l = std::get<crdt::List>(at);
        if (l.size() == 0) break;
        child = l.get(pick(l.size()));
      }
      if (auto* cm = std::get_if<crdt::Map>(&*child)) {
        at = *cm;
      } else if (auto* cl = std::get_if<crdt::List>(&*child)) {
        at = *cl;
      } else {
        // A scalar cannot be entered, so the container holding it becomes the target.
        break;
      }
    }
    return at;
  }

  void random_op(Document& doc) {
    if (chance(0.005)) {
      // Name and kind are drawn separately, so "settings" may be deleted as a list, which must
      // succeed too. "root" and "cues" are never deleted.
      ASSERT_TRUE(doc.delete_root(chance(0.5) ? "settings" : "cueCategories",
                                  chance(0.5) ? crdt::ContainerKind::Map : crdt::ContainerKind::List)
                      .ok());
      return;
    }
    auto target = random_container(doc);
    if (auto* m = std::get_if<crdt::Map>(&target)) {
      // Eight keys for all replicas make concurrent writes to one key likely.
      std::string key = "k" + std::to_string(pick(8));
      double r = std::uniform_real_distribution<>(0, 1)(rng_);
      if (r < 0.6) {
        ASSERT_TRUE(m->set(key, random_scalar()).ok());
      } else if (r < 0.75) {
        ASSERT_TRUE(m->set_map(key).ok());
      } else if (r < 0.85) {
        ASSERT_TRUE(m->set_list(key).ok());
      } else {
        ASSERT_TRUE(m->erase(key).ok());
      }
      return;
    }
    auto& l = std::get<crdt::List>(target);
    double r = std::uniform_real_distribution<>(0, 1)(rng_);
    std::size_t size = l.size();
    // An empty list always gets an insert, so the erase branch never calls pick(0).
    if (r < 0.5 || size == 0) {
      ASSERT_TRUE(l.insert(pick(size + 1), random_scalar()).ok());
    } else if (r < 0.65) {
      ASSERT_TRUE(l.insert_map(pick(size + 1)).ok());
    } else if (r < 0.7) {
      ASSERT_TRUE(l.insert_list(pick(size + 1)).ok());
    } else {
      std::size_t at = pick(size);
      // The count stays inside the list: with size 5 and at 4, pick(1) is 0 and one element goes.
      ASSERT_TRUE(l.erase(at, 1 + pick(std::min<std::size_t>(3, size - at))).ok());
    }
  }

  std::mt19937_64 rng_;
  std::vector<Replica> replicas_;
  std::deque<std::pair<std::size_t, crdt::Bytes>> inbox_;
};

void expect_converged(Network& net) {
  auto& rs = net.replicas();
  const std::string expected = crdt_test::json(*rs[0].doc);
  // Keeps replicas that are all nearly empty from passing as converged.
  EXPECT_GT(expected.size(), 200u) << "the run should leave real content: " << expected;
  for (std::size_t i = 0; i < rs.size(); ++i) {
    EXPECT_EQ(crdt_test::json(*rs[i].doc), expected) << "replica " << i;
    EXPECT_EQ(rs[i].doc->oplog_version(), rs[0].doc->oplog_version()) << "replica " << i;
    EXPECT_EQ(rs[i].doc->pending_count(), 0u) << "replica " << i;
  }
  // A replica rebuilt from one snapshot agrees too.
  crdt::Document fresh(1);
  ASSERT_TRUE(fresh.import(*rs[0].doc->export_snapshot()).ok());
  EXPECT_EQ(crdt_test::json(fresh), expected);
}

class Convergence : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(Convergence, replicas_agree_after_random_edits_and_a_lossy_network) {
  Network net(4, GetParam());
  for (int step = 0; step < 3000; ++step) {
    net.random_step();
    // A failed ASSERT in a helper returns from that helper alone, so the loop has to stop here.
    if (HasFatalFailure()) return;
  }
  net.full_exchange();
  expect_converged(net);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Convergence, ::testing::Values(1u, 2u, 3u, 42u, 20240601u));

}  // namespace
