// The OSC API's pure steps: the address grammar, argument conversions, item
// references and the values a "get" reads, as tables of cases.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "osc/api_address.hpp"
#include "osc/api_references.hpp"
#include "osc/api_values.hpp"

namespace osc {
namespace {

using file_struct::CueCategoryId;
using file_struct::CueId;
using file_struct::ShowFile;
using Kind = OscItemSelector::Kind;

// An address that must be refused has nullopt as its expected request.
struct ParseCase {
  const char* address;
  std::optional<OscResourceRequest> expected;
};

TEST(OscApiAddresses, ResourceAddressesParseByTheirSegmentCount) {
  // Two segments after the prefix mean resource and action; four mean resource, selector kind,
  // value and action. The one accepted three-segment form is "selected-cues/set/names", whose
  // selector has an empty value because the names arrive as arguments. "cue" needs a selector
  // while "cues" refuses one, and shorthand works for categories but not for timers. Resource and
  // kind are case-sensitive, whereas the action is passed on unchecked, as "GET" shows. A trailing
  // slash makes the address invalid.
  const ParseCase cases[] = {
      {"/orvelle/cue/name/LX-1.1/get", OscResourceRequest{OscResource::Cue, OscItemSelector{Kind::Name, "LX-1.1"}, "get"}},
      {"/orvelle/cue-category/shorthand/LX/delete",
       OscResourceRequest{OscResource::CueCategory, OscItemSelector{Kind::Shorthand, "LX"}, "delete"}},
      {"/orvelle/timer/shorthand/x/get", std::nullopt},
      {"/orvelle/timer/name/Act%201/delete",
       OscResourceRequest{OscResource::Timer, OscItemSelector{Kind::Name, "Act 1"}, "delete"}},
      {"/orvelle/selected-cues/set/names",
       OscResourceRequest{OscResource::SelectedCues, OscItemSelector{Kind::Name, ""}, "set"}},
      {"/orvelle/selected-cues/get/names", std::nullopt},
      {"/orvelle/selected-cues/set", OscResourceRequest{OscResource::SelectedCues, std::nullopt, "set"}},
      {"/orvelle/selected-cues/ids/x/get",
       OscResourceRequest{OscResource::SelectedCues, OscItemSelector{Kind::Id, "x"}, "get"}},
      {"/orvelle/Cues/get", std::nullopt},
      {"/orvelle/cues/GET", OscResourceRequest{OscResource::Cues, std::nullopt, "GET"}},
      {"/orvelle/cues/get/", std::nullopt},
      {"/orvelle/cue/ID/x/get", std::nullopt},
      {"/orvelle/cues/id/x/get", std::nullopt},
      {"/orvelle/cue/get", std::nullopt},
      {"/orvelle/warnings/subscribe", OscResourceRequest{OscResource::Warnings, std::nullopt, "subscribe"}},
      {"/orvelle/network-destination/index/2/set",
       OscResourceRequest{OscResource::NetworkDestination, OscItemSelector{Kind::Index, "2"}, "set"}},
      {"/orvelle/go", std::nullopt},
      {"/other/cues/get", std::nullopt},
      {"/orvelle/", std::nullopt},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(parse_osc_resource_request(c.address), c.expected) << c.address;
}

TEST(OscApiAddresses, IdentifierSegmentsArePercentDecodedIntoValidText) {
  // A percent sign without two hex digits after it stays as written, so "50%", "%zz" and "%4" come
  // back unchanged. Decoded bytes that are not valid UTF-8 become U+FFFD: "%FF" gives one, and the
  // cut-off sequence "%e2%82" gives two, one for each byte.
  const std::pair<const char*, const char*> cases[] = {
      {"Act%201", "Act 1"}, {"50%", "50%"},          {"%zz", "%zz"},         {"%C3%A9", "\xC3\xA9"},
      {"%FF", "\xEF\xBF\xBD"}, {"%4", "%4"},        {"a%2Fb", "a/b"},      {"%e2%82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& [raw, decoded] : cases) EXPECT_EQ(percent_decode(raw), decoded) << raw;
}

TEST(OscApiAddresses, RepliesMirrorTheRequestAndOnlyReadsAskForOne) {
  // The reply marker goes in right after the "/orvelle" prefix; an address without that prefix is
  // appended whole.
  EXPECT_EQ(osc_reply_address("/orvelle/cues/get"), "/orvelle/reply/cues/get");
  EXPECT_EQ(osc_reply_address("/elsewhere/x"), "/orvelle/reply/elsewhere/x");
  // An address asks for a reply when its last segment is "get" or "subscribe", or when it is
  // exactly the version or unsubscribe address. The match is strict, so "/orvelle/version/" does
  // not ask for one.
  const std::pair<const char*, bool> cases[] = {
      {"/orvelle/cues/get", true},   {"/orvelle/cue/id/x/subscribe", true}, {"/orvelle/version", true},
      {"/orvelle/unsubscribe", true}, {"/orvelle/version/", false},          {"/orvelle/cues/set", false},
      {"/orvelle/go", false},        {"/orvelle/selected-cues/set/ids", false},
  };
  for (const auto& [address, wanted] : cases) EXPECT_EQ(message_requests_response(address), wanted) << address;
}

// Either json is set and error is unused, or json is nullopt and error must match.
struct PayloadCase {
  std::vector<Arg> args;
  std::optional<const char*> json;  // the object read
  const char* error;                 // or the start of the error text
};

TEST(OscApiAddresses, PayloadsAreOneStringHoldingAJsonObject) {
  // One hundred nested arrays are well-formed JSON, so the refusal of this payload below shows
  // that parsing has a depth limit.
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  const PayloadCase cases[] = {
      {{"{\"a\":1}"}, R"({"a":1})", ""},
      {{"[1,2]"}, std::nullopt, "OSC payload must be a JSON object"},
      {{"{}", "{}"}, std::nullopt, "Expected 1 argument(s)"},
      {{}, std::nullopt, "Expected 1 argument(s)"},
      {{std::int32_t{5}}, std::nullopt, "Expected a JSON object encoded as one OSC string argument"},
      {{"{"}, std::nullopt, "Could not parse JSON payload: "},
      {{"{\"a\":\"\xFF\"}"}, std::nullopt, "Could not parse JSON payload: "},
      {{"{\"a\":" + deep + "}"}, std::nullopt, "Could not parse JSON payload: "},
  };
  for (const PayloadCase& c : cases) {
    auto payload = osc_payload(Message{"/orvelle/cues/add", c.args});
    // A set json field marks a case that must succeed. The result is compared in compact form, so
    // whitespace in the payload does not matter.
    if (c.json) {
      ASSERT_TRUE(payload) << payload.error();
      EXPECT_EQ(compact_json(*payload), *c.json);
    } else {
      ASSERT_FALSE(payload) << *c.json;
      // Only the start is compared, because the parser's own wording follows "Could not parse JSON
      // payload: ".
      EXPECT_TRUE(payload.error().starts_with(c.error)) << payload.error();
    }
  }
}

TEST(OscApiAddresses, ForcedIdsKeepTheirPlaceOrGoLast) {
  const std::string id = "00000000-0000-4000-8000-000000000501";
  // An id already in the object is overwritten where it stands, so "port" still follows it.
  // Without one, the id is appended as the last key.
  EXPECT_EQ(compact_json(*force_object_id(Json::parse(R"({"name":"A","id":"x","port":1})"), id)),
            R"({"name":"A","id":")" + id + R"(","port":1})");
  EXPECT_EQ(compact_json(*force_object_id(Json::parse(R"({"name":"A"})"), id)), R"({"name":"A","id":")" + id + "\"}");
  // Anything but an object is refused with the same text that payload reading gives.
  EXPECT_EQ(force_object_id(Json::array(), id).error(), "OSC payload must be a JSON object");
}

TEST(OscApiAddresses, ArgumentsHaveAJsonFormAndADescription) {
  EXPECT_EQ(describe_osc_arguments({}), "no arguments");
  EXPECT_EQ(describe_osc_arguments({std::int32_t{1}, "LX 1", 0.5f}), R"(3 argument(s): Int 1, String "LX 1", Float 0.5)");
  // A float is widened to double before printing, and since 0.1 has no exact float the result is
  // 0.10000000149011612. Infinity and NaN have no JSON number and become null. A char turns into a
  // one-character string, and an invalid UTF-8 byte inside a string becomes U+FFFD.
  const std::pair<Arg, const char*> cases[] = {
      {std::int64_t{-7}, "-7"},
      {0.1f, "0.10000000149011612"},
      {std::numeric_limits<float>::infinity(), "null"},
      {std::nan(""), "null"},
      {Char{U'\u00e9'}, "\"\xC3\xA9\""},
      {true, "true"},
      {Nil{}, "null"},
      {std::string("bad \xFF byte"), "\"bad \xEF\xBF\xBD byte\""},
  };
  for (const auto& [arg, json] : cases) EXPECT_EQ(compact_json(osc_argument_json(arg)), json) << json;
  // A blob has no plain JSON form, so it is described as unsupported with an object that names its
  // type; only the beginning of that text is fixed here.
  const std::string blob = describe_osc_arguments({Blob{{1, 2}}});
  EXPECT_TRUE(blob.starts_with("1 argument(s): unsupported {\"unsupportedOscType\":")) << blob;
}

TEST(OscApiAddresses, VisibilityTimerSplitCueNumbersAndPaging) {
  // The word may arrive bare or as a JSON string with its quotes, and both give the same value.
  // Case matters, so "Hidden" is refused, and two valid words fail on the argument count.
  const std::pair<std::vector<Arg>, const char*> visibility[] = {
      {{"hidden"}, "\"hidden\""},
      {{"\"hidden\""}, "\"hidden\""},
      {{"Hidden"}, R"(Visibility must be "visible", "hidden", or "skipped")"},
      {{std::int32_t{1}}, R"(Visibility must be "visible", "hidden", or "skipped")"},
      {{"skipped", "visible"}, "Expected 1 argument(s)"},
  };
  for (const auto& [args, wanted] : visibility) {
    auto result = osc_visibility_argument(Message{"/x", args});
    // Value and error text share one expected column, so a case passes only with the right outcome
    // and the right wording.
    EXPECT_EQ(result ? compact_json(*result) : result.error(), wanted);
  }

  // A null runtime counts as absent, yet its key is still removed from the definition.
  auto plain = split_timer_definition_runtime(Json::parse(R"({"name":"A","runtime":null})"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(compact_json(plain->definition), R"({"name":"A"})");
  EXPECT_FALSE(plain->runtime);
  // The key is found wherever it stands in the object, here in front of the name.
  auto with_runtime = split_timer_definition_runtime(Json::parse(R"({"runtime":{"running":true},"name":"A"})"));
  EXPECT_EQ(compact_json(*with_runtime->runtime), R"({"running":true})");
  // Any runtime that is neither null nor an object is an error and is not dropped silently.
  EXPECT_EQ(split_timer_definition_runtime(Json::parse(R"({"runtime":5})")).error(), "runtime must be an object");

  // Whole numbers print without a decimal point, so 12.0 gives "12", and large ones print in full
  // digits instead of an exponent. Strings pass through unchanged, while booleans and NaN count as
  // no cue number at all.
  const std::pair<Arg, const char*> cue_numbers[] = {
      {12.0f, "12"}, {1.5, "1.5"}, {std::int32_t{12}, "12"}, {1e20, "100000000000000000000"},
      {"A 1", "A 1"}, {true, "Cue number is required"}, {std::nan(""), "Cue number is required"},
  };
  for (const auto& [arg, wanted] : cue_numbers) {
    auto text = osc_go_to_cue_input(arg);
    EXPECT_EQ(text ? *text : text.error(), wanted);
  }

  // A negative count reverses the direction and the steps stay positive: "page/down" with -1 goes
  // back one page, and "page/up" with -3 goes forward three.
  EXPECT_EQ(compact_json(*page_navigation_behavior("page/down", -1)), R"({"behavior":"previousPage","steps":1})");
  EXPECT_EQ(compact_json(*page_navigation_behavior("page/up", -3)), R"({"behavior":"nextPage","steps":3})");
  // The magnitude of the smallest int64 is 9223372036854775808, one more than int64 can hold, so
  // it must not be computed by negating the signed value.
  EXPECT_EQ(compact_json(*page_navigation_behavior("page/up", std::numeric_limits<std::int64_t>::min())),
            R"({"behavior":"nextPage","steps":9223372036854775808})");
  // Zero has no direction and is refused.
  EXPECT_EQ(page_navigation_behavior("page/up", 0).error(), "Page count must be a non-zero integer");
}

// Categories "Lighting"/LX and "LX"/X, a timer "Act 1", and cues LX-1.1,
// X-2 and one whose category is gone ("5").
struct ReferenceShow {
  ShowFile show;
  ReferenceShow() {
    // Keeps just the first default category, Lighting, so the one added below sits at index 2 and
    // index 3 is out of range.
    show.cue_categories.resize(1);
    // Starts as a copy, so fields not set here keep the values of the first category. Its full
    // name "LX" deliberately equals the shorthand of that category, which makes "LX" ambiguous.
    file_struct::CueCategory other = show.cue_categories[0];
    other.id = CueCategoryId::from_literal("00000000-0000-4000-8000-000000000401");
    other.full_name = "LX";
    other.short_hand = "X";
    show.cue_categories.push_back(other);
    // The default show already has the "Show" timer, so "Act 1" becomes the second one in the
    // list.
    show.settings.timers.push_back({file_struct::TimerId::from_literal("00000000-0000-4000-8000-0000000000a1"),
                                    "Act 1", "#fff", file_struct::TimerDirection::countUp, 0, false});
    auto cue = [](const char* id, const char* number, CueCategoryId category) {
      file_struct::CueState c;
      c.id = CueId::from_literal(id);
      c.cue_number = number;
      c.cue_category = category;
      return c;
    };
    // Categories decide the names: the first cue reads "LX-1.1" and the second "X-2", while the
    // third has no prefix to show and is just "5".
    show.cues = {cue("00000000-0000-4000-8000-000000000c01", "1.1", file_struct::fixed_ids::lighting),
                 cue("00000000-0000-4000-8000-000000000c02", "2", other.id),
                 cue("00000000-0000-4000-8000-000000000c03", "5",
                     CueCategoryId::from_literal("00000000-0000-4000-8000-0000000000ff"))};
  }
};

// Folds both outcomes into one string, so a table needs a single expected column.
std::string found_or_error(const ApiResult<std::string>& result) { return result ? *result : result.error(); }

struct ReferenceCase {
  OscResource resource;
  Kind kind;
  const char* value;
  const char* wanted;  // the id found, or the error text
};

TEST(OscApiReferences, SelectorsFindItemsByIdNamePositionAndShortHand) {
  ReferenceShow f;
  const char* lighting = "00000000-0000-4000-8000-000000000101";
  const char* lx = "00000000-0000-4000-8000-000000000401";
  const char* act1 = "00000000-0000-4000-8000-0000000000a1";
  // A full name wins over a shorthand, so "LX" finds the second category even when asked for by
  // shorthand. Names ignore case and whitespace. A cue name may also omit its dash, as in "lx1.1",
  // but a timer name may not swap a space for one. Ids may have braces or a URN prefix. Indexes
  // count from 1 and may carry a plus sign, but no space or decimal point; a number too large for
  // an integer is reported as invalid, not as out of range.
  const ReferenceCase cases[] = {
      {OscResource::CueCategory, Kind::Name, "LX", lx},
      {OscResource::CueCategory, Kind::Shorthand, "LX", lx},
      {OscResource::CueCategory, Kind::Name, "x", lx},
      {OscResource::CueCategory, Kind::Name, "lighting", lighting},
      {OscResource::CueCategory, Kind::Name, " L i g h t i n g ", lighting},
      {OscResource::CueCategory, Kind::Id, "{00000000-0000-4000-8000-000000000401}", lx},
      {OscResource::CueCategory, Kind::Id, "000000000000400080000000000004 01", "Cue category id must be a valid UUID"},
      {OscResource::CueCategory, Kind::Id, "URN:UUID:00000000-0000-4000-8000-000000000401", lx},
      {OscResource::CueCategory, Kind::Id, "not-a-uuid", "Cue category id must be a valid UUID"},
      {OscResource::CueCategory, Kind::Id, "00000000-0000-4000-8000-000000000999",
       "Cue category 00000000-0000-4000-8000-000000000999 was not found"},
      {OscResource::CueCategory, Kind::Name, "", "Cue category reference must be a UUID, full name, or shorthand"},
      {OscResource::CueCategory, Kind::Index, "2", lx},
      {OscResource::CueCategory, Kind::Index, "3", "Cue category index 3 is out of range"},
      {OscResource::Timer, Kind::Name, "ACT\t1", act1},
      {OscResource::Timer, Kind::Name, "Act-1", "Timer \"Act-1\" was not found"},
      {OscResource::Timer, Kind::Name, "", "Timer reference must be a UUID or full name"},
      {OscResource::Timer, Kind::Id, "00000000-0000-4000-8000-0000000000A1", act1},
      {OscResource::NetworkDestination, Kind::Index, "0", "Network destination index must be a positive integer (1-based)"},
      {OscResource::Cue, Kind::Name, "LX-1.1", "00000000-0000-4000-8000-000000000c01"},
      {OscResource::Cue, Kind::Name, "lx1.1", "00000000-0000-4000-8000-000000000c01"},
      {OscResource::Cue, Kind::Name, " LX - 1.1 ", "00000000-0000-4000-8000-000000000c01"},
      {OscResource::Cue, Kind::Name, "5", "00000000-0000-4000-8000-000000000c03"},
      {OscResource::Cue, Kind::Name, "LX-5", "Cue \"LX-5\" was not found"},
      {OscResource::Cue, Kind::Name, "", R"(Cue reference must be a UUID, a cue name (e.g. "LX-1.1"), or a 1-based index)"},
      {OscResource::Cue, Kind::Index, "2", "00000000-0000-4000-8000-000000000c02"},
      {OscResource::Cue, Kind::Index, "+2", "00000000-0000-4000-8000-000000000c02"},
      {OscResource::Cue, Kind::Index, "0", "Cue index must be a positive integer (1-based)"},
      {OscResource::Cue, Kind::Index, "-1", "Cue index must be a positive integer (1-based)"},
      {OscResource::Cue, Kind::Index, "1.0", "Cue index must be a positive integer (1-based)"},
      {OscResource::Cue, Kind::Index, " 2", "Cue index must be a positive integer (1-based)"},
      {OscResource::Cue, Kind::Index, "99", "Cue index 99 is out of range"},
      {OscResource::Cue, Kind::Index, "99999999999999999999", "Cue index must be a positive integer (1-based)"},
      {OscResource::Cues, Kind::Index, "1", "Unknown OSC resource: Cues"},
  };
  for (const ReferenceCase& c : cases) {
    // The resource and value are printed on failure, since many cases expect the same id.
    EXPECT_EQ(found_or_error(resolve_set_target_id(f.show, c.resource, OscItemSelector{c.kind, c.value})), c.wanted)
        << debug_name(c.resource) << " " << c.value;
  }
}

TEST(OscApiReferences, ArgumentsBecomeSelectors) {
  struct Case {
    Arg arg;
    // True when the address asks for a position, so a number is read as an index; otherwise the
    // same number is read as a name.
    bool index_form;
    std::optional<OscItemSelector> wanted;
    const char* error;
  };
  // Only a string that is a UUID exactly as it stands becomes an id; with a leading space it stays
  // a name, untrimmed. Whole floats work as indexes, and 1e30 is clamped to the largest int64,
  // 9223372036854775807. The value 2.5 is refused as an index but is usable as the name "2.5". A
  // boolean fits neither form.
  const Case cases[] = {
      {"00000000-0000-4000-8000-000000000401", false, OscItemSelector{Kind::Id, "00000000-0000-4000-8000-000000000401"}, ""},
      {" 00000000-0000-4000-8000-000000000401", false, OscItemSelector{Kind::Name, " 00000000-0000-4000-8000-000000000401"}, ""},
      {std::int32_t{2}, true, OscItemSelector{Kind::Index, "2"}, ""},
      {std::int32_t{2}, false, OscItemSelector{Kind::Name, "2"}, ""},
      {2.0f, true, OscItemSelector{Kind::Index, "2"}, ""},
      {1e30, true, OscItemSelector{Kind::Index, "9223372036854775807"}, ""},
      {2.5f, true, std::nullopt, "Item index must be a positive integer"},
      {2.5f, false, OscItemSelector{Kind::Name, "2.5"}, ""},
      {true, false, std::nullopt, "Item reference must be a UUID or a name"},
      {Char{U'x'}, true, std::nullopt, "Item index must be a positive integer"},
  };
  for (const Case& c : cases) {
    auto selector = selector_for_argument(c.arg, c.index_form);
    if (c.wanted) {
      // If the call fails, a default selector is compared instead, so the case fails without
      // reading a missing value.
      EXPECT_EQ(selector ? *selector : OscItemSelector{}, *c.wanted);
    } else {
      // An unexpected success yields "ok", which matches none of the error texts.
      EXPECT_EQ(selector ? std::string("ok") : selector.error(), c.error);
    }
  }
}

TEST(OscApiReferences, SelectedCueListsResolveEveryArgument) {
  ReferenceShow f;
  struct Case {
    Kind kind;
    std::vector<Arg> args;
    std::vector<std::string> ids;
    const char* error;
  };
  const std::string c1 = "00000000-0000-4000-8000-000000000c01", c2 = "00000000-0000-4000-8000-000000000c02";
  // One string may hold several references split at commas, so "lx-1.1, x-2" gives two ids. A
  // string with nothing between its commas is an error, yet a message without arguments gives an
  // empty list. Results follow argument order and keep duplicates: indexes "2" and "2" give the
  // same cue twice. Errors count arguments from 1.
  const Case cases[] = {
      {Kind::Name, {"lx-1.1, x-2"}, {c1, c2}, ""},
      {Kind::Name, {", ,"}, {}, "No cue references were supplied in the arguments"},
      {Kind::Id, {std::int32_t{5}}, {}, "Argument 1 must be a cue UUID string"},
      {Kind::Id, {c1, 2.5f}, {}, "Argument 2 must be a cue UUID"},
      {Kind::Index, {"2", "2"}, {c2, c2}, ""},
      {Kind::Index, {"+2", 1.0f}, {c2, c1}, ""},
      {Kind::Index, {"two"}, {}, "Argument 1 must be a 1-based integer cue index"},
      {Kind::Name, {true}, {}, "Argument 1 must be a cue name"},
      {Kind::Id, {" " + c2 + " "}, {c2}, ""},
      {Kind::Name, {}, {}, ""},
      {Kind::Index, {std::int32_t{9}}, {}, "Cue index 9 is out of range"},
  };
  for (const Case& c : cases) {
    auto ids = selected_cues_set_cue_ids(Message{"/orvelle/selected-cues/set/x", c.args}, f.show, c.kind);
    // An empty error text marks a case that must succeed.
    if (*c.error) {
      EXPECT_EQ(ids ? std::string("ok") : ids.error(), c.error);
    } else {
      EXPECT_EQ(ids ? *ids : std::vector<std::string>{}, c.ids);
    }
  }
}

TEST(OscApiValues, GetsAnswerItemsListsSelectionsAndWarnings) {
  ReferenceShow f;
  crdt_state::SessionDocRoot session;
  // Ann's edit selection mixes an unreadable id, one cue written in both letter cases and an order
  // unlike the show's. The expected answer lists LX-1.1 once and then 5: bad ids are dropped,
  // duplicates merged and the show's cue order used.
  session.selected_cues_edit_by_username["ann"] = {{"00000000-0000-4000-8000-000000000c03"}, {"nonsense"},
                                                   {"00000000-0000-4000-8000-000000000C01"},
                                                   {"00000000-0000-4000-8000-000000000c01"}};
  // A different cue is selected for performance mode, so the answer tells which of the two maps
  // was read.
  session.selected_cues_performance_by_username["ann"] = {{"00000000-0000-4000-8000-000000000c02"}};
  // Bob's selection must not appear in any answer, because the state below reads as "ann".
  session.selected_cues_edit_by_username["bob"] = {{"00000000-0000-4000-8000-000000000c02"}};
  // Only "Act 1" has a stored runtime. The "Show" timer has none, and its answer must still
  // contain a stopped runtime with zero times.
  session.root.timers["00000000-0000-4000-8000-0000000000a1"] = {true, 10, 0};
  ApiReadState state{f.show, session, "ann", true};
  struct Case {
    const char* address;
    bool edit_mode;
    const char* wanted;
  };
  const Case cases[] = {
      {"/orvelle/cues/get", true,
       R"([{"id":"00000000-0000-4000-8000-000000000c01","name":"LX-1.1"},{"id":"00000000-0000-4000-8000-000000000c02","name":"X-2"},{"id":"00000000-0000-4000-8000-000000000c03","name":"5"}])"},
      {"/orvelle/selected-cues/get", true,
       R"([{"id":"00000000-0000-4000-8000-000000000c01","name":"LX-1.1"},{"id":"00000000-0000-4000-8000-000000000c03","name":"5"}])"},
      {"/orvelle/selected-cues/get", false, R"([{"id":"00000000-0000-4000-8000-000000000c02","name":"X-2"}])"},
      {"/orvelle/selected-cues/ids/x/get", true,
       "Item references are not supported for this resource: /orvelle/selected-cues/ids/x/get"},
      {"/orvelle/warnings/get", true, R"({"disabledWarningTypes":[]})"},
      {"/orvelle/timer/index/1/get", true,
       R"({"definition":{"id":"00000000-0000-4000-8000-000000000001","name":"Show","color":"#7033FF","direction":"countUp","startingAt":0,"allowNegative":false},"runtime":{"running":false,"startTime":0,"stashedTime":0}})"},
      {"/orvelle/timer/name/act1/get", true,
       R"({"definition":{"id":"00000000-0000-4000-8000-0000000000a1","name":"Act 1","color":"#fff","direction":"countUp","startingAt":0,"allowNegative":false},"runtime":{"running":true,"startTime":10.0,"stashedTime":0.0}})"},
      {"/orvelle/cue-categories/get", true,
       R"([{"id":"00000000-0000-4000-8000-000000000101","name":"Lighting"},{"id":"00000000-0000-4000-8000-000000000401","name":"LX"}])"},
      {"/orvelle/cue/index/7/get", true, "Cue index 7 is out of range"},
  };
  for (const Case& c : cases) {
    // One state serves all cases, so the mode has to be set again for each of them.
    state.edit_mode = c.edit_mode;
    // The address is passed beside the parsed request because the error for an unsupported item
    // reference quotes it. The parse result is dereferenced directly, so each address in the table
    // must be one the parser accepts.
    auto value = resource_value(*parse_osc_resource_request(c.address), c.address, state);
    EXPECT_EQ(value ? compact_json(*value) : value.error(), c.wanted) << c.address;
  }
  auto cue = resource_value(*parse_osc_resource_request("/orvelle/cue/index/1/get"), "", state);
  ASSERT_TRUE(cue);
  // The id comes first in the full cue object, so the key order of the reply matters here. The
  // subscription id is then taken from that same value.
  EXPECT_EQ(cue->begin().key(), "id");
  EXPECT_EQ(osc_subscription_resource_id(OscResource::Cue, *cue), "00000000-0000-4000-8000-000000000c01");
}

}  // namespace
}  // namespace osc
