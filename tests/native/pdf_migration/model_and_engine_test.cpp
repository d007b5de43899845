// The layout model's JSON form and derived views, and the engine's
// behaviour that the shared table cannot show: progress, cancellation,
// anchoring choices and repeatability.
#include <vector>

#include <gtest/gtest.h>

#include "file_struct/json_io/json_io.hpp"
#include "layout_notation.hpp"
#include "pdf_migration/migrate_cue_positions.hpp"
#include "pdf_migration/migration.hpp"

namespace {

using namespace pdf_migration;
using json = nlohmann::json;

TEST(DocumentModelJson, ReadsObjectAndArrayFormsAndNamesWhatIsWrong) {
  auto model = read_document_model(R"({"pages":[{"lines":[{"page":1,"words":[]}]}]})");
  ASSERT_TRUE(model) << model.error();
  EXPECT_EQ(model->pages.size(), 1u);
  EXPECT_TRUE(model->lines().empty());

  model = read_document_model("[[[[[1,[]]]]]]");
  ASSERT_TRUE(model) << model.error();
  EXPECT_EQ(model->pages.at(0).lines.at(0), (ExtractedLine{1, {}}));

  const std::pair<const char*, const char*> refusals[] = {
      {R"([[[[[1,[["a",1,0,0,1,1]]]]]]])", "invalid length 6, expected struct ExtractedWord with 7 elements"},
      {R"({"pages":[],"pages":[]})", "duplicate field `pages`"},
      {R"({"pages":[[[[4294967296,[]]]]]})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"pages":[5]})", "invalid type: integer `5`, expected struct PageModel"},
      {"[]", "invalid length 0, expected struct DocumentModel with 1 element"},
  };
  for (const auto& [text, message] : refusals) {
    const auto refused = read_document_model(text);
    ASSERT_FALSE(refused) << text;
    EXPECT_EQ(refused.error().substr(0, refused.error().find(" at line")), message);
  }
}

TEST(DocumentModel, LineTextJoinsWordsAsGivenAndTheFlatListSkipsEmptyLines) {
  ExtractedLine line{1, {ExtractedWord{"Enter", 1, 0, 0, 1, 1, 0}, ExtractedWord{" Exeunt", 1, 0, 0, 1, 1, 0}}};
  EXPECT_EQ(line.text(), "Enter  Exeunt");
  EXPECT_EQ(ExtractedLine{}.text(), "");
  DocumentModel model{{PageModel{{line, ExtractedLine{1, {}}}}, PageModel{}, PageModel{{line}}}};
  const auto lines = model.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], &model.pages[0].lines[0]);
  EXPECT_EQ(lines[1], &model.pages[2].lines[0]);
}

MigrationEngine engine_for(const json& old_layout, const json& new_layout, const Progress& progress = {},
                           const CancelFlag* cancel = nullptr) {
  auto engine = MigrationEngine::new_with_progress(layout_notation::expand(old_layout),
                                                   layout_notation::expand(new_layout), MigrationConfig::defaults(),
                                                   progress, cancel);
  EXPECT_TRUE(engine);
  return std::move(*engine);
}

InputCue cue_at(float x, float y, uint32_t page, std::string number = "1") {
  return InputCue{"id-" + number, number, {x, y, page}, std::nullopt, std::nullopt};
}

const json script = {{"pages", {{"Enter the GUARD.", "To be or not to be", "Exeunt all."}}}};

TEST(MigrationEngine, AnchorsByHorizontalGapBeforeVerticalNearness) {
  // A short centred heading right beside the cue, a long line further down.
  const json heading = {{"text", "ACT I."}, {"x", 300}};
  const json layout = {{"pages", json::array({json::array({heading, "To be or not to be and more words here"})})}};
  const auto engine = engine_for(layout, layout);
  const auto anchor = engine.anchor_for({60, 703, 1});
  ASSERT_TRUE(anchor);
  EXPECT_EQ(anchor->line_index, 1u);  // the long line starts nearer in x
  EXPECT_EQ(anchor->word_index, 0u);
  EXPECT_EQ(anchor->dx, 60.0f - 72.0f);
  EXPECT_EQ(anchor->dy, 703.0f - 680.0f);
  EXPECT_EQ(engine.candidate_lines(1).size(), 2u);
  EXPECT_EQ(engine.candidate_lines(9).size(), 2u);  // a page without lines searches them all
}

TEST(MigrationEngine, ReportsAligningAndMatchingProgressAndGivesTheSameResultTwice) {
  std::vector<std::pair<size_t, size_t>> rows, cues_done;
  const auto engine = engine_for(script, script, [&](size_t d, size_t t) { rows.emplace_back(d, t); });
  EXPECT_EQ(rows.size(), 3u);
  const std::vector<InputCue> cues = {cue_at(40, 703, 1, "1"), cue_at(40, 683, 1, "2")};
  const auto first = engine.migrate_all_with_progress(cues, [&](size_t d, size_t t) { cues_done.emplace_back(d, t); },
                                                      nullptr);
  EXPECT_EQ(cues_done, (std::vector<std::pair<size_t, size_t>>{{1, 2}, {2, 2}}));
  EXPECT_EQ(engine.migrate_all_with_progress(cues, {}, nullptr), first);
  EXPECT_EQ(engine.migrate_cue(cues[1]), first[1]);
}

TEST(MigrationEngine, ACancelDuringMatchingReturnsTheCuesSoFarWithoutInterpolation) {
  const json shorter = {{"pages", {{"Enter the GUARD.", "Exeunt all."}}}};
  const auto engine = engine_for(script, shorter);
  CancelFlag cancel{false};
  const std::vector<InputCue> cues = {cue_at(40, 703, 1, "1"), cue_at(40, 683, 1, "2"), cue_at(40, 663, 1, "3")};
  const auto migrated = engine.migrate_all_with_progress(
      cues, [&](size_t done, size_t) { cancel = done == 2; }, &cancel);
  ASSERT_EQ(migrated.size(), 2u);
  EXPECT_FALSE(migrated[1].cuePosition);  // the deleted line's cue, not interpolated
}

TEST(MigrationEngine, ACancelledAlignmentLeavesNoLineMatched) {
  CancelFlag cancel{true};
  const auto engine = engine_for(script, script, {}, &cancel);
  EXPECT_TRUE(engine.line_map().empty());
  EXPECT_FALSE(engine.migrate_cue(cue_at(40, 703, 1)).cuePosition);
}

TEST(MigrationEngine, InterpolatesEachCoordinateOnItsOwnAndKeepsPrevsXWhenTheOldXsAgree) {
  const json line = {{"text", "Exeunt all."}, {"x", 100}};
  const json shorter = {{"pages", json::array({json::array({"Enter the GUARD.", line})})}};
  const auto engine = engine_for(script, shorter);
  // Cues with destinations go with their words, so the x moves by 28.
  InputCue first = cue_at(40, 703, 1, "1"), last = cue_at(40, 663, 1, "3");
  last.pagePosition = InputCuePosition{80, 663, 1};
  const std::vector<InputCue> cues = {first, cue_at(40, 683, 1, "2"), last};
  const auto migrated = engine.migrate_all_with_progress(cues, {}, nullptr);
  ASSERT_TRUE(migrated[2].cuePosition);
  EXPECT_EQ(migrated[2].cuePosition->x, 68.0f);
  EXPECT_EQ(migrated[1].cuePosition, (OutputCuePosition{40, 693, 1}));
}

}  // namespace
