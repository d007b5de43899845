#pragma once
// A global state actor on a single-threaded io_context, with fake desktop
// and documents and a real settings file in a temporary folder. Every call
// runs the io_context until nothing more is ready: no sleeping.
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "../logging/temp_folder.hpp"
#include "../runtime/test_support.hpp"
#include "fakes.hpp"
#include "runtime/spawn.hpp"
#include "state/global_state/global_state_actor.hpp"

namespace global_state::testing {

class GlobalStateFixture : public ::testing::Test {
 protected:
  boost::asio::io_context io;
  testing_support::TempFolder folder;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  std::shared_ptr<FakeFactory> factory = std::make_shared<FakeFactory>();
  std::shared_ptr<settings::SettingsStore> store = std::make_shared<settings::SettingsStore>(folder.path());
  app_shell::AppExitPermit permit;
  GlobalStateRef global = runtime::spawn_actor(io.get_executor(), GlobalStateActor(deps()));

  GlobalStateDeps deps() { return GlobalStateDeps{services, factory, store, permit, io.get_executor()}; }

  void settle() { runtime::testing::run_until_idle(io); }

  template <class M>
  runtime::ActorResult<runtime::ReplyOf<GlobalStateActor, M>> ask(M message) {
    std::optional<runtime::ActorResult<runtime::ReplyOf<GlobalStateActor, M>>> result;
    runtime::spawn(
        io.get_executor(),
        [&, message = std::move(message)]() mutable -> Task<void> { result = co_await global.ask(std::move(message)); },
        "test ask");
    settle();
    EXPECT_TRUE(result.has_value()) << "the actor did not answer";
    return std::move(*result);
  }

  template <class M>
  void tell(M message) {
    runtime::spawn(
        io.get_executor(), [&, message = std::move(message)]() mutable -> Task<void> { co_await global.tell(std::move(message)); },
        "test tell");
    settle();
  }

  // Opens a show file through the actor and answers the fake it became.
  std::shared_ptr<FakeDocument> open_show(const std::string& name) {
    auto path = folder.path() / name;
    std::ofstream(path).put('x');
    auto answer = ask(InitializeDocumentInstanceActor{"Welcome", path});
    EXPECT_TRUE(answer.has_value() && answer->has_value()) << name;
    return factory->built.back();
  }

  bool exit_in_progress() { return ask(GetExitInProgress{}).value(); }
};

}  // namespace global_state::testing
