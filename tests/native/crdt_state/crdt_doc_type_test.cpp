/*
 * Checks how a JSON record becomes a shared CRDT document and comes back as JSON, as a show file
 * or through a snapshot. Top-level arrays and objects become root containers of their own, while
 * top-level primitives are gathered in a root map called "root", so the JSON read back differs in
 * shape from the record. Further tests cover the build errors, the document kind names and the
 * JSON form of event origins.
 */
#include "crdt_state/crdt_doc_type.hpp"

#include <gtest/gtest.h>

#include "crdt_state/crdt_doc_kind.hpp"
#include "crdt_state/event_origin.hpp"
#include "crdt_state/init_crdt_doc_error.hpp"
#include "file_struct/json_io/json_io.hpp"
#include "shw_file/read_shw_file.hpp"
#include "state/document/show_data.hpp"

namespace crdt_state {
namespace {

Json parse(const char* text) { return Json::parse(text); }

// A failed build is reported with its error text and yields a null pointer. EXPECT is used because
// ASSERT macros need a function that returns void.
SharedCrdtDoc build(const Json& record) {
  auto doc = CrdtDocType::initialize_top_level_from_serializable(record);
  EXPECT_TRUE(doc) << (doc ? "" : doc.error().text());
  return doc ? *doc : nullptr;
}

TEST(CrdtDocType, LaysOutPrimitivesInRootAndContainersAsRoots) {
  // The null under "c" counts as a primitive and is stored, and the empty "d" and "e" still
  // produce roots.
  auto doc = build(parse(R"({"a": 1, "b": 2.5, "c": null, "d": [], "e": {}})"));
  EXPECT_EQ(doc->to_json_value(), parse(R"({"root": {"a": 1, "b": 2.5, "c": null}, "d": [], "e": {}})"));
}

TEST(CrdtDocType, KeepsIntegersAndDoublesApart) {
  // 2^64 - 1 does not fit a signed 64-bit integer and becomes a double.
  auto doc = build(parse(R"({"big": 18446744073709551615, "neg": -5, "whole": 3.0})"));
  const Json root = doc->to_json_value()["root"];
  EXPECT_TRUE(root["big"].is_number_float());
  EXPECT_DOUBLE_EQ(root["big"].get<double>(), 18446744073709551615.0);
  EXPECT_TRUE(root["neg"].is_number_integer());
  EXPECT_EQ(root["neg"].get<int64_t>(), -5);
  EXPECT_TRUE(root["whole"].is_number_float());
  // The text must say 3.0 and not 3, or a reader of the JSON would take the value for an integer.
  EXPECT_NE(doc->to_json().find("3.0"), std::string::npos) << doc->to_json();
}

TEST(CrdtDocType, NestsContainersInsideMapsAndLists) {
  const Json record = parse(R"({"cues": [{"id": "x", "tags": ["a", [1, 2]], "pos": {"x": 1.5}}, 7, []]})");
  auto doc = build(record);
  EXPECT_EQ(doc->to_json_value()["cues"], record["cues"]);
}

// These inputs build without an error, yet no root is created, not even "root".
TEST(CrdtDocType, BuildingFromANonObjectWritesNothing) {
  for (const char* text : {"[1, 2]", "\"text\"", "null", "5"}) {
    auto doc = build(parse(text));
    EXPECT_EQ(doc->to_json_value(), Json::object()) << text;
  }
}

TEST(CrdtDocType, AShowWithoutDefaultUsernameStoresNullInRoot) {
  auto doc = build(parse(R"({"cues": [], "defaultUsername": null})"));
  const Json value = doc->to_json_value();
  // The key has to exist with a null value; leaving it out would not be the same record.
  ASSERT_TRUE(value["root"].contains("defaultUsername"));
  EXPECT_TRUE(value["root"]["defaultUsername"].is_null());
}

// A whole show goes into a document and reads back out of its JSON text as
// the same show, its default user taken from "root".
TEST(CrdtDocType, AShowReadsBackEqualFromTheDocument) {
  auto file = shw_file::read_shw_file(std::filesystem::path(ORVELLE_SOURCE_DIR) / "tests/fixtures/current/full.shw");
  ASSERT_TRUE(file) << file.error().detail;
  for (const std::optional<std::string>& user : {std::optional<std::string>("anna"), std::optional<std::string>()}) {
    file_struct::ShowFile show = file->show_file;
    // Replaces the fixture's own user, so that both a present and an absent name make the round
    // trip.
    show.default_username = user;
    auto doc = build(file_struct::json_io::write_value(show));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->to_json_value()["root"]["defaultUsername"], user ? Json(*user) : Json(nullptr));
    auto back = document_state::show_file_from_doc_json(doc->to_json());
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->default_username, user);
    EXPECT_TRUE(*back == show);
  }
}

