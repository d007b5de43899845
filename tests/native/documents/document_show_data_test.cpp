/*
 * Checks how a show is read from a document's JSON and what is then derived from it. The readers
 * yield a ShowFile, and persisted_show_file_changed compares two of them, or their JSON texts, to
 * decide whether a change is an edit worth saving. Window geometry travels from physical pixels
 * through logical_window_state and record_window_sighting into a map of window states, which the
 * show keeps under one user's settings. Which user that is depends on the default user name and on
 * the entries present, and the menu's inputs pick their user in a similar way. The tests share no
 * state; each builds its own shows.
 */
#include "state/document/show_data.hpp"

#include <gtest/gtest.h>

#include "file_struct/json_io/json_io.hpp"
#include "state/document/window_geometry.hpp"

namespace document_state {
namespace {

using file_struct::CueCategoryVisibility;
using file_struct::UserSettings;

// Makes a show with exactly these users, each with default settings. A new ShowFile already has a
// user entry, so the map is cleared first; otherwise that entry could be the one picked as the
// first.
ShowFile show_with_users(std::initializer_list<const char*> names) {
  ShowFile show;
  show.user_settings_by_username.clear();
  for (const char* name : names) show.user_settings_by_username.try_emplace(name);
  return show;
}

DocumentWindowState state(int32_t x, int32_t y, uint32_t w, uint32_t h, bool open) { return {x, y, w, h, open}; }

TEST(ShowFromDocument, TakesDefaultUsernameFromRoot) {
  ShowFile show;
  show.default_username = "anna";
  auto json = file_struct::json_io::write_value(show);
  // Moves the name from where a show file keeps it to where the document does. With the top-level
  // field gone, the value read can only come from "root".
  json.erase("defaultUsername");
  json["root"] = {{"defaultUsername", "anna"}};
  auto read = show_file_from_doc_json(json.dump());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, show);

  // Null means that no default user is set; it is not an error.
  json["root"]["defaultUsername"] = nullptr;
  read = show_file_from_doc_json(json.dump());
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->default_username.has_value());
}

TEST(ShowFromDocument, ReportsTheReadersText) {
  auto read = show_file_from_doc_json(R"({"root": {"defaultUsername": null}})");
  ASSERT_FALSE(read);
  // The input lacks `settings` too, but the error names only one missing field, in the reader's
  // own wording.
  EXPECT_EQ(read.error(), "missing field `cues`");
}

// The document reads the show besides its cues around each change: that read
// must agree with the whole read on everything but the cues, and fail where
// the whole read fails for another reason.
TEST(ShowFromDocument, WithoutCuesReadsTheRestAsTheWholeReadDoes) {
  ShowFile show = show_with_users({"anna"});
  show.default_username = "anna";
  show.settings.cue_scale = 2.5;
  auto json = file_struct::json_io::write_value(show);
  json.erase("defaultUsername");
  json["root"] = {{"defaultUsername", "anna"}};
  auto whole = show_file_from_doc_json(json.dump());
  ASSERT_TRUE(whole) << whole.error();
  // Removes the field altogether instead of emptying it: the whole read would fail on this input
  // with a missing `cues`, while the read without cues must accept it.
  json.erase("cues");
  auto rest = show_without_cues_from_doc_json(json.dump());
  ASSERT_TRUE(rest) << rest.error();
  EXPECT_TRUE(rest->cues.empty());
  // The cues are the one permitted difference, so they are dropped before the two results are
  // compared.
  whole->cues.clear();
  EXPECT_EQ(*rest, *whole);

  // Leaving out the cues must not loosen the other checks: a missing `settings` still fails, with
  // the same kind of text as in the whole read.
  json.erase("settings");
  auto broken = show_without_cues_from_doc_json(json.dump());
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), "missing field `settings`");
}

