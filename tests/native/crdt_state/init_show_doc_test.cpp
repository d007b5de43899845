#include "crdt_state/init_show_doc.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "file_struct/json_io/json_io.hpp"
#include "shw_file/read_shw_file.hpp"

namespace crdt_state {
namespace {

// Peers and pages rely on the show document's exact operations: building it
// cue by cue must give the bytes of building it from the whole JSON form.
TEST(InitShowDoc, GivesTheDocumentOfTheWholeJsonForm) {
  auto file = shw_file::read_shw_file(std::filesystem::path(ORVELLE_SOURCE_DIR) / "tests/fixtures/current/full.shw");
  ASSERT_TRUE(file) << file.error().detail;
  file_struct::ShowFile show = file->show_file;
  ASSERT_FALSE(show.cues.empty());
  // Enough cues for a long list.
  for (uint8_t copy = 1; show.cues.size() < 300; ++copy) {
    file_struct::CueState cue = file->show_file.cues[copy % file->show_file.cues.size()];
    cue.id.uuid.bytes[0] = copy;
    show.cues.push_back(std::move(cue));
  }
  const file_struct::ShowFile before = show;

  crdt::Document whole(7), by_cue(7);
  ASSERT_TRUE(populate_top_level(whole, file_struct::json_io::write_value(show)));
  ASSERT_TRUE(populate_show(by_cue, show));
  whole.commit();
  by_cue.commit();
  EXPECT_EQ(by_cue.to_json_text(), whole.to_json_text());
  EXPECT_EQ(*by_cue.export_snapshot(), *whole.export_snapshot());
  EXPECT_TRUE(show == before);
}

}  // namespace
}  // namespace crdt_state
