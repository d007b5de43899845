// The pages' collaboration commands through the dispatcher, against the real
// global actor and documents: hosting a show, joining it from the welcome
// window of the same core over loopback, and what the pages read.
#include <gtest/gtest.h>

#include "crdt_backend/session_tasks.hpp"
#include "core_test_fixture.hpp"
#include "file_struct/json_io/json_io.hpp"

namespace document_test {
namespace {

constexpr const char* kHostScript = kScript1;
constexpr const char* kClientScript = kScript2;
constexpr const char* kNoUsername = "Enter a username before using collaboration.";

// The host's show is document 1. A client joining through the welcome window gets document 2, and
// the two script window labels above rely on that order.
struct CollaborationCommandTest : CoreTest {
  void SetUp() override {
    open_shows({"Host.shw"});
    core.add_window(kWelcome, 0);
    listen({kHostScript}, {events::AppEvent::CollabServerSocketChange});
  }

  void set_username(const Json& name) { ASSERT_FALSE(core.command("set_username_command", {{"username", name}}, kWelcome).failed); }

  // Runs a command that must succeed and gives back its value. A failure is reported with the
  // command's name, but the test goes on.
  Json answer(const std::string& command, const std::string& window, Json args = Json::object()) {
    auto reply = core.command(command, std::move(args), window);
    EXPECT_FALSE(reply.failed) << command << ": " << reply.error;
    return reply.value;
  }

  // The counterpart of `answer`: the command must fail, and its error text is the result.
  std::string failure(const std::string& command, const std::string& window, Json args = Json::object()) {
    auto reply = core.command(command, std::move(args), window);
    EXPECT_TRUE(reply.failed) << command;
    return reply.error;
  }