TEST(CrdtDocType, TheInitialContentIsOneCommittedChange) {
  auto doc = build(parse(R"({"a": 1, "list": [1, 2, 3]})"));
  const auto vv = doc->oplog_vv();
  // A single entry under the document's own peer means that no other peer took part in the build.
  // The test itself never commits, so the operations seen here were committed by the build, and
  // the equal state version shows that they are all applied.
  ASSERT_EQ(vv.size(), 1u);
  EXPECT_EQ(vv.entries().front().first, doc->peer_id());
  EXPECT_EQ(doc->state_vv(), vv);
}

TEST(CrdtDocType, SnapshotRoundTripKeepsContentAndHistory) {
  auto original = build(parse(R"({"a": 1, "cues": [{"n": "1"}], "settings": {"x": true}})"));
  auto snapshot = original->export_snapshot();
  ASSERT_TRUE(snapshot);
  auto copy = CrdtDocType::initialize_from_snapshot(*snapshot);
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ((*copy)->to_json(), original->to_json());
  EXPECT_EQ((*copy)->oplog_vv(), original->oplog_vv());
  // The history is shared but the peer id must differ: two replicas writing under one peer would
  // give different operations the same id.
  EXPECT_NE((*copy)->peer_id(), original->peer_id());
}

TEST(CrdtDocType, SnapshotImportRefusesBytesThatAreNotOurs) {
  const std::vector<uint8_t> garbage = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  auto doc = CrdtDocType::initialize_from_snapshot(garbage);
  ASSERT_FALSE(doc);
  EXPECT_FALSE(doc.error().empty());
}

TEST(CrdtDocType, GetListOfAnUnknownNameIsEmptyAndFillsOnWrite) {
  auto doc = build(parse(R"({"a": 1})"));
  doc->with_document([](crdt::Document& d) {
    // Asking for an unknown root list succeeds and gives an empty handle, so a caller need not
    // create it first.
    crdt::List list = d.get_list("neverSeen");
    EXPECT_EQ(list.size(), 0u);
    // A failing ASSERT leaves only this lambda, not the test around it.
    ASSERT_TRUE(list.push(std::string("x")));
  });
  doc->commit();
  EXPECT_EQ(doc->to_json_value()["neverSeen"], parse(R"(["x"])"));
}

TEST(InitCrdtDocError, EachKindNamesItsStepBeforeTheCause) {
  using Kind = InitCrdtDocError::Kind;
  const struct {
    Kind kind;
    const char* prefix;
  } cases[] = {
      {Kind::Serialize, "Failed to serialize value to JSON: "},
      {Kind::InsertContainerIntoMap, "Failed to insert a container into a map: "},
      {Kind::InsertValueIntoMap, "Failed to insert a value into a map: "},
      {Kind::InsertContainerIntoList, "Failed to insert a container into a list: "},
      {Kind::InsertValueIntoList, "Failed to insert a value into a list: "},
  };
  for (const auto& c : cases) EXPECT_EQ((InitCrdtDocError{c.kind, "why"}).text(), std::string(c.prefix) + "why");
}

TEST(InitCrdtDocError, NestingBeyondTheLibraryLimitFailsInsteadOfCrashing) {
  Json deep = Json::array();
  // Json::array is called explicitly so that every turn adds a level; brace initialisation from a
  // single Json value may copy it instead of wrapping it.
  for (int i = 0; i < 400; ++i) deep = Json::array({deep});
  auto doc = CrdtDocType::initialize_top_level_from_serializable(Json{{"deep", deep}});
  ASSERT_FALSE(doc);
  // "deep" itself is a root list, so the levels below it are lists inserted into lists, and the
  // error kind names that step.
  EXPECT_EQ(doc.error().kind, InitCrdtDocError::Kind::InsertContainerIntoList);
}

// Matching is case-sensitive. The debug name starts with a capital, so it cannot be parsed back
// into a kind.
TEST(CrdtDocKind, OnlyTheLowerCaseTextsNameAKind) {
  EXPECT_EQ(crdt_doc_kind_from_text("show"), CrdtDocKind::Show);
  EXPECT_EQ(crdt_doc_kind_from_text("session"), CrdtDocKind::Session);
  EXPECT_EQ(crdt_doc_kind_from_text("Session"), std::nullopt);
  EXPECT_EQ(crdt_doc_kind_from_text("Show"), std::nullopt);
  EXPECT_EQ(debug_name(CrdtDocKind::Session), "Session");
}

// A variant that carries data becomes an object with the variant's name as its one key;
// BackendOrigin carries none and becomes a plain string.
TEST(EventOrigin, WritesEachVariantInItsJsonForm) {
  const window_labels::AllWindowLabels script = window_labels::DocumentWindowLabelStruct{1, window_labels::DocumentWindowType::Pdf};
  EXPECT_EQ(to_json(EventOrigin{FrontendOrigin{script}}),
            parse(R"({"Frontend": {"Document": {"document_number": 1, "window_type": "Pdf"}}})"));
  EXPECT_EQ(to_json(EventOrigin{BackendOrigin{}}), Json("Backend"));
  EXPECT_EQ(to_json(EventOrigin{ExternalOrigin{"Client-2"}}), parse(R"({"External": "Client-2"})"));
}

}  // namespace
}  // namespace crdt_state