TEST(PersistedChange, OnlySavedContentCountsAsAnEdit) {
  const ShowFile base;
  // Applies one mutation to a fresh copy of `base` and compares the two, so no expectation below
  // sees the changes of an earlier one.
  auto changed = [&](auto mutate) {
    ShowFile after = base;
    mutate(after);
    return persisted_show_file_changed(base, after);
  };
  // The return type has to be spelled out as a reference. Without it the lambda would return a
  // copy, the mutations would be lost, and the checks for an unchanged show would pass without
  // testing anything.
  auto user = [](ShowFile& s) -> UserSettings& { return s.user_settings_by_username.begin()->second; };
  EXPECT_FALSE(changed([](ShowFile&) {}));
  EXPECT_FALSE(changed([&](ShowFile& s) { user(s).view_settings.zoom_level = 2.5; }));
  EXPECT_FALSE(changed([&](ShowFile& s) { user(s).view_settings.show_view_mode = ShowViewMode::performanceMode; }));
  EXPECT_FALSE(changed([&](ShowFile& s) {
    user(s).view_settings.document_window_states[DocumentWindowType::Pdf] = state(1, 2, 3, 4, true);
  }));
  EXPECT_FALSE(changed([&](ShowFile& s) { user(s).disable_horizontal_snapping = true; }));
  EXPECT_FALSE(changed([&](ShowFile& s) { user(s).performance_cue_jump_position = 0.7; }));
  EXPECT_FALSE(changed([&](ShowFile& s) { user(s).active_settings_section = "osc"; }));
  // The export settings sit in the same user entry as the preferences above but do count, so an
  // entry can be neither ignored nor compared as a whole.
  EXPECT_TRUE(changed([&](ShowFile& s) { user(s).csv_export_settings.etc_eos.cue_list_number += 1; }));
  EXPECT_TRUE(changed([](ShowFile& s) { s.cue_categories.front().full_name = "Lights"; }));
  EXPECT_TRUE(changed([](ShowFile& s) { s.default_username = "anna"; }));
  EXPECT_TRUE(changed([](ShowFile& s) { s.settings.cue_scale = 2.0; }));
  EXPECT_TRUE(changed([](ShowFile& s) {
    UserSettings bob;
    // Makes bob's entry differ from the one already there; an added entry equal to the template
    // would not count as an edit.
    bob.csv_export_settings.etc_eos.cue_list_number += 1;
    s.user_settings_by_username.try_emplace("bob", bob);
  }));
  EXPECT_TRUE(changed([](ShowFile& s) {
    // Moved out before clear(), which would destroy it. The content stays the same and only the
    // name changes; the old name is then missing, and that makes it an edit.
    auto entry = std::move(s.user_settings_by_username.begin()->second);
    s.user_settings_by_username.clear();
    s.user_settings_by_username["renamed"] = std::move(entry);
  }));
}

