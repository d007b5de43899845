// Peers that misbehave (python3-websockets, tests/native/collab/peers) against
// a real host while a well-behaved client stays joined: each is turned away,
// and the host and the other client go on working.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "collab_fixture.hpp"
#include "crdt_backend/session_tasks.hpp"

namespace crdt_backend::testing {
namespace {

// The system's interpreter, which has the websockets package installed.
constexpr const char* kPython = "/usr/bin/python3";

bool peers_available() {
  return std::system((std::string(kPython) + " -c 'import websockets' 2>/dev/null").c_str()) == 0;
}

std::string peer_command(std::uint16_t port, const std::string& name) {
  return std::string(kPython) + " " ORVELLE_SOURCE_DIR "/tests/native/collab/peers/hostile_peer.py " +
         std::to_string(port) + " 1.0.0 " + name + " 2>&1";
}

// A running peer whose output can be read line by line.
class Peer {
 public:
  Peer(std::uint16_t port, const std::string& name) : pipe_(popen(peer_command(port, name).c_str(), "r")) {}
  ~Peer() {
    if (pipe_) finish();
  }
  std::string next_line() {
    char line[512];
    if (!pipe_ || !fgets(line, sizeof line, pipe_)) return {};
    output_ += line;
    return line;
  }
  // The exit status; the output so far is kept for failure messages.
  int finish() {
    while (!next_line().empty()) {
    }
    const int status = pclose(pipe_);
    pipe_ = nullptr;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& output() const { return output_; }

 private:
  FILE* pipe_;
  std::string output_;
};

class HostilePeerTest : public CollaborationTest {
 protected:
  // Long enough that a slow reader answers the host's pings in time.
  HostilePeerTest() { limits.idle = std::chrono::seconds(30); }

  void SetUp() override {
    if (!peers_available()) GTEST_SKIP() << "python3-websockets is not installed";
    CollaborationTest::SetUp();
    bea = joined("Bea");
    ASSERT_TRUE(eventually([&] { return host->client_count() == 1; }));
  }

  // The host still serves: a change reaches the joined client, and a new
  // client can join.
  void expect_host_still_serves(const std::string& key) {
    host->edit(CrdtDocKind::Show, key, "still here");
    EXPECT_TRUE(eventually([&] { return bea->replicas.value(CrdtDocKind::Show, key) == "still here"; })) << key;
    EXPECT_TRUE(bea->is_client());
  }

  std::shared_ptr<FakeClientDocument> bea;
};

TEST_F(HostilePeerTest, EveryMisbehavingPeerIsTurnedAwayAndTheOthersKeepWorking) {
  for (const char* name : {"origin", "oversize_introduction", "garbage_after_upgrade", "silent", "oversize_frame",
                           "garbage_text_after_join", "junk_frames_after_join"}) {
    SCOPED_TRACE(name);
    Peer peer(hosting->port, name);
    EXPECT_EQ(peer.finish(), 0) << peer.output();
    expect_host_still_serves(std::string("after ") + name);
    EXPECT_TRUE(eventually([&] { return host->client_count() == 1; }));
  }
  EXPECT_TRUE(eventually([&] { return host->presence() == std::vector<std::string>{"Bea", "Zoe"}; }));
  auto cy = joined("Cy");
  ASSERT_TRUE(cy);
  EXPECT_EQ(cy->replicas.value(CrdtDocKind::Show, "after junk_frames_after_join"), "still here");
}

TEST_F(HostilePeerTest, AClientThatFallsBehindIsClosedWithAReasonInsteadOfHoldingUpTheOthers) {
  Peer slow(hosting->port, "slow_reader");
  ASSERT_EQ(slow.next_line(), "joined\n") << slow.output();
  ASSERT_TRUE(eventually([&] { return host->client_count() == 2; }));
  // Paced so that the client that reads keeps up while the other's share
  // piles up far beyond what the sockets between them hold.
  const std::string blob(64 * 1024, 'x');
  for (int i = 0; i < 300 && host->client_count() == 2; ++i) {
    host->edit(CrdtDocKind::Show, "blob", blob + std::to_string(i));
    ASSERT_TRUE(eventually([&] { return bea->replicas.value(CrdtDocKind::Show, "blob") == blob + std::to_string(i); }));
  }
  EXPECT_TRUE(eventually([&] { return host->client_count() == 1; }));
  EXPECT_EQ(slow.finish(), 0) << slow.output();
  EXPECT_NE(slow.output().find(std::string("closed 1000 ") + kFellBehindReason), std::string::npos) << slow.output();
  expect_host_still_serves("after the slow reader");
}

}  // namespace
}  // namespace crdt_backend::testing
