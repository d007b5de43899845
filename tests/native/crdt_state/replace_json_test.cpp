/*
 * Checks what replace_json leaves in a document and which containers survive it. The tests build a
 * document, replace its content and compare the JSON; where the JSON alone cannot tell, they
 * compare version vectors or the operation that created a container. Entries missing from the new
 * value are deleted from maps, a nested container of the same kind is generally kept and updated,
 * and root lists that are named are refilled with new elements.
 */
#include "crdt_state/replace_json.hpp"

#include <gtest/gtest.h>

#include "crdt_state/crdt_doc_type.hpp"
#include "crdt_state/json_scalar.hpp"

namespace crdt_state {
namespace {

Json parse(const char* text) { return Json::parse(text); }

SharedCrdtDoc build(const char* text) {
  auto doc = CrdtDocType::initialize_top_level_from_serializable(parse(text));
  EXPECT_TRUE(doc);
  return *doc;
}

// The creating operation of the container found at a path of the document,
// so that a test can tell a kept container from a new one.
crdt::OpId creator_of(CrdtDocType& doc, const std::string& root, const std::string& key) {
  // The entry must hold a map or a list, as std::get throws for anything else. The id is returned
  // by value, so it can be compared after a later replace has removed the container.
  return doc.with_document([&](crdt::Document& d) {
    auto item = d.get_map(root).get(key);
    EXPECT_TRUE(item.has_value());
    if (auto* map = std::get_if<crdt::Map>(&*item)) return map->ref().creator;
    return std::get<crdt::List>(*item).ref().creator;
  });
}

TEST(ReplaceJson, RefusesAnythingButAnObjectAndChangesNothing) {
  auto doc = build(R"({"a": 1, "cues": [1]})");
  const std::string before = doc->to_json();
  // The version is compared as well as the JSON, because operations that rewrite equal values
  // would not show in the text.
  const auto vv = doc->oplog_vv();
  for (const char* text : {"[1]", "\"x\"", "null"}) {
    auto result = doc->replace_json(parse(text));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "CRDT state must be a JSON object");
  }
  EXPECT_EQ(doc->to_json(), before);
  EXPECT_EQ(doc->oplog_vv(), vv);
}

TEST(ReplaceJson, BringsTheDocumentToTheNewValue) {
  auto doc = build(R"({"a": 1, "b": "x", "cues": [1, 2], "settings": {"k": 1, "gone": 2}})");
  const Json target = parse(R"({"a": 2, "cues": [{"n": 1}], "settings": {"k": [1], "new": {"z": null}}})");
  ASSERT_TRUE(doc->replace_json(target));
  // "b" and "gone" are missing from the target and disappear. "k" turns from a number into a list,
  // and "a" is given at the top level but is stored under "root".
  EXPECT_EQ(doc->to_json_value(),
            parse(R"({"root": {"a": 2}, "cues": [{"n": 1}], "settings": {"k": [1], "new": {"z": null}}})"));
}

// A root list missing from the new value keeps its items, unlike a missing map entry, which is
// deleted. Emptying a list takes an explicit [].
TEST(ReplaceJson, RootListsNotNamedAreLeftAsTheyAre) {
  auto doc = build(R"({"cues": [1, 2], "cueCategories": [3]})");
  ASSERT_TRUE(doc->replace_json(parse(R"({"cueCategories": []})")));
  const Json value = doc->to_json_value();
  EXPECT_EQ(value["cues"], parse("[1, 2]"));
  EXPECT_EQ(value["cueCategories"], Json::array());
}

TEST(ReplaceJson, CommitsWhatItChanged) {
  auto doc = build(R"({"a": 1})");
  const auto before = doc->oplog_vv();
  ASSERT_TRUE(doc->replace_json(parse(R"({"a": 2})")));
  // Greater means that the new version contains the whole old one plus more: the replacement adds
  // to the history and does not restart it.
  EXPECT_EQ(doc->oplog_vv().compare(before), crdt::VersionOrder::Greater);
  // Nothing may stay pending, so a caller can export updates right after replacing without a
  // commit of its own.
  EXPECT_FALSE(doc->with_document([](crdt::Document& d) { return d.has_uncommitted(); }));
}

// A record key named "root" that holds an object fills the same root map that otherwise takes the
// primitives. Its "timers" entry gets a new creator although old and new value are equal, which
// sets it apart from the "settings" entries in the next test.
TEST(ReplaceJson, SessionRootTimersAreDeletedAndCreatedAgain) {
  auto doc = build(R"({"cueStandbyStates": {}, "root": {"timers": {}}})");
  const crdt::OpId before = creator_of(*doc, "root", "timers");
  ASSERT_TRUE(doc->replace_json(parse(R"({"cueStandbyStates": {}, "root": {"timers": {}}})")));
  EXPECT_EQ(doc->to_json_value()["root"], parse(R"({"timers": {}})"));
  EXPECT_FALSE(creator_of(*doc, "root", "timers") == before);
}

TEST(ReplaceJson, AMapEntryKeepsAContainerOfTheSameKindAndReplacesAnotherKind) {
  auto doc = build(R"({"settings": {"list": [1, 2], "other": [3]}})");
  const crdt::OpId list = creator_of(*doc, "settings", "list");
  const crdt::OpId other = creator_of(*doc, "settings", "other");
  ASSERT_TRUE(doc->replace_json(parse(R"({"settings": {"list": [9], "other": {"m": 1}}})")));
  // [1, 2] became [9] inside the same list, so the creator is unchanged; a list cannot turn into a
  // map, so "other" needed a new container.
  EXPECT_TRUE(creator_of(*doc, "settings", "list") == list);
  EXPECT_FALSE(creator_of(*doc, "settings", "other") == other);
  EXPECT_EQ(doc->to_json_value()["settings"], parse(R"({"list": [9], "other": {"m": 1}})"));
}

TEST(ReplaceJson, AListIsRebuiltEvenWhenItsItemsAreEqual) {
  auto doc = build(R"({"cues": [{"n": 1}, {"n": 2}, {"n": 3}]})");
  // creator_of looks up entries of root maps only, so an element of a root list needs its own
  // lookup.
  auto first_element = [&] {
    return doc->with_document([](crdt::Document& d) {
      return std::get<crdt::Map>(*d.get_list("cues").get(0)).ref().creator;
    });
  };
  const crdt::OpId before = first_element();
  ASSERT_TRUE(doc->replace_json(parse(R"({"cues": [{"n": 1}, {"n": 2}, {"n": 3}]})")));
  EXPECT_EQ(doc->to_json_value()["cues"], parse(R"([{"n": 1}, {"n": 2}, {"n": 3}])"));
  // Equal content does not preserve identity: the first element is a new map, so code that
  // remembers an element's container must look it up again after a replace.
  EXPECT_FALSE(first_element() == before);
}

TEST(ReplaceJson, APrimitiveReplacesAChildContainer) {
  auto doc = build(R"({"settings": {"k": {"deep": 1}}})");
  ASSERT_TRUE(doc->replace_json(parse(R"({"settings": {"k": "flat"}})")));
  EXPECT_EQ(doc->to_json_value()["settings"], parse(R"({"k": "flat"})"));
}

TEST(ReplaceJson, ReplicatesToAnotherReplica) {
  auto doc = build(R"({"cues": [1], "settings": {"a": 1}})");
  // The second replica has to come from a snapshot. Building it from the same JSON would give it
  // operations of its own, unrelated to those of the original.
  auto copy = CrdtDocType::initialize_from_snapshot(*doc->export_snapshot());
  ASSERT_TRUE(copy);
  // Taken before the replace, so the exported update holds just what the copy lacks.
  const auto since = (*copy)->oplog_vv();
  ASSERT_TRUE(doc->replace_json(parse(R"({"cues": [2, 3], "settings": {"b": 2}})")));
  auto update = doc->export_updates(since);
  ASSERT_TRUE(update);
  ASSERT_TRUE((*copy)->import(*update));
  EXPECT_EQ((*copy)->to_json(), doc->to_json());
}

// Integers and doubles map to different scalar types, so -5 must arrive as int64_t and not as a
// double. Arrays and objects give an empty result even when they have no items, because a scalar
// cannot hold a container.
TEST(JsonToCrdtValue, ConvertsPrimitivesAndRefusesContainers) {
  EXPECT_EQ(*json_to_crdt_value(Json(nullptr)), crdt::Scalar{});
  EXPECT_EQ(*json_to_crdt_value(Json(true)), crdt::Scalar{true});
  EXPECT_EQ(*json_to_crdt_value(Json(-5)), crdt::Scalar{int64_t{-5}});
  EXPECT_EQ(*json_to_crdt_value(Json(2.5)), crdt::Scalar{2.5});
  EXPECT_EQ(*json_to_crdt_value(Json("s")), crdt::Scalar{std::string("s")});
  EXPECT_FALSE(json_to_crdt_value(Json::array()));
  EXPECT_FALSE(json_to_crdt_value(Json::object()));
}

}  // namespace
}  // namespace crdt_state
