// A process killed at any moment while it saves never leaves a damaged show
// file: the file reads back as one of the shows that were saved.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "document_test_support.hpp"
#include "shw_file/read_shw_file.hpp"

namespace document_test {
namespace {

namespace fs = std::filesystem;

constexpr int kSaves = 200;

file_struct::ShowFile show_with_cues(int count) {
  file_struct::ShowFile show;
  for (int n = 0; n < count; ++n) {
    file_struct::CueState cue;
    cue.id = file_struct::CueId::from_literal("00000000-0000-4000-8000-" + std::to_string(100000000000 + n));
    cue.cue_number = std::to_string(n);
    cue.cue_category = file_struct::fixed_ids::sound;
    cue.cue_description = std::string(200, 'a' + n % 26);
    show.cues.push_back(std::move(cue));
  }
  return show;
}

// Child: saves the show 200 times through its document actor, each time
// with one cue more, and reports each finished save on `progress`.
[[noreturn]] void save_repeatedly(const fs::path& file, int progress) {
  World world;
  auto doc = world.open(saved_show_parts(1, file));
  if (!doc) ::_exit(3);
  const Bytes pdf(64 * 1024, 0x25);
  for (int n = 1; n <= kSaves; ++n) {
    auto saved = world.ask(*doc, SaveShwFile{show_with_cues(n), pdf, std::nullopt});
    if (!saved) ::_exit(4);
    const char done = 1;
    if (::write(progress, &done, 1) != 1) ::_exit(5);
  }
  ::_exit(0);
}

TEST(SaveCrash, KillingTheProcessWhileItSavesNeverLeavesADamagedFile) {
  char pattern[] = "/tmp/orvelle-crash-XXXXXX";
  const fs::path dir = ::mkdtemp(pattern);
  const fs::path file = dir / "Show.shw";
  std::mt19937 random(20240607);  // fixed: the same kill points on every run
  int killed_midway = 0;
  for (int round = 0; round < 8; ++round) {
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(progress[0]);
      save_repeatedly(file, progress[1]);
    }
    ::close(progress[1]);
    // Waits for a random number of finished saves (the child's speed does
    // not matter), then kills it in the middle of the next ones.
    const int saves_first = std::uniform_int_distribution<int>(1, kSaves / 2)(random);
    char done = 0;
    for (int n = 0; n < saves_first && ::read(progress[0], &done, 1) == 1; ++n) {
    }
    ::usleep(std::uniform_int_distribution<int>(0, 3'000)(random));
    ::kill(child, SIGKILL);
    ::close(progress[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ++killed_midway;
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0) << "the child failed to save";
    }
    auto read = shw_file::read_shw_file(file);
    ASSERT_TRUE(read) << "round " << round << ": " << read.error().text();
    const auto count = read->show_file.cues.size();
    EXPECT_GE(count, 1u);
    EXPECT_LE(count, static_cast<size_t>(kSaves));
    EXPECT_EQ(read->show_file.cues, show_with_cues(static_cast<int>(count)).cues);
    // No temporary file of an interrupted save is taken for the show.
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path() != file) {
        EXPECT_NE(entry.path().extension(), ".shw") << entry.path();
      }
    }
  }
  EXPECT_GT(killed_midway, 0);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace document_test
