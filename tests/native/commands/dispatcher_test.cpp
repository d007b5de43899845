// The dispatcher: exact names, sync answers at once, task answers once the
// runtime has run the body, argument failures before any body runs.
#include <gtest/gtest.h>

#include <set>

#include "commands/command_table.hpp"
#include "commands/dispatcher.hpp"
#include "fake_desktop.hpp"

namespace commands {
namespace {

// Keeps every reply and not just the last, so a test can check that a command answered exactly
// once. The resolver captures this, so the object must stay in place and outlive any task that
// still holds the resolver.
struct Answers {
  std::vector<CommandReply> replies;
  Resolver resolver() {
    return [this](CommandReply reply) { replies.push_back(std::move(reply)); };
  }
};

// By default the request carries an empty argument object and comes from the Welcome window; tests
// pass only what matters to them.
CommandRequest request(std::string name, Json args = Json::object(), std::string label = "Welcome") {
  return CommandRequest{std::move(name), std::move(args), std::move(label)};
}

TEST(Dispatcher, NamesMatchExactly) {
  test_support::FakeApp app;
  // Near misses in letter case, a trailing space, camel case, the empty name and a cut-off name:
  // none may be normalised into is_debug.
  for (const char* name : {"Is_debug", "is_debug ", "isDebug", "IS_DEBUG", "", "is_debu"}) {
    SCOPED_TRACE(name);
    Answers answers;
    // The marker in the payload shows whether a refused request still has its arguments. The
    // dispatcher may only move from the request once it has found the command.
    auto req = request(name, Json::parse(R"({"keep":1})"));
    auto resolve = answers.resolver();
    EXPECT_FALSE(dispatch_command(app.handle, req, resolve));
    // False also means that the resolver was not called, so the answer is left to the caller;
    // unknown_command_text gives the text for it.
    EXPECT_TRUE(answers.replies.empty());
    EXPECT_EQ(req.name, name);  // untouched
    EXPECT_EQ(std::get<Json>(req.payload)["keep"], 1);
  }
  EXPECT_EQ(unknown_command_text("Is_debug"), "Command Is_debug not found");
}

TEST(Dispatcher, IsDebugAnswersFalseAtOnceWhateverTheArguments) {
  test_support::FakeApp app;
  for (CommandPayload payload : {CommandPayload(Json::object()), CommandPayload(Json::parse(R"({"x":[1]})")),
                                 CommandPayload(Bytes{1, 2})}) {
    Answers answers;
    CommandRequest req{"is_debug", std::move(payload), "Welcome"};
    auto resolve = answers.resolver();
    ASSERT_TRUE(dispatch_command(app.handle, req, resolve));
    // There is no drain before this check: a sync command has replied by the time dispatch_command
    // returns.
    ASSERT_EQ(answers.replies.size(), 1u);
    EXPECT_FALSE(answers.replies[0].failed);
    EXPECT_EQ(std::get<Json>(answers.replies[0].value), Json(false));
  }
}

TEST(Dispatcher, TaskCommandsAnswerOnlyWhenTheRuntimeRunsThem) {
  test_support::FakeApp app;
  Answers answers;
  auto req = request("open_acknowledgements_window_command");
  auto resolve = answers.resolver();
  // True means that the name was found, not that the work is done; neither the reply nor the
  // window exists until the drain.
  ASSERT_TRUE(dispatch_command(app.handle, req, resolve));
  EXPECT_TRUE(answers.replies.empty());
  EXPECT_TRUE(app.desktop.windows.empty());
  app.drain();
  ASSERT_EQ(answers.replies.size(), 1u);
  EXPECT_FALSE(answers.replies[0].failed);
  // A command with nothing to return still answers, with JSON null.
  EXPECT_EQ(std::get<Json>(answers.replies[0].value), Json(nullptr));
  EXPECT_EQ(app.desktop.windows.count("Acknowledgements"), 1u);
}

TEST(Dispatcher, TaskArgumentFailureIsAnsweredAndNoBodyRuns) {
  test_support::FakeApp app;
  Answers answers;
  // The key is "link" where the command wants "url", so reading the arguments fails although the
  // name is known.
  auto req = request("open_external_url_command", Json::parse(R"({"link":"https://x"})"));
  auto resolve = answers.resolver();
  // Bad arguments do not make dispatch return false; the failure comes through the resolver as a
  // failed reply.
  ASSERT_TRUE(dispatch_command(app.handle, req, resolve));
  app.drain();
  ASSERT_EQ(answers.replies.size(), 1u);
  EXPECT_TRUE(answers.replies[0].failed);
  EXPECT_EQ(answers.replies[0].error,
            "invalid args `url` for command `open_external_url_command`: command open_external_url_command missing "
            "required key url");
  EXPECT_TRUE(app.desktop.opened_urls.empty());
}

TEST(Dispatcher, EnumArgumentFailureNamesTheVariants) {
  test_support::FakeApp app;
  Answers answers;
  auto req = request("open_documentation_window_command", Json::parse(R"({"documentationType":"Nope"})"));
  auto resolve = answers.resolver();
  ASSERT_TRUE(dispatch_command(app.handle, req, resolve));
  app.drain();
  ASSERT_EQ(answers.replies.size(), 1u);
  // Only the beginning is compared, because the list of variants goes on after these two.
  EXPECT_TRUE(answers.replies[0].error.starts_with(
      "invalid args `documentationType` for command `open_documentation_window_command`: unknown variant `Nope`, "
      "expected one of `Overview`, `FileManagement`,"));
  EXPECT_TRUE(app.desktop.windows.empty());
}

// The bridge passes bodies on undecoded; the dispatcher decodes them before
// it reads arguments, for sync and task commands alike, and a malformed body
// gets the decoder's text without any body running.
TEST(Dispatcher, DecodesABodyPassedOnUndecoded) {
  // EncodedBody holds raw bytes, so the readable JSON in the table is turned into bytes here.
  auto text = [](std::string_view json) { return Bytes(json.begin(), json.end()); };
  struct Case {
    const char* name;
    EncodedBody body;
    bool failed;
    std::string answer;  // the error text, or the JSON answer's text
  };
  // The rows pair a good and a malformed body with a sync command, and a missing argument and a
  // malformed body with a task command. The content type may carry a charset parameter, and an
  // empty JSON body is accepted where no arguments are needed.
  const Case cases[] = {
      {"is_debug", {"application/json", text(R"({"x":[1]})")}, false, "false"},
      {"is_debug", {"application/json", text("{")}, true, "Malformed request body: invalid JSON"},
      {"open_external_url_command", {"application/json; charset=utf-8", text(R"({"link":"https://x"})")}, true,
       "invalid args `url` for command `open_external_url_command`: command open_external_url_command missing "
       "required key url"},
      {"open_external_url_command", {"application/x-orvelle-mixed", Bytes{200, 0, 0, 0, 123}}, true,
       "Malformed request body: JSON length beyond the body"},
      {"open_acknowledgements_window_command", {"application/json", {}}, false, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.answer);
    test_support::FakeApp app;
    Answers answers;
    CommandRequest req{c.name, c.body, "Welcome"};
    auto resolve = answers.resolver();
    ASSERT_TRUE(dispatch_command(app.handle, req, resolve));
    // Needed for the task rows only; is_debug has already replied and must not reply again during
    // the drain.
    app.drain();
    ASSERT_EQ(answers.replies.size(), 1u);
    EXPECT_EQ(answers.replies[0].failed, c.failed);
    // A failed reply is compared by its error text, a good one by its dumped JSON, so one string
    // column serves both kinds.
    EXPECT_EQ(c.failed ? answers.replies[0].error : std::get<Json>(answers.replies[0].value).dump(), c.answer);
    EXPECT_TRUE(app.desktop.opened_urls.empty());
  }
}

TEST(CommandTable, NamesAreUniqueAndRowsComplete) {
  std::set<std::string_view> names;
  for (const auto& spec : command_table()) {
    SCOPED_TRACE(std::string(spec.name));
    // Inserting into the set reports false for a name already present, which is how a duplicate
    // row shows up.
    EXPECT_TRUE(names.insert(spec.name).second);
    // The shortest allowed length is that of "is_debug", 8 characters. A new command with a name
    // outside 8 to 43 fails here until the bounds are changed with it.
    EXPECT_GE(spec.name.size(), 8u);
    EXPECT_LE(spec.name.size(), 43u);
    // Comparing two booleans checks both directions: a Sync row must have a sync function, and any
    // other row must not have one. The next line does the same for tasks.
    EXPECT_EQ(spec.kind == CommandKind::Sync, spec.sync != nullptr);
    EXPECT_EQ(spec.kind == CommandKind::Task, spec.task != nullptr);
  }
}

}  // namespace
}  // namespace commands
