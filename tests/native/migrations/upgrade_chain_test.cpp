// The upgrade chain on the hand-written older show files.
#include "file_struct/migrations/upgrade/upgrade_chain.hpp"

#include <gtest/gtest.h>

#include <set>

#include "file_struct/json_io/json_io.hpp"
#include "file_struct/migrations/reference_repair.hpp"
#include "file_struct/migrations/uuid_v7.hpp"
#include "migration_test_support.hpp"
#include "upgraded_fixtures.hpp"
#include "util/base64.hpp"

namespace file_struct::migrations {
namespace {

using Json = nlohmann::ordered_json;

// The camelCase key is looked up first, and the snake_case key only when that one is absent. A
// file with neither key, or whose chosen key holds something other than a string, counts as
// V0_7_1.
FileSchemaVersion version_of(const Json& file) {
  const Json* text = nullptr;
  if (file.contains("schemaVersion")) {
    text = &file["schemaVersion"];
  } else if (file.contains("schema_version")) {
    text = &file["schema_version"];
  }
  if (!text || !text->is_string()) return FileSchemaVersion::V0_7_1;
  return *file_schema_version_from_str(text->get<std::string>());
}

// What reading the file gives: container, steps, 0.10 restore, repair, PDF.
ShwFile read_fixture(const std::string& name) {
  Json file = Json::parse(test_support::read_source_file("tests/fixtures/older/" + name + ".shw"));
  const FileSchemaVersion version = version_of(file);
  // The version has to be taken before this call, because the parsed file is moved into it.
  auto lifted = read_older_show_file(version, std::move(file));
  if (!lifted) throw std::runtime_error(name + ": " + lifted.error().message);
  // The repair works on the lifted show in place, so the goldens hold references as they are after
  // repair.
  sanitize_references_with_report(lifted->show);
  auto pdf = util::base64_decode(lifted->pdf_base64);
  if (!pdf) throw std::runtime_error(name + ": " + pdf.error());
  // The version stored here is the one the fixture was written in, not the current one, so each
  // golden also records which version was detected.
  return ShwFile{std::move(lifted->show), std::move(*pdf), lifted->backend_data, version};
}

// Every reference of the show names a record of the show.
void expect_references_resolve(const ShowFile& show) {
  // The ids of all possible targets are gathered before any cue is checked, since a cue may link
  // to a cue that comes later in the list.
  std::set<CueId> cues;
  for (const CueState& cue : show.cues) cues.insert(cue.id);
  std::set<CueCategoryId> categories;
  for (const CueCategory& category : show.cue_categories) categories.insert(category.id);
  std::set<TimerId> timers;
  for (const TimerDefinition& timer : show.settings.timers) timers.insert(timer.id);
  std::set<NetworkDestinationId> destinations;
  for (const NetworkDestination& destination : show.settings.network_destinations) destinations.insert(destination.id);
  for (const CueState& cue : show.cues) {
    // In a show without categories no cue could name a listed one, so the check is skipped.
    if (!categories.empty()) {
      EXPECT_TRUE(categories.contains(cue.cue_category)) << cue.cue_number;
    }
    if (cue.cue_destination) {
      if (const auto* link = std::get_if<CueIdDestination>(&*cue.cue_destination)) {
        EXPECT_TRUE(cues.contains(link->cue_id)) << cue.cue_number;
      }
    }
    for (const CueExtensionData& extension : cue.cue_extensions) {
      if (const auto* timer = std::get_if<TimerExtensionData>(&extension)) {
        // The default timer id is accepted even when the timer list has no entry for it.
        EXPECT_TRUE(timers.contains(timer->timer_id) || timer->timer_id == fixed_ids::default_timer) << cue.cue_number;
      }
      // An OSC extension without a destination id names nothing and passes.
      if (const auto* osc = std::get_if<OscExtensionData>(&extension); osc && osc->network_destination_id) {
        EXPECT_TRUE(destinations.contains(*osc->network_destination_id)) << cue.cue_number;
      }
    }
  }
  // Both directions are checked, so the keys of each user's visibility map must be exactly the
  // show's category ids: none missing and none left over from a category that is gone.
  for (const auto& [name, user] : show.user_settings_by_username) {
    for (const CueCategory& category : show.cue_categories) {
      EXPECT_TRUE(user.view_settings.cue_category_visibility.contains(category.id)) << name;
    }
    for (const auto& [category, visibility] : user.view_settings.cue_category_visibility) {
      EXPECT_TRUE(categories.contains(category)) << name;
    }
  }
}

class OlderFixture : public testing::TestWithParam<std::string> {};

TEST_P(OlderFixture, UpgradesToTheGoldenCurrentShow) {
  // Ids made during the upgrade come from a counter while this object lives, so they repeat from
  // run to run and can be compared with golden text. It must exist before the fixture is read.
  id_migration::ScopedUuidSource ids(id_migration::counting_uuid_source());
  const ShwFile file = read_fixture(GetParam());
  expect_references_resolve(file.show_file);
  // Repairing once more changes nothing: the reader left nothing dangling.
  ShowFile again = file.show_file;
  EXPECT_EQ(sanitize_references_with_report(again), std::nullopt);
  const std::string difference = test_support::compare_with_golden(GetParam(), test_support::upgraded_form(file));
  EXPECT_TRUE(difference.empty()) << difference;
}

// Runs without the counting source: the ids checked here must be the fixed constants, whatever
// source supplies new ones.
TEST_P(OlderFixture, BuiltInTimerAndDestinationKeepTheirFixedIds) {
  const ShwFile file = read_fixture(GetParam());
  for (const TimerDefinition& timer : file.show_file.settings.timers) {
    if (timer.name == "Show") {
      EXPECT_EQ(timer.id, fixed_ids::default_timer);
    }
  }
  const auto& destinations = file.show_file.settings.network_destinations;
  // Stops the test on an empty list, because front() on an empty vector is undefined.
  ASSERT_FALSE(destinations.empty());
  EXPECT_EQ(destinations.front().id, fixed_ids::default_network_destination);
}

INSTANTIATE_TEST_SUITE_P(Files, OlderFixture, testing::ValuesIn(test_support::older_fixture_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "v0_9_6.minimal" becomes "v0_9_6_minimal".
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

}  // namespace
}  // namespace file_struct::migrations
