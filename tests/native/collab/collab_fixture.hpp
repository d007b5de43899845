/*
 * Each test gets its own runtime, host document and server. SetUp starts the server and gives the
 * document its broadcast channel, and join then runs the client side against the port that the
 * server reports. Both ends take their limits from the same member, so a test that changes it
 * calls restart_hosting before it joins a client.
 */
#pragma once
// A host on loopback with a document of real replicas, and the join of
// clients to it, with short limits so that the tests do not wait long.
#include <gtest/gtest.h>

#include "fake_documents.hpp"

namespace crdt_backend::testing {

using JoinResult = util::Expected<std::monostate, JoinCollaborationServerError>;

inline CollaborationLimits quick_limits() {
  using namespace std::chrono_literals;
  CollaborationLimits limits;
  limits.vv_interval = 100ms;
  limits.idle = 3s;
  limits.admission = 2s;
  limits.introduction = 1s;
  limits.resolution = 2s;
  return limits;
}

class CollaborationTest : public ::testing::Test {
 protected:
  void SetUp() override { start_hosting(); }
  // The runtime goes last, so it still runs while the session and then the document's connection
  // guards are released.
  void TearDown() override {
    hosting.reset();
    host->stop_hosting();
    runtime.shutdown();
  }

  void start_hosting() {
    HostSettings settings{host, "1.0.0", runtime.executor(), limits, "127.0.0.1"};
    auto started = start_collaboration_server(std::move(settings));
    ASSERT_TRUE(started) << started.error().text();
    hosting.emplace(std::move(*started));
    host->attach(hosting->broadcast);
  }

  // With limits changed after the fixture started hosting.
  void restart_hosting() {
    hosting.reset();
    start_hosting();
  }

  // The host's user never answers a join request.
  void host_never_answers() {
    host->approval = [](JoinRequest) -> Task<bool> {
      // An hour outlasts the limits above and the 20 seconds of eventually; a withdrawn question
      // cancels the sleep.
      co_await runtime::sleep_for(std::chrono::hours(1));
      co_return true;
    };
  }

  JoinResult join(const std::shared_ptr<FakeJoinServices>& services, const std::string& username,
                  const std::string& version = "1.0.0") {
    JoinSettings settings{"127.0.0.1", hosting->port, "pc-" + username, username, version, runtime.executor(), limits};
    return run_on(runtime.executor(), join_collaboration_server(std::move(settings), services));
  }

  // A failed join is reported without ending the test, and the result is null if no document was
  // created.
  std::shared_ptr<FakeClientDocument> joined(const std::string& username) {
    auto services = std::make_shared<FakeJoinServices>();
    auto result = join(services, username);
    EXPECT_TRUE(result) << result.error().text();
    return services->document;
  }

  static bool converged(FakeReplicas& a, FakeReplicas& b) {
    return a.doc(CrdtDocKind::Show)->to_json() == b.doc(CrdtDocKind::Show)->to_json() &&
           a.doc(CrdtDocKind::Session)->to_json() == b.doc(CrdtDocKind::Session)->to_json();
  }

  CollaborationLimits limits = quick_limits();
  // Declared before host and hosting, so it is destroyed after them.
  runtime::Runtime runtime{{.scheduler_threads = 3, .blocking_threads = 1}};
  std::shared_ptr<FakeHostDocument> host = std::make_shared<FakeHostDocument>("Zoe");
  std::optional<HostingSession> hosting;
};

}  // namespace crdt_backend::testing
