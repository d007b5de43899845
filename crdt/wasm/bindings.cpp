// Bindings of the CRDT library for the pages. They only convert between JS
// and C++ values: bytes cross as Uint8Array (copied through a typed memory
// view), peer ids as decimal strings (64 bits do not fit a JS number),
// failures as an {error} object or an error text, never as exceptions.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crdt/crdt.hpp"
#include "crdt/partial_read.hpp"

using emscripten::val;

namespace {

// The vector gets its full size first, then JS copies into it through the view. The view must not
// be kept: it refers to raw module memory and is detached when that memory grows.
crdt::Bytes bytes_from_js(const val& array) {
  crdt::Bytes out(array["length"].as<std::size_t>());
  val(emscripten::typed_memory_view(out.size(), out.data())).call<void>("set", array);
  return out;
}

val bytes_to_js(const crdt::Bytes& bytes) {
  // Building a Uint8Array from another typed array copies the elements, so the result stays valid
  // after the C++ bytes are freed.
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

val error_value(const crdt::Error& e) {
  val o = val::object();
  o.set("error", e.message());
  return o;
}

// An empty text means success; the methods that return a status text all follow this.
std::string status_text(const crdt::Status& s) { return s.ok() ? std::string() : s.error().message(); }

// Reads leading decimal digits and stops at the first other character: "12x" gives 12, and text
// without a number gives 0.
crdt::PeerId peer_from_text(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

// JS number: an integer within 2^53 becomes a 64-bit integer, anything else a double.
crdt::Scalar scalar_from_js(const val& v) {
  const std::string type = v.typeOf().as<std::string>();
  if (type == "boolean") return v.as<bool>();
  if (type == "string") return v.as<std::string>();
  // Goes through decimal text to keep all 64 bits; values outside the signed range are clamped to
  // its ends.
  if (type == "bigint") return static_cast<std::int64_t>(std::strtoll(v.call<std::string>("toString").c_str(), nullptr, 10));
  if (type == "number") {
    const double d = v.as<double>();
    // JS does not tell 3.0 from 3, so both are stored as integers. 2.5, NaN and 2^53 itself are
    // not safe integers and stay doubles.
    if (val::global("Number").call<bool>("isSafeInteger", v)) return static_cast<std::int64_t>(d);
    return d;
  }
  // Null, undefined, objects and functions all end up as the empty scalar, which reads back as
  // null.
  return std::monostate{};
}

// A child container is handed out as its slot and kind, so that a page can tell it from a scalar
// and pass the slot to later calls.
val container_to_js(std::uint32_t slot, crdt::ContainerKind kind) {
  val o = val::object();
  o.set("container", slot);
  o.set("kind", std::string(crdt::container_kind_name(kind)));
  return o;
}

val item_to_js(const std::optional<crdt::Item>& item) {
  // Undefined stands for nothing there, as opposed to null, which is a stored value.
  if (!item) return val::undefined();
  if (auto* m = std::get_if<crdt::Map>(&*item)) return container_to_js(m->slot(), crdt::ContainerKind::Map);
  if (auto* l = std::get_if<crdt::List>(&*item)) return container_to_js(l->slot(), crdt::ContainerKind::List);
  return std::visit(
      [](const auto& x) -> val {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return val::null();
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          // Handed over as a plain JS number, exact up to 2^53; beyond that it is rounded, so 2^53
          // + 1 arrives as 2^53.
          return val(static_cast<double>(x));
        } else {
          return val(x);
        }
      },
      std::get<crdt::Scalar>(*item));
}

const char* const kNotAMap = "not a map of this document";
const char* const kNotAList = "not a list of this document";

val error_text(const char* text) {
  val o = val::object();
  o.set("error", std::string(text));
  return o;
}

template <class Handle>
val slot_of(const Handle& h) {
  return val(h.slot());
}

// Unwraps a result for JS: the converted value on success, an {error} object otherwise. Callers on
// the page have to check which of the two they got.
template <class T>
val result_to_js(crdt::Result<T> r, val (*convert)(const T&)) {
  return r.ok() ? convert(*r) : error_value(r.error());
}

// A document as the pages see it. They hold no container handles, only slot numbers, which each
// call turns into a handle again. For a slot that does not fit, reads answer undefined, zero or an
// empty array, while writes answer with an error.
class WasmDoc {
 public:
  WasmDoc() = default;
  explicit WasmDoc(const std::string& peer) : doc_(peer_from_text(peer)) {}

  std::string peerId() const { return std::to_string(doc_.peer_id()); }
  void setPeerId(const std::string& peer) { doc_.set_peer_id(peer_from_text(peer)); }

  std::uint32_t rootMap(const std::string& name) { return doc_.get_map(name).slot(); }
  std::uint32_t rootList(const std::string& name) { return doc_.get_list(name).slot(); }
  std::uint32_t createRootMap(const std::string& name) { return doc_.create_map(name).slot(); }
  std::uint32_t createRootList(const std::string& name) { return doc_.create_list(name).slot(); }
  std::string deleteRoot(const std::string& name, const std::string& kind) {
    // Every kind other than "list" is taken as a map; the calls that create child containers do
    // the same.
    return status_text(doc_.delete_root(name, kind == "list" ? crdt::ContainerKind::List : crdt::ContainerKind::Map));
  }
  val roots() const {
    val out = val::array();
    for (const auto& r : doc_.roots()) {
      val o = val::object();
      o.set("name", r.name);
      o.set("kind", std::string(crdt::container_kind_name(r.kind)));
      out.call<void>("push", o);
    }
    return out;
  }

  val mapGet(std::uint32_t slot, const std::string& key) {
    auto m = map(slot);
    // Undefined covers both an absent key and a slot that is no map.
    return m ? item_to_js(m->get(key)) : val::undefined();
  }
  val mapKeys(std::uint32_t slot) {
    val out = val::array();
    if (auto m = map(slot)) {
      for (const auto& k : m->keys()) out.call<void>("push", k);
    }
    return out;
  }
  std::size_t mapSize(std::uint32_t slot) {
    auto m = map(slot);
    return m ? m->size() : 0;
  }
  std::string mapSet(std::uint32_t slot, const std::string& key, const val& value) {
    auto m = map(slot);
    return m ? status_text(m->set(key, scalar_from_js(value))) : kNotAMap;
  }
  val mapSetContainer(std::uint32_t slot, const std::string& key, const std::string& kind) {
    auto m = map(slot);
    if (!m) return error_text(kNotAMap);
    // Success gives the new container's slot as a number, ready for the next call; failure gives
    // an {error} object.
    if (kind == "list") return result_to_js<crdt::List>(m->set_list(key), slot_of<crdt::List>);
    return result_to_js<crdt::Map>(m->set_map(key), slot_of<crdt::Map>);
  }
  std::string mapDelete(std::uint32_t slot, const std::string& key) {
    auto m = map(slot);
    return m ? status_text(m->erase(key)) : kNotAMap;
  }

  std::size_t listLength(std::uint32_t slot) {
    auto l = list(slot);
    return l ? l->size() : 0;
  }
  val listGet(std::uint32_t slot, std::size_t index) {
    auto l = list(slot);
    return l ? item_to_js(l->get(index)) : val::undefined();
  }
  std::string listInsert(std::uint32_t slot, std::size_t index, const val& value) {
    auto l = list(slot);
    return l ? status_text(l->insert(index, scalar_from_js(value))) : kNotAList;
  }
  val listInsertContainer(std::uint32_t slot, std::size_t index, const std::string& kind) {
    auto l = list(slot);
    if (!l) return error_text(kNotAList);
    if (kind == "list") return result_to_js<crdt::List>(l->insert_list(index), slot_of<crdt::List>);
    return result_to_js<crdt::Map>(l->insert_map(index), slot_of<crdt::Map>);
  }
  std::string listDelete(std::uint32_t slot, std::size_t index, std::size_t count) {
    auto l = list(slot);
    return l ? status_text(l->erase(index, count)) : kNotAList;
  }
  bool isAttached(std::uint32_t slot) {
    // The slot may be of either kind, so the map lookup is tried first and the list lookup second.
    // A slot that is neither counts as not attached.
    if (auto m = map(slot)) return m->is_attached();
    auto l = list(slot);
    return l && l->is_attached();
  }

  void commit(const std::string& origin) { doc_.commit(origin); }
  val exportSnapshot() { return result_to_js<crdt::Bytes>(doc_.export_snapshot(), bytes_to_js); }
  val exportUpdates(const val& vv_bytes) {
    auto vv = crdt::VersionVector::decode(bytes_from_js(vv_bytes));
    // A version that cannot be decoded is reported before any export starts.
    if (!vv) return error_value(vv.error());
    return result_to_js<crdt::Bytes>(doc_.export_updates(*vv), bytes_to_js);
  }
  val importBytes(const val& bytes) {
    auto r = doc_.import(bytes_from_js(bytes));
    if (!r) return error_value(r.error());
    val o = val::object();
    // Both counts are reported, so that a page can notice an import that left changes pending.
    o.set("applied", r->applied_changes);
    o.set("pending", r->pending_changes);
    return o;
  }
  val oplogVersion() const { return bytes_to_js(doc_.oplog_version().encode()); }
  std::size_t pendingCount() const { return doc_.pending_count(); }
  // Decoded piece by piece straight from the module's memory: a large
  // document's text never needs one large buffer there (linear memory does
  // not shrink once grown).
  val toJSONText() const {
    return decoded_pieces([&](const auto& sink) { doc_.write_json_text(sink); });
  }
  val rootsJSONText(const val& names) const {
    const std::vector<std::string> roots = emscripten::vecFromJSArray<std::string>(names);
    return decoded_pieces([&](const auto& sink) { crdt::write_json_text(doc_, roots, sink); });
  }
  val elementsJSONText(const std::string& root, const val& positions) const {
    const std::vector<std::size_t> at = emscripten::vecFromJSArray<std::size_t>(positions);
    // Unlike the two methods above, this one builds the whole text in module memory and passes it
    // on as a single piece.
    const std::string text = crdt::elements_json_text(doc_, root, at);
    return decoded_pieces([&](const auto& sink) { sink(text); });
  }

  std::uint32_t subscribeLocalUpdates(val callback) {
    // The captured val keeps the JS function alive as long as the subscription. The bytes are
    // copied for each call, so the page may hold on to them.
    return keep(doc_.subscribe_local_updates([callback](const crdt::Bytes& b) { callback(bytes_to_js(b)); }));
  }
  std::uint32_t subscribe(val callback) {
    // Capturing this is possible because the subscription is kept in this same object. The touched
    // roots are worked out from the document while the event is being delivered, not when the page
    // later looks at them.
    return keep(doc_.subscribe([this, callback](const crdt::ChangeEvent& e) {
      val o = val::object();
      o.set("by", std::string(e.source == crdt::EventSource::Local ? "local" : "import"));
      o.set("origin", e.origin);
      o.set("touched", touched_to_js(crdt::touched_by_change(doc_)));
      callback(o);
    }));
  }
  // Erasing destroys the Subscription, and nothing else is done to end it. An unknown id, or the
  // same id a second time, has no effect.
  void unsubscribe(std::uint32_t id) { subscriptions_.erase(id); }

  // Gives WasmUndo the document itself, not a copy, so undo steps act on the same state as these
  // methods.
  crdt::Document& document() { return doc_; }

 private:
  // Slots come from the pages: one of the wrong kind fails like a wrong handle.
  std::optional<crdt::Map> map(std::uint32_t slot) { return doc_.map_at(slot); }
  std::optional<crdt::List> list(std::uint32_t slot) { return doc_.list_at(slot); }
  // Ids count up from 1 and are not reused after an unsubscribe, short of the 32-bit counter
  // wrapping, so an old id does not end a newer subscription.
  std::uint32_t keep(crdt::Subscription s) {
    subscriptions_.emplace(++next_subscription_, std::move(s));
    return next_subscription_;
  }

  // Runs a writer that emits UTF-8 in pieces and returns the text as one JS string. Pieces may be
  // cut at any byte, because a single decoder sees them all in order.
  template <class Write>
  static val decoded_pieces(const Write& write) {
    val decoder = val::global("TextDecoder").new_(std::string("utf-8"));
    val stream = val::object();
    // Makes the decoder hold back an unfinished character: if a piece ends after the first byte of
    // a two-byte character, the character appears with the next piece. Without it, both halves
    // would turn into replacement characters.
    stream.set("stream", true);
    val pieces = val::array();
    const std::function<void(std::string_view)> sink = [&](std::string_view piece) {
      // The view is decoded at once, while the writer's piece is still in place; only the
      // resulting JS string is kept.
      pieces.call<void>("push", decoder.call<val>("decode", val(emscripten::typed_memory_view(piece.size(), piece.data())), stream));
    };
    write(sink);
    // A last call without the stream option flushes whatever the decoder still holds back.
    pieces.call<void>("push", decoder.call<val>("decode"));
    return pieces.call<val>("join", std::string());
  }

  static val touched_to_js(std::span<const crdt::TouchedRoot> touched) {
    val out = val::array();
    for (const auto& root : touched) {
      val o = val::object();
      o.set("name", root.name);
      o.set("whole", root.whole);
      val elements = val::array();
      for (std::size_t at : root.elements) elements.call<void>("push", at);
      o.set("elements", elements);
      out.call<void>("push", o);
    }
    return out;
  }

  // Members are destroyed in reverse order, so the subscriptions below go before the document they
  // listen to.
  crdt::Document doc_;
  std::map<std::uint32_t, crdt::Subscription> subscriptions_;
  std::uint32_t next_subscription_ = 0;
};

// Undo for one WasmDoc. The manager works on that object's document by reference, so the page has
// to delete the undo object before the Doc.
class WasmUndo {
 public:
  WasmUndo(WasmDoc& doc, std::size_t max_steps, double merge_interval_ms, val excluded)
      : manager_(doc.document(), options(max_steps, merge_interval_ms, excluded)) {}

  bool undo() { return manager_.undo(); }
  bool redo() { return manager_.redo(); }
  bool canUndo() const { return manager_.can_undo(); }
  bool canRedo() const { return manager_.can_redo(); }
  void clear() { manager_.clear(); }
  void setOnPush(val callback) {
    // Whatever the page's callback returns is stored with the step as an opaque JS value and
    // handed back when the step is popped.
    manager_.set_on_push([callback](crdt::UndoStack s) { return std::any(callback(stack_name(s))); });
  }
  void setOnPop(val callback) {
    manager_.set_on_pop([callback](crdt::UndoStack s, const std::any& meta) {
      // The cast gives null when the step has no stored JS value, as for steps pushed before a
      // push callback was set. The page then gets undefined.
      const val* v = std::any_cast<val>(&meta);
      callback(stack_name(s), v ? *v : val::undefined());
    });
  }

 private:
  static std::string stack_name(crdt::UndoStack s) { return s == crdt::UndoStack::Undo ? "undo" : "redo"; }
  static crdt::UndoOptions options(std::size_t max_steps, double merge_interval_ms, const val& excluded) {
    crdt::UndoOptions o;
    o.max_steps = max_steps;
    // Comes in as a double because a 64-bit integer would need a BigInt on the JS side; fractions
    // of a millisecond are cut off.
    o.merge_interval_ms = static_cast<std::int64_t>(merge_interval_ms);
    const auto n = excluded["length"].as<std::size_t>();
    for (std::size_t i = 0; i < n; ++i) o.excluded_origin_prefixes.push_back(excluded[i].as<std::string>());
    return o;
  }
  crdt::UndoManager manager_;
};

// Turns an encoded version vector into an array of [peer, counter] pairs, with the peer as decimal
// text, or into an {error} object.
val vv_decode(const val& bytes) {
  auto vv = crdt::VersionVector::decode(bytes_from_js(bytes));
  if (!vv) return error_value(vv.error());
  val entries = val::array();
  for (const auto& [peer, counter] : vv->entries()) {
    val e = val::array();
    e.call<void>("push", std::to_string(peer));
    e.call<void>("push", counter);
    entries.call<void>("push", e);
  }
  return entries;
}

// Takes the pair form that vv_decode returns, such as [["7", 3]], and gives the encoded bytes. The
// peer must be a string, since a JS number could already have lost digits.
val vv_encode(const val& entries) {
  crdt::VersionVector vv;
  const auto n = entries["length"].as<std::size_t>();
  for (std::size_t i = 0; i < n; ++i) {
    vv.set(peer_from_text(entries[i][0].as<std::string>()), entries[i][1].as<crdt::Counter>());
  }
  return bytes_to_js(vv.encode());
}

// Names the order of the first version relative to the second, so swapping the arguments can
// change the answer. "invalid" means that at least one of them could not be decoded.
std::string vv_compare(const val& a, const val& b) {
  auto va = crdt::VersionVector::decode(bytes_from_js(a));
  auto vb = crdt::VersionVector::decode(bytes_from_js(b));
  if (!va || !vb) return "invalid";
  return crdt::version_order_name(va->compare(*vb));
}

}  // namespace

// The strings here are the names the pages call, so changing one breaks its callers even though
// the C++ still builds. Objects made through these classes live in module memory until the page
// calls delete() on them.
EMSCRIPTEN_BINDINGS(orvelle_crdt) {
  using emscripten::class_;
  using emscripten::function;
  // The two constructors are told apart by their number of arguments: none, or a peer id as text.
  class_<WasmDoc>("Doc")
      .constructor<>()
      .constructor<std::string>()
      .function("peerId", &WasmDoc::peerId)
      .function("setPeerId", &WasmDoc::setPeerId)
      .function("rootMap", &WasmDoc::rootMap)
      .function("rootList", &WasmDoc::rootList)
      .function("createRootMap", &WasmDoc::createRootMap)
      .function("createRootList", &WasmDoc::createRootList)
      .function("deleteRoot", &WasmDoc::deleteRoot)
      .function("roots", &WasmDoc::roots)
      .function("mapGet", &WasmDoc::mapGet)
      .function("mapKeys", &WasmDoc::mapKeys)
      .function("mapSize", &WasmDoc::mapSize)
      .function("mapSet", &WasmDoc::mapSet)
      .function("mapSetContainer", &WasmDoc::mapSetContainer)
      .function("mapDelete", &WasmDoc::mapDelete)
      .function("listLength", &WasmDoc::listLength)
      .function("listGet", &WasmDoc::listGet)
      .function("listInsert", &WasmDoc::listInsert)
      .function("listInsertContainer", &WasmDoc::listInsertContainer)
      .function("listDelete", &WasmDoc::listDelete)
      .function("isAttached", &WasmDoc::isAttached)
      .function("commit", &WasmDoc::commit)
      .function("exportSnapshot", &WasmDoc::exportSnapshot)
      .function("exportUpdates", &WasmDoc::exportUpdates)
      .function("importBytes", &WasmDoc::importBytes)
      .function("oplogVersion", &WasmDoc::oplogVersion)
      .function("pendingCount", &WasmDoc::pendingCount)
      .function("toJSONText", &WasmDoc::toJSONText)
      .function("rootsJSONText", &WasmDoc::rootsJSONText)
      .function("elementsJSONText", &WasmDoc::elementsJSONText)
      .function("subscribeLocalUpdates", &WasmDoc::subscribeLocalUpdates)
      .function("subscribe", &WasmDoc::subscribe)
      .function("unsubscribe", &WasmDoc::unsubscribe);
  // The Doc is taken by reference, so the page passes an existing one, and creating the manager
  // does not extend its life.
  class_<WasmUndo>("UndoManager")
      .constructor<WasmDoc&, std::size_t, double, val>()
      .function("undo", &WasmUndo::undo)
      .function("redo", &WasmUndo::redo)
      .function("canUndo", &WasmUndo::canUndo)
      .function("canRedo", &WasmUndo::canRedo)
      .function("clear", &WasmUndo::clear)
      .function("setOnPush", &WasmUndo::setOnPush)
      .function("setOnPop", &WasmUndo::setOnPop);
  // Free functions: versions can be read, built and compared without a Doc.
  function("vvDecode", &vv_decode);
  function("vvEncode", &vv_encode);
  function("vvCompare", &vv_compare);
}
