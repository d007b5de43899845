// Who hears an event: the delivery rules for all windows, one window and the
// windows of one document, and the checks on names and payloads.
#include <gtest/gtest.h>

#include <algorithm>

#include "menu_bar_and_events/event_bus.hpp"

namespace events {
namespace {

// A registration without a label. Such a listener hears every target in the table below; only
// all_but can leave it out, because that looks at the webview.
std::optional<std::string> any() { return std::nullopt; }

TEST(ListenerHears, DeliveryRules) {
  // The listener column is the label a handler was registered for, not the webview it runs in.
  // Document membership comes from parsing that label: 12 does not match 2 although the digit
  // occurs in it, "+02" reads as 2, and the lower-case kind "pdf" does not parse, so that label
  // belongs to no document.
  struct Case {
    const char* what;
    std::optional<std::string> listener;
    EventTarget target;
    bool hears;
  } cases[] = {
      {"any target hears all", any(), EventTarget::all(), true},
      {"any target hears one window", any(), EventTarget::window("Document:1-Pdf"), true},
      {"any target hears a document", any(), EventTarget::of_document(5), true},
      {"label hears all", "Welcome", EventTarget::all(), true},
      {"label hears its window", "Document:1-Pdf", EventTarget::window("Document:1-Pdf"), true},
      {"label misses another window", "Document:1-Widgets", EventTarget::window("Document:1-Pdf"), false},
      {"document 2 widgets", "Document:2-Widgets", EventTarget::of_document(2), true},
      {"document 12 is not document 2", "Document:12-Pdf", EventTarget::of_document(2), false},
      {"welcome is no document", "Welcome", EventTarget::of_document(2), false},
      {"MobileMain is document 1", "MobileMain", EventTarget::of_document(1), true},
      {"MobileMain is not document 2", "MobileMain", EventTarget::of_document(2), false},
      {"every kind of the document", "Document:2-OutgoingOscLog", EventTarget::of_document(2), true},
      {"unparsable label", "Document:2-pdf", EventTarget::of_document(2), false},
      {"non-canonical label still parses", "Document:+02-OscLog", EventTarget::of_document(2), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(listener_hears(c.listener, c.target), c.hears);
  }
}

// An event bus whose sink records the deliveries in order. The sink captures this, so the object
// must stay where it was built.
struct Bus {
  EventBus bus;
  std::vector<Delivery> delivered;
  Bus() {
    bus.set_sink([this](Delivery d) { delivered.push_back(std::move(d)); });
  }
  // Has one entry per delivery, so a webview that was called twice would appear twice.
  std::vector<std::string> webviews() const {
    std::vector<std::string> out;
    for (const auto& d : delivered) out.push_back(d.webview);
    return out;
  }
};

TEST(EventBus, TwoWindowsOfOneDocumentAndOneOfAnother) {
  Bus b;
  for (const char* label : {"Document:1-Pdf", "Document:1-Widgets", "Document:2-Pdf", "Welcome"}) {
    // The same handler id, 1, is used in each webview: ids need to be distinct only within one
    // webview.
    ASSERT_TRUE(b.bus.listen(label, "ServerStatusUpdate", 1, std::string(label)).has_value());
  }
  ASSERT_TRUE(emit_event_to_document(b.bus, 1, AppEvent::ServerStatusUpdate, Json(true)).has_value());
  EXPECT_EQ(b.webviews(), (std::vector<std::string>{"Document:1-Pdf", "Document:1-Widgets"}));
  EXPECT_EQ(b.delivered[0].payload_json, "true");
  EXPECT_EQ(b.delivered[0].handler_ids, std::vector<uint32_t>{1});

  b.delivered.clear();
  // An emit that reaches nobody is still a success; the result reports only whether the event
  // could be sent.
  ASSERT_TRUE(b.bus.emit_event_to("Document:2-Pdf", AppEvent::WindowTitleChange, Json("Hamlet - edited")).has_value());
  EXPECT_TRUE(b.delivered.empty());  // nobody listens for that name
  ASSERT_TRUE(b.bus.listen("Document:2-Pdf", "WindowTitleChange", 7, std::string("Document:2-Pdf")).has_value());
  // Welcome registers without a label, so it also hears events aimed at another window and appears
  // in the list below.
  ASSERT_TRUE(b.bus.listen("Welcome", "WindowTitleChange", 3, any()).has_value());
  ASSERT_TRUE(b.bus.emit_event_to("Document:2-Pdf", AppEvent::WindowTitleChange, Json("Hamlet - edited")).has_value());
  EXPECT_EQ(b.webviews(), (std::vector<std::string>{"Document:2-Pdf", "Welcome"}));
}

// A window's own change goes to every other window and never back to it,
// whatever its listeners are registered for.
TEST(EventBus, AllButOneWebviewSkipsOnlyThatWebview) {
  Bus b;
  ASSERT_TRUE(b.bus.listen("Document:1-Pdf", "crdt_update_1", 1, any()).has_value());
  // The excluded webview has both kinds of registration, one without a label and one for itself.
  // The exclusion goes by the webview, so neither handler is called.
  ASSERT_TRUE(b.bus.listen("Document:1-Pdf", "crdt_update_1", 2, std::string("Document:1-Pdf")).has_value());
  ASSERT_TRUE(b.bus.listen("Document:1-Widgets", "crdt_update_1", 1, any()).has_value());
  ASSERT_TRUE(b.bus.listen("Document:2-Pdf", "crdt_update_1", 1, std::string("Document:2-Pdf")).has_value());
  ASSERT_TRUE(b.bus.emit("crdt_update_1", EventTarget::all_but("Document:1-Pdf"), Json(nullptr)).has_value());
  EXPECT_EQ(b.webviews(), (std::vector<std::string>{"Document:1-Widgets", "Document:2-Pdf"}));
  // reaches asks the same question for a single webview and sends nothing.
  EXPECT_FALSE(b.bus.reaches("crdt_update_1", EventTarget::all_but("Document:1-Pdf"), "Document:1-Pdf"));
  EXPECT_TRUE(b.bus.reaches("crdt_update_1", EventTarget::all_but("Document:1-Pdf"), "Document:1-Widgets"));
}

// Whether anyone hears an event is what an emit of it would deliver.
TEST(EventBus, HeardIsWhetherAnEmitWouldReachAnyone) {
  Bus b;
  // The webview is "log" but the registration is for "Document:1-OscLog", so the rows show which
  // of the two a target is matched against: document and window targets use the registration,
  // all_but uses the webview.
  ASSERT_TRUE(b.bus.listen("log", "osc_log_message", 1, std::string("Document:1-OscLog")).has_value());
  // Without a label this listener hears even document 3, yet leaving out Welcome itself leaves
  // nobody.
  ASSERT_TRUE(b.bus.listen("Welcome", "Message", 1, any()).has_value());
  struct Case {
    const char* event;
    EventTarget target;
    bool heard;
  } cases[] = {
      {"osc_log_message", EventTarget::of_document(1), true},
      {"osc_log_message", EventTarget::of_document(2), false},
      {"osc_log_message", EventTarget::window("Document:1-Pdf"), false},
      {"osc_log_message", EventTarget::all_but("log"), false},
      {"osc_send_log_message", EventTarget::of_document(1), false},
      {"Message", EventTarget::of_document(3), true},
      {"Message", EventTarget::all_but("Welcome"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.event) + " to " + c.target.label + std::to_string(c.target.document));
    EXPECT_EQ(b.bus.heard(c.event, c.target), c.heard);
    // The emit that follows is the control: heard must predict whether this list fills up again.
    b.delivered.clear();
    ASSERT_TRUE(b.bus.emit(c.event, c.target, Json(nullptr)).has_value());
    EXPECT_EQ(!b.delivered.empty(), c.heard);
  }
  // With no sink nothing can be delivered, so heard is false even though a listener is registered.
  EventBus without_sink;
  ASSERT_TRUE(without_sink.listen("log", "osc_log_message", 1, any()).has_value());
  EXPECT_FALSE(without_sink.heard("osc_log_message", EventTarget::all()));
}

TEST(EventBus, OneCallPerWebviewWithEveryMatchingHandler) {
  Bus b;
  // Handlers 4 and 9 listen to the same event under different registrations and must share one
  // delivery. Handler 5 listens to another event and has to stay out of it.
  ASSERT_TRUE(b.bus.listen("Document:1-Pdf", "RecentFilesChange", 4, any()).has_value());
  ASSERT_TRUE(b.bus.listen("Document:1-Pdf", "RecentFilesChange", 9, std::string("Document:1-Pdf")).has_value());
  ASSERT_TRUE(b.bus.listen("Document:1-Pdf", "ThemeChange", 5, any()).has_value());
  ASSERT_TRUE(b.bus.emit_event(AppEvent::RecentFilesChange, Json::array()).has_value());
  ASSERT_EQ(b.delivered.size(), 1u);
  EXPECT_EQ(b.delivered[0].handler_ids, (std::vector<uint32_t>{4, 9}));
}

TEST(EventBus, UnlistenAndForgetStopDelivery) {
  Bus b;
  ASSERT_TRUE(b.bus.listen("A", "Message", 1, any()).has_value());
  ASSERT_TRUE(b.bus.listen("A", "Message", 2, any()).has_value());
  ASSERT_TRUE(b.bus.listen("B", "Message", 1, any()).has_value());
  // Removes a single handler. Handler 2 of A stays, and so does B's handler, although it has the
  // same id 1.
  b.bus.unlisten("A", "Message", 1);
  ASSERT_TRUE(b.bus.emit("Message", EventTarget::all(), Json("hi")).has_value());
  ASSERT_EQ(b.delivered.size(), 2u);
  EXPECT_EQ(b.delivered[0].handler_ids, std::vector<uint32_t>{2});
  b.delivered.clear();
  // Drops whatever the webview had registered, so only B is left.
  b.bus.forget_webview("A");
  ASSERT_TRUE(b.bus.emit("Message", EventTarget::all(), Json("hi")).has_value());
  EXPECT_EQ(b.webviews(), std::vector<std::string>{"B"});
}

TEST(EventBus, StreamNamesAreDistinct) {
  Bus b;
  // Names are compared whole: "crdt_update_1" is the beginning of "crdt_update_17" but does not
  // match it. The literal name emitted at the end also pins the spelling that crdt_update_event
  // gives.
  ASSERT_TRUE(b.bus.listen("Document:1-Pdf", crdt_update_event(1), 1, any()).has_value());
  ASSERT_TRUE(b.bus.emit(crdt_update_event(7), EventTarget::all(), Json(nullptr)).has_value());
  ASSERT_TRUE(b.bus.emit(crdt_update_event(17), EventTarget::all(), Json(nullptr)).has_value());
  EXPECT_TRUE(b.delivered.empty());
  ASSERT_TRUE(b.bus.emit("crdt_update_1", EventTarget::all(), Json(nullptr)).has_value());
  EXPECT_EQ(b.delivered.size(), 1u);
}

TEST(EventBus, IllegalNamesAreRefusedAndNothingIsSent) {
  Bus b;
  ASSERT_TRUE(b.bus.listen("A", "x", 1, any()).has_value());
  // Refused are the empty name, spaces, ASCII punctuation outside the allowed few, an emoji, and
  // byte sequences that are not valid UTF-8.
  for (const char* name : {"", "has space", "semi;colon", "quote\"", "dot.name", "emoji\xF0\x9F\x8E\xAD",
                           "bad\xC3", "overlong\xC0\xAF"}) {
    SCOPED_TRACE(name);
    auto sent = b.bus.emit(name, EventTarget::all(), Json(nullptr));
    ASSERT_FALSE(sent.has_value());
    // The error repeats the name byte for byte, even where it is not valid UTF-8.
    EXPECT_EQ(sent.error().text(), std::string("Illegal event name: ") + name);
    // Listening applies the same check as emitting, so nobody can wait for a name that could never
    // be sent.
    EXPECT_FALSE(b.bus.listen("A", name, 2, any()).has_value());
  }
  EXPECT_TRUE(b.delivered.empty());
  // Allowed are letters and digits, also beyond ASCII, and the four signs "-", "/", ":" and "_".
  for (const char* name : {"crdt_update_3", "a-b/c:d_e", "Szen\xC3\xA9", "\xE5\xB9\x95", "x\xC2\xB2"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(is_valid_event_name(name));
  }
  // An application event whose name failed the check could never be emitted, so the whole
  // catalogue is tried.
  for (auto name : kAppEventNames) EXPECT_TRUE(is_valid_event_name(name)) << name;
}

TEST(EventBus, CatalogueNamesAreTheVariantNames) {
  // The count and the two positions below are pinned: adding an event changes the count, and
  // putting one before SuccessMessage also shifts 29 and 30.
  EXPECT_EQ(kAppEventNames.size(), 47u);
  EXPECT_EQ(as_ref(AppEvent::GotoCue), "GotoCue");
  EXPECT_EQ(as_ref(AppEvent::SuccessMessage), "SuccessMessage");
  EXPECT_EQ(static_cast<int>(AppEvent::SuccessMessage), 29);
  EXPECT_EQ(static_cast<int>(AppEvent::FailureMessage), 30);
  EXPECT_EQ(as_ref(AppEvent::LoadFile), "LoadFile");
  EXPECT_EQ(app_event_from_name("RecentFilesChange"), AppEvent::RecentFilesChange);
  EXPECT_EQ(app_event_from_name("recentFilesChange"), std::nullopt);
}

TEST(EventPayload, BytesTravelAsBase64AndTextStaysText) {
  Json payload = Json::object();
  payload["origin"] = "Backend";
  payload["docKind"] = "show";
  // Binary values become an object with the single key "$bytes" holding base64: the bytes 0, 1, 2,
  // 255 give "AAEC/w==", and no bytes give the empty string.
  payload["update"] = Json::binary({0, 1, 2, 255});
  payload["vv"] = Json::binary({});
  // Markup and the line separator U+2028 come through unchanged: the text is plain JSON with no
  // extra escaping for HTML.
  payload["note"] = "</script><b>\u2028";
  payload["protocolVersion"] = 1;
  auto text = payload_to_page_json(payload);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text,
            "{\"origin\":\"Backend\",\"docKind\":\"show\",\"update\":{\"$bytes\":\"AAEC/w==\"},\"vv\":{\"$bytes\":\"\"},"
            "\"note\":\"</script><b>\u2028\",\"protocolVersion\":1}");
}

// The page form of a payload: the core's byte values as base64 markers, the
// payload's own marker-shaped objects escaped; a page's payload read back
// (what another page's emit relays) is the same value.
TEST(EventPayload, ObjectsThatLookLikeMarkersAreNotTakenForBytes) {
  struct Case {
    const char* what;
    Json value;
    const char* page_json;
  };
  // Holds a real binary value next to an ordinary object that merely looks like its page form, so
  // one payload needs both treatments at once.
  Json with_bytes = Json::object();
  with_bytes["data"] = Json::binary({1});
  with_bytes["note"] = Json::parse(R"({"$bytes":"AA=="})");
  // A single-key object whose key is one or more "$" followed by "bytes" gets one more "$" on the
  // way out and loses one on the way back. So "$bytes" becomes "$$bytes" and "$$bytes" becomes
  // "$$$bytes", at each nesting level. With a second key beside it the object cannot be a marker
  // and is left alone.
  const Case cases[] = {
      {"a lone lookalike", Json::parse(R"({"cue":{"$bytes":"AQ=="}})"), R"({"cue":{"$$bytes":"AQ=="}})"},
      {"an escaped-looking key", Json::parse(R"([{"$$bytes":{"$bytes":2}}])"), R"([{"$$$bytes":{"$$bytes":2}}])"},
      {"beside real bytes", with_bytes, R"({"data":{"$bytes":"AQ=="},"note":{"$$bytes":"AA=="}})"},
      {"a key with more beside it", Json::parse(R"({"$bytes":1,"x":2})"), R"({"$bytes":1,"x":2})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto text = payload_to_page_json(c.value);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.page_json);
    auto back = payload_from_page(Json::parse(*text));
    ASSERT_TRUE(back.has_value()) << back.error();
    // Compares values and not text, so real bytes must come back as binary and lookalikes as
    // ordinary objects.
    EXPECT_EQ(*back, c.value);
  }
}

TEST(EventPayload, APagesMarkerThatHoldsNoBase64IsRefused) {
  // One marker holds a number and not a string; the other holds characters outside the base64
  // alphabet and sits inside an array, so nested values are checked as well.
  for (const char* json : {R"({"$bytes":3})", R"([{"$bytes":"%%"}])"}) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(payload_from_page(Json::parse(json)).has_value());
  }
}

TEST(EventPayload, InvalidUtf8IsReplacedNotFatal) {
  auto text = payload_to_page_json(Json(std::string("a\xFFz")));
  ASSERT_TRUE(text.has_value());
  // The single bad byte becomes the replacement character U+FFFD, while the letters around it
  // stay.
  EXPECT_EQ(*text, "\"a\xEF\xBF\xBDz\"");
}

TEST(EventPayload, ExcessiveNestingIsAnErrorAndNothingIsSent) {
  Json deep = Json::array();
  // Wraps the array in itself 600 times. The depth is the only thing wrong with this payload.
  for (int i = 0; i < 600; ++i) deep = Json::array({std::move(deep)});
  Bus b;
  ASSERT_TRUE(b.bus.listen("A", "Message", 1, any()).has_value());
  auto sent = b.bus.emit("Message", EventTarget::all(), deep);
  ASSERT_FALSE(sent.has_value());
  // The kind separates a payload that cannot be written from a refused name or a full backlog.
  EXPECT_EQ(sent.error().kind, EmitError::Kind::Payload);
  EXPECT_TRUE(b.delivered.empty());
}

// A sink that reads values (the platform's) gets the payload itself, shared
// by the deliveries of one emit and not copied, and no text; a payload that
// could not be written for a page is still refused.
TEST(EventBus, ASinkOfValuesGetsThePayloadItselfAndNoText) {
  // Built without the Bus helper, because the sink has to be registered as one that reads values.
  EventBus bus;
  std::vector<Delivery> delivered;
  bus.set_sink([&delivered](Delivery d) { delivered.push_back(std::move(d)); }, SinkReads::Values);
  ASSERT_TRUE(bus.listen("Document:1-Pdf", "crdt_update_1", 1, any()).has_value());
  ASSERT_TRUE(bus.listen("Document:1-Widgets", "crdt_update_1", 1, any()).has_value());
  Json payload = Json::object();
  payload["update"] = Json::binary(std::vector<uint8_t>(1 << 20, 7));
  // Taken before the payload is moved. Moving a Json hands over its buffer, so finding the same
  // address in each delivery below proves that the megabyte was never copied.
  const uint8_t* bytes = payload["update"].get_binary().data();
  ASSERT_TRUE(bus.emit("crdt_update_1", EventTarget::all(), std::move(payload)).has_value());
  ASSERT_EQ(delivered.size(), 2u);
  for (const auto& delivery : delivered) {
    EXPECT_TRUE(delivery.payload_json.empty());
    // Checked before the pointer is followed in the next line.
    ASSERT_TRUE(delivery.payload);
    EXPECT_EQ(delivery.payload->at("update").get_binary().data(), bytes);
  }

  Json deep = Json::array();
  for (int i = 0; i < 600; ++i) deep = Json::array({std::move(deep)});
  delivered.clear();
  // No text is produced for this sink, yet the nesting limit still applies, so whether an emit
  // succeeds does not depend on the kind of sink.
  auto sent = bus.emit("crdt_update_1", EventTarget::all(), deep);
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error().kind, EmitError::Kind::Payload);
  EXPECT_TRUE(delivered.empty());
}

// A page holds at most so many control behaviours it has not carried out:
// past that each one is refused for it, while other pages, and other events
// to the same page, go on; its reports (and its page going away) make room.
TEST(EventBus, CountedEventsWaitForThePageToCarryThemOut) {
  Bus b;
  const std::string script = "Document:1-Pdf";
  // Of the two events this page listens to, only kOscUiBehavior is counted. The second document
  // listens to it as well, to show that each page has its own count.
  ASSERT_TRUE(b.bus.listen(script, std::string(kOscUiBehavior), 1, script).has_value());
  ASSERT_TRUE(b.bus.listen(script, "ServerStatusUpdate", 2, script).has_value());
  ASSERT_TRUE(b.bus.listen("Document:2-Pdf", std::string(kOscUiBehavior), 1, std::string("Document:2-Pdf")).has_value());
  const Json go{{"behavior", "go"}};
  auto behaviour_to = [&](const std::string& label) {
    return b.bus.emit(std::string(kOscUiBehavior), EventTarget::window(label), go);
  };
  // Fills the page exactly to the limit: the last of these is still accepted, and the next one is
  // the first to be refused.
  for (size_t i = 0; i < kMostUncarriedEvents; ++i) ASSERT_TRUE(behaviour_to(script).has_value()) << i;
  EXPECT_EQ(b.bus.uncarried(script), kMostUncarriedEvents);
  // The counted flag travels with the delivery, which is how the receiving side can tell the
  // events it has to report back.
  EXPECT_TRUE(std::all_of(b.delivered.begin(), b.delivered.end(), [](const Delivery& d) { return d.counted; }));

  b.delivered.clear();
  auto refused = behaviour_to(script);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, EmitError::Kind::Backlog);
  EXPECT_EQ(refused.error().text(), "The window Document:1-Pdf has not carried out its earlier events yet");
  // A refused event is dropped and not queued, so the caller has to deal with the error.
  EXPECT_TRUE(b.delivered.empty());
  // This goes to the page that is already full and passes, because its kind of event takes no
  // room.
  ASSERT_TRUE(emit_event_to(b.bus, script, AppEvent::ServerStatusUpdate, Json(true)).has_value());
  ASSERT_TRUE(behaviour_to("Document:2-Pdf").has_value());
  ASSERT_EQ(b.delivered.size(), 2u);
  EXPECT_FALSE(b.delivered[0].counted);
  EXPECT_TRUE(b.delivered[1].counted);