  std::uint16_t start_hosting() {
    EXPECT_TRUE(answer("start_collaboration_server_command", kHostScript).is_null());
    const std::string address = answer("get_collab_server_socket_address_command", kHostScript).get<std::string>();
    return static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
  }
};

TEST_F(CollaborationCommandTest, WithoutAUsernameNothingIsHostedOrJoined) {
  // No name at all and a name of blanks alone have to be treated alike.
  for (const Json& name : {Json(nullptr), Json("   ")}) {
    set_username(name);
    EXPECT_EQ(failure("start_collaboration_server_command", kHostScript), kNoUsername);
    // Getting the username message, not a connection error, shows that the name is checked before
    // the join can fail for another reason.
    EXPECT_EQ(failure("join_collaboration_server_command", kWelcome, {{"address", "127.0.0.1"}, {"port", 9}}),
              kNoUsername);
  }
  EXPECT_EQ(answer("get_collaboration_role_command", kHostScript), "none");
  EXPECT_TRUE(answer("get_effective_username_command", kWelcome).is_null());
}

TEST_F(CollaborationCommandTest, ArgumentsAndWindowsWithoutADocumentAreRefused) {
  set_username("  Zoe  ");
  // 70000 does not fit in a 16-bit port, whose largest value is 65535. The next call gives a host
  // name in place of a numeric address. For both it is enough that some error text comes back.
  EXPECT_FALSE(failure("join_collaboration_server_command", kWelcome, {{"address", "127.0.0.1"}, {"port", 70000}})
                   .empty());
  EXPECT_FALSE(failure("join_collaboration_server_command", kWelcome, {{"address", "stage.local"}, {"port", 9}})
                   .empty());
  const std::string not_a_document = failure("get_collaboration_role_command", kWelcome);
  // The welcome window belongs to no document, so the lookup fails. What follows the prefix is not
  // pinned down, but starting a server from the same window must give exactly the same text.
  EXPECT_EQ(not_a_document.rfind("Failed to get the document instance actor: ", 0), 0u) << not_a_document;
  // The name was set with blanks around it and is read back trimmed.
  EXPECT_EQ(answer("get_effective_username_command", kWelcome), "Zoe");
  EXPECT_EQ(failure("start_collaboration_server_command", kWelcome), not_a_document);
}

TEST_F(CollaborationCommandTest, AHostedShowIsJoinedFromTheWelcomeWindowAndEndsWithTheHost) {
  set_username("Zoe");
  const auto port = start_hosting();
  // The address announced to the page by event must agree with the one the command returned.
  EXPECT_EQ(core.events_for(kHostScript, "CollabServerSocketChange").back().payload,
            "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(answer("get_collaboration_role_command", kHostScript), "host");
  EXPECT_EQ(answer("get_active_collaboration_usernames_command", kHostScript), Json::array({"Zoe"}));
  EXPECT_EQ(failure("start_collaboration_server_command", kHostScript), "Already hosting a collaboration server");

  // The same name is taken by the host: the joining user chooses to be a
  // separate collaborator. First the host's user admits the client.
  core.desktop.dialog_answers = {true, false};
  EXPECT_TRUE(answer("join_collaboration_server_command", kWelcome, {{"address", "127.0.0.1"}, {"port", port}}).is_null());
  // A successful join replaces the welcome window with the new document's script window.
  EXPECT_FALSE(core.desktop.windows.contains(kWelcome));
  ASSERT_TRUE(core.desktop.windows.contains(kClientScript));
  EXPECT_EQ(core.desktop.dialogs.back().title, "Username Already In Use");
  EXPECT_EQ(core.desktop.dialogs.back().ok_label, "Connect as Mirror");
  EXPECT_EQ(core.desktop.dialogs.back().cancel_label, "Connect as Collaborator (Zoe 2)");
  EXPECT_EQ(answer("get_collaboration_role_command", kClientScript), "client");
  // The name in use belongs to the document: within one core the client is "Zoe 2" while the host
  // stays "Zoe".
  EXPECT_EQ(answer("get_effective_username_command", kClientScript), "Zoe 2");
  EXPECT_EQ(answer("get_effective_username_command", kHostScript), "Zoe");

  // The settings' name is unchanged by joining under another one.
  EXPECT_EQ(answer("get_username_command", kClientScript), "Zoe");
  const auto active = [&] { return answer("get_active_collaboration_usernames_command", kHostScript); };
  // The host learns of the new collaborator only as messages are processed, so the list is polled
  // for up to 50 rounds. The check after the loop then shows the real list if the time ran out.
  for (int i = 0; i < 50 && active() != Json::array({"Zoe", "Zoe 2"}); ++i) core.settle();
  EXPECT_EQ(active(), Json::array({"Zoe", "Zoe 2"}));
  // The count covers joined clients and leaves out the host, unlike the list of names.
  EXPECT_EQ(answer("get_collaboration_client_count_command", kHostScript), 1);

  // The host stops: the client is told, and once the user has read it, the
  // client's document leaves its role.
  EXPECT_TRUE(answer("stop_collaboration_server_command", kHostScript).is_null());
  // A null payload tells the page that there is no longer an address.
  EXPECT_TRUE(core.events_for(kHostScript, "CollabServerSocketChange").back().payload.is_null());
  // Both prepared answers are spent by now, so the disconnect dialog waits in `unanswered` until
  // the test calls it back.
  for (int i = 0; i < 200 && core.desktop.unanswered.empty(); ++i) core.settle();
  ASSERT_FALSE(core.desktop.unanswered.empty());
  EXPECT_EQ(core.desktop.dialogs.back().title, "Session Disconnected");
  EXPECT_EQ(core.desktop.dialogs.back().message, crdt_backend::kServerClosedText);
  // The role must not change while the dialog is still open; answering it below is what lets the
  // document leave.
  EXPECT_EQ(answer("get_collaboration_role_command", kClientScript), "client");
  core.desktop.unanswered.back()(true);
  for (int i = 0; i < 50 && answer("get_collaboration_role_command", kClientScript) != "none"; ++i) core.settle();
  EXPECT_EQ(answer("get_collaboration_role_command", kClientScript), "none");
  EXPECT_TRUE(answer("get_collab_server_socket_address_command", kHostScript).is_null());
}

TEST_F(CollaborationCommandTest, SaveAndStartSavesAnUnsavedShowWithTheShowExtensionThenHosts) {
  set_username("Zoe");
  // A document made from PDF bytes alone has no show file behind it, which is the state this test
  // needs. The outer result is that of asking the actor, the inner one that of making the
  // document.
  auto created = core.run(core.global->ask(global_state::InitializeDocumentInstanceActorFromPdf{{'%', 'P', 'D', 'F'}, {}}));
  ASSERT_TRUE(created && *created);
  // The label is put together from the id the actor returned, not assumed to be 2.
  const std::string script = "Document:" + std::to_string((*created)->document_id) + "-Pdf";
  core.page(script, (*created)->document_id);
  // The plain start command refuses such a document; the save-and-start command below is the way
  // round that.
  EXPECT_EQ(failure("start_collaboration_server_command", script),
            "Save this document as a .shw file before starting collaboration");

  const Json args = {{"showFile", file_struct::json_io::write_value(file_struct::ShowFile{})},
                     {"pdfData", Json(Bytes{'%', 'P', 'D', 'F', '9'})}};
  core.desktop.save_answers.push_back(std::nullopt);  // the user cancels
  // Cancelling is not an error: the command answers null, and nothing is hosted.
  EXPECT_TRUE(answer("save_and_start_collaboration_server_command", script, args).is_null());
  EXPECT_EQ(answer("get_collaboration_role_command", script), "none");

  // The page sends no PDF it did not change: the document's own is written.
  core.desktop.save_answers.push_back((core.dir / "Hosted.txt").string());
  // The same arguments without `pdfData`.
  const Json unchanged_pdf = {{"showFile", args["showFile"]}};
  const Json address = answer("save_and_start_collaboration_server_command", script, unchanged_pdf);
  ASSERT_TRUE(address.is_string());
  // The user chose "Hosted.txt", and the file is written as "Hosted.shw".
  EXPECT_TRUE(fs::exists(core.dir / "Hosted.shw"));
  // The save-and-start command returns the address itself, so it must match what a later query
  // gives.
  EXPECT_EQ(answer("get_collab_server_socket_address_command", script), address);
  EXPECT_EQ(answer("get_collaboration_role_command", script), "host");
}

}  // namespace
}  // namespace document_test