// Opening a show for a user it has no settings for copies the template entry
// (the default user's, else "__default__"'s) under that user's name: no edit.
// An entry that differs from the template in saved content is one.
TEST(PersistedChange, AUsersEntryCopiedFromTheTemplateIsNoEdit) {
  ShowFile base;
  base.user_settings_by_username.clear();
  UserSettings fallback;
  // The list numbers 4 and 9 are saved content, so they tell a copy of one entry from a copy of
  // the other.
  fallback.csv_export_settings.etc_eos.cue_list_number = 4;
  UserSettings anna;
  anna.csv_export_settings.etc_eos.cue_list_number = 9;
  base.user_settings_by_username[std::string(file_struct::kDefaultUserName)] = fallback;
  // `added` is the newcomer's entry and `edited` the expected answer. The third case is the subtle
  // one: anna is the default user and has an entry, so the template holds 9, and a copy of
  // __default__ with 4 differs from it.
  struct Case {
    const char* name;
    std::optional<std::string> default_username;
    UserSettings added;
    bool edited;
  } cases[] = {
      {"a copy of __default__ without a default user", std::nullopt, fallback, false},
      {"a copy of the default user's entry", "anna", anna, false},
      {"a copy of __default__ although the default user has an entry", "anna", fallback, true},
      {"an entry of its own", std::nullopt, anna, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShowFile before = base;
    before.default_username = c.default_username;
    // The default user's entry goes into `before`, and so into `after` as well, which leaves the
    // newcomer as the only difference.
    if (c.default_username) before.user_settings_by_username[*c.default_username] = anna;
    ShowFile after = before;
    UserSettings added = c.added;
    added.view_settings.zoom_level = 1.75;  // view preferences never count
    after.user_settings_by_username["newcomer"] = added;
    EXPECT_EQ(persisted_show_file_changed(before, after), c.edited);
  }
}

TEST(PersistedChange, AnUnreadableSideCountsAsAnEdit) {
  // Both texts are equal, yet the answer is true: "{}" lacks required fields, and a show that
  // cannot be read is never taken as unchanged.
  EXPECT_TRUE(persisted_show_file_changed("{}", "{}"));
}

TEST(WindowStateUser, IsTheDefaultUserOrElseTheFirstEntry) {
  ShowFile show = show_with_users({"bob", "anna"});
  show.default_username = "bob";
  EXPECT_EQ(*window_state_user(show), "bob");
  show.default_username = "carl";  // set but without an entry
  // anna was added after bob but comes first, because the entries are ordered by name and not by
  // insertion.
  EXPECT_EQ(*window_state_user(show), "anna");
  // With no users there is no name to point to, so callers must check for null before they
  // dereference the result.
  EXPECT_EQ(window_state_user(show_with_users({})), nullptr);
}

TEST(WindowStates, AreReadFromAndWrittenToTheWindowStateUserOnly) {
  ShowFile show = show_with_users({"anna", "bob"});
  show.default_username = "bob";
  show.user_settings_by_username["anna"].view_settings.document_window_states[DocumentWindowType::Pdf] =
      state(9, 9, 9, 9, true);
  show.user_settings_by_username["bob"].view_settings.document_window_states[DocumentWindowType::Widgets] =
      state(1, 2, 3, 4, false);
  EXPECT_EQ(document_window_states_from_show_file(show),
            (WindowStates{{DocumentWindowType::Widgets, state(1, 2, 3, 4, false)}}));

  // Replaces the user's whole map instead of merging into it: bob's Widgets state from above is
  // gone afterwards, and anna's entry is left alone.
  set_document_window_states_on_show_file(show, {{DocumentWindowType::OscLog, state(5, 6, 7, 8, true)}});
  EXPECT_EQ(show.user_settings_by_username["bob"].view_settings.document_window_states,
            (WindowStates{{DocumentWindowType::OscLog, state(5, 6, 7, 8, true)}}));
  EXPECT_EQ(show.user_settings_by_username["anna"].view_settings.document_window_states.size(), 1u);

  ShowFile empty = show_with_users({});
  // Without any user the states are dropped; no entry is made up to hold them.
  set_document_window_states_on_show_file(empty, {{DocumentWindowType::Pdf, state(1, 1, 1, 1, true)}});
  EXPECT_TRUE(empty.user_settings_by_username.empty());
  EXPECT_TRUE(document_window_states_from_show_file(empty).empty());
}

TEST(WindowGeometry, PhysicalPixelsBecomeLogicalOnesRoundedHalfAwayFromZero) {
  EXPECT_EQ(logical_window_state({{200, -3}, {1601, 900}, 2.0}), state(100, -2, 801, 450, true));
  // Halves in both directions: -2.5 becomes -3, 2.5 becomes 3, 1.5 becomes 2 and 0.5 becomes 1.
  EXPECT_EQ(logical_window_state({{-5, 5}, {3, 1}, 2.0}), state(-3, 3, 2, 1, true));
  // A scale of zero or below cannot be divided by sensibly, so there is no result at all.
  EXPECT_EQ(logical_window_state({{0, 0}, {10, 10}, 0.0}), std::nullopt);
  EXPECT_EQ(logical_window_state({{0, 0}, {10, 10}, -1.0}), std::nullopt);
  // Sizes are unsigned, so the width of -4 / 0.001 = -4000 is held at 0 instead of wrapping round
  // to a huge number; the height is 10 / 0.001 = 10000.
  EXPECT_EQ(logical_window_state({{0, 0}, {-4, 10}, 0.001}), state(0, 0, 0, 10000, true));
  // Dividing by 0.5 gives 4000000000 and -4000000000, beyond 32 bits, so both are held at the
  // limits of int32_t. The lower limit is written as a subtraction because 2147483648 does not fit
  // in an int.
  EXPECT_EQ(logical_window_state({{2000000000, -2000000000}, {1, 1}, 0.5}),
            state(2147483647, -2147483647 - 1, 2, 2, true));
}

TEST(WindowGeometry, SightingsUpdateTheMap) {
  WindowStates states{{DocumentWindowType::Widgets, state(1, 2, 3, 4, true)},
                      {DocumentWindowType::OscLog, state(5, 6, 7, 8, false)}};
  // An absent window is marked closed and keeps its last geometry. An unreadable one is there, so
  // it is marked open, also with its old geometry. For windows with no entry yet, neither sighting
  // adds one, as there is no geometry to store.
  record_window_sighting(states, DocumentWindowType::Widgets, WindowAbsent{});
  record_window_sighting(states, DocumentWindowType::OscLog, WindowUnreadable{});
  record_window_sighting(states, DocumentWindowType::OutgoingOscLog, WindowAbsent{});
  record_window_sighting(states, DocumentWindowType::Pdf, WindowUnreadable{});
  EXPECT_EQ(states, (WindowStates{{DocumentWindowType::Widgets, state(1, 2, 3, 4, false)},
                                  {DocumentWindowType::OscLog, state(5, 6, 7, 8, true)}}));
  // A readable geometry does create the entry, and at scale 1.0 the numbers pass through
  // unchanged.
  record_window_sighting(states, DocumentWindowType::Pdf, app::WindowGeometry{{10, 20}, {800, 600}, 1.0});
  EXPECT_EQ(states.at(DocumentWindowType::Pdf), state(10, 20, 800, 600, true));
  // A zero scale reads like a window whose geometry cannot be read.
  record_window_sighting(states, DocumentWindowType::Widgets, app::WindowGeometry{{0, 0}, {1, 1}, 0.0});
  // The first sighting had marked Widgets closed, so the true here comes from the zero scale, and
  // the old geometry survives.
  EXPECT_EQ(states.at(DocumentWindowType::Widgets), state(1, 2, 3, 4, true));
}

TEST(MenuInputs, ViewModeAndVisibleCategoriesComeFromTheMenuStateUser) {
  ShowFile show = show_with_users({"anna", "bob", "zoe"});
  show.default_username = "bob";
  show.user_settings_by_username["anna"].view_settings.show_view_mode = ShowViewMode::performanceMode;
  show.user_settings_by_username["bob"].view_settings.show_view_mode = ShowViewMode::customizeViewMode;
  auto& visibility = show.user_settings_by_username["anna"].view_settings.cue_category_visibility;
  visibility[file_struct::fixed_ids::stage_management] = CueCategoryVisibility::skipped;
  visibility[file_struct::fixed_ids::lighting] = CueCategoryVisibility::visible;
  visibility[file_struct::fixed_ids::sound] = CueCategoryVisibility::hidden;

  EXPECT_EQ(get_show_view_mode_from_show_file(show, "anna"), ShowViewMode::performanceMode);
  // A name without an entry, like no name at all, falls back to the default user bob; with no
  // users the mode is editMode.
  EXPECT_EQ(get_show_view_mode_from_show_file(show, "nobody"), ShowViewMode::customizeViewMode);
  EXPECT_EQ(get_show_view_mode_from_show_file(show, std::nullopt), ShowViewMode::customizeViewMode);
  EXPECT_EQ(get_show_view_mode_from_show_file(show_with_users({}), "anna"), ShowViewMode::editMode);
  // Skipped categories count as visible; only the hidden one is left out. The result does not
  // follow the order of insertion: lighting comes first although stage management was set before
  // it.
  EXPECT_EQ(get_visible_cue_category_ids(show, "anna"),
            (std::vector{file_struct::fixed_ids::lighting, file_struct::fixed_ids::stage_management}));
  EXPECT_TRUE(get_visible_cue_category_ids(show_with_users({}), "anna").empty());
}

}  // namespace
}  // namespace document_state