  // Two reported events free two places: two more are accepted and the third is refused.
  b.bus.carried_out(script, 2);
  EXPECT_TRUE(behaviour_to(script).has_value());
  EXPECT_TRUE(behaviour_to(script).has_value());
  EXPECT_FALSE(behaviour_to(script).has_value());

  // A late or excessive report never makes more room than was taken.
  b.bus.carried_out(script, 10 * kMostUncarriedEvents);
  // The report above was ten times the limit, yet the count stops at zero and does not wrap below
  // it.
  EXPECT_EQ(b.bus.uncarried(script), 0u);
  // A report with nothing outstanding has no effect either, so the loop below gets exactly the
  // full limit again and no more.
  b.bus.carried_out(script, 1);
  for (size_t i = 0; i < kMostUncarriedEvents; ++i) ASSERT_TRUE(behaviour_to(script).has_value()) << i;
  EXPECT_FALSE(behaviour_to(script).has_value());

  // The page is full at this point. Forgetting it clears the count together with its listeners,
  // which is why it has to listen again before the next event can reach it.
  b.bus.forget_webview(script);
  ASSERT_TRUE(b.bus.listen(script, std::string(kOscUiBehavior), 1, script).has_value());
  EXPECT_EQ(b.bus.uncarried(script), 0u);
  EXPECT_TRUE(behaviour_to(script).has_value());
}

}  // namespace
}  // namespace events
