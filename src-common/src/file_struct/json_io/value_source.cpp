/*
 * Walks a parsed JSON tree by pointer, giving the same heads and steps as a text reader would. The
 * constructor, next_element and next_key set next_, and read_head takes it and remembers it in
 * last_ for rest_as_json and capture. Each open container sits on open_ with the index of its next
 * entry. The tree must outlive the source, since heads and keys are views into it.
 */
#include "file_struct/json_io/value_source.hpp"

#include "file_struct/json_io/messages.hpp"

namespace file_struct::json_io {
namespace {

using Json = nlohmann::ordered_json;
using ObjectEntries = Json::object_t::Container;

// Seen as its underlying container, an object gives its entries by position, which next_key needs.
ObjectEntries& entries_of(Json& object) { return object.get_ref<Json::object_t&>(); }

// Keeps only a pointer, so the value must stay in place and unchanged. Each source opened from it
// borrows, so the value can be read repeatedly.
class ValueCapture final : public Capture {
 public:
  explicit ValueCapture(const Json& value) : value_(&value) {}
  std::unique_ptr<Source> open() const override { return std::make_unique<ValueSource>(*value_); }

 private:
  const Json* value_;
};

}  // namespace

// A borrowed value is never written to: only a consuming source moves from it.
ValueSource::ValueSource(const Json& value) : next_(const_cast<Json*>(&value)), consume_(false) {}
ValueSource::ValueSource(Json& value, Consume) : next_(&value), consume_(true) {}

bool ValueSource::fail(std::string message) {
  error_ = ReadError{std::move(message), std::nullopt};
  return false;
}

size_t ValueSource::size_of(const Open& open) const { return open.node->size(); }

bool ValueSource::read_head(Head& head) {
  Json* value = next_;
  // Each value can be read once; another read without a step in between finds null and fails.
  next_ = nullptr;
  last_ = value;
  head = Head{};
  if (!value) return fail("expected value");
  switch (value->type()) {
    case Json::value_t::null: head.kind = Found::null; return true;
    case Json::value_t::boolean:
      head.kind = Found::boolean;
      head.boolean = value->get<bool>();
      return true;
    case Json::value_t::number_unsigned:
      head.kind = Found::unsigned_integer;
      head.unsigned_integer = value->get<uint64_t>();
      return true;
    case Json::value_t::number_integer: {
      const auto number = value->get<int64_t>();
      // The tree may hold a non-negative number as signed. Reporting it as unsigned leaves the
      // signed kind to negative numbers, as on the text path.
      if (number >= 0) {
        head.kind = Found::unsigned_integer;
        head.unsigned_integer = static_cast<uint64_t>(number);
      } else {
        head.kind = Found::signed_integer;
        head.signed_integer = number;
      }
      return true;
    }
    case Json::value_t::number_float:
      head.kind = Found::floating;
      head.floating = value->get<double>();
      return true;
    case Json::value_t::string: {
      auto& text = value->get_ref<std::string&>();
      head.kind = Found::string;
      head.string = text;
      // Only a consuming source lets the caller move the string out of the tree.
      head.movable = consume_ ? &text : nullptr;
      return true;
    }
    case Json::value_t::array:
    case Json::value_t::object:
      head.kind = value->is_array() ? Found::array : Found::object;
      if (open_.size() >= static_cast<size_t>(kMaxDepth)) return fail(std::string(messages::kRecursionLimit));
      open_.push_back(Open{value, 0});
      return true;
    case Json::value_t::binary:
    case Json::value_t::discarded: break;
  }
  return fail("expected value");
}

bool ValueSource::next_element(bool& more) {
  Open& open = open_.back();
  if (open.index >= size_of(open)) {
    // This ends the life of the reference open, so nothing may use it afterwards.
    open_.pop_back();
    more = false;
    return true;
  }
  next_ = &(*open.node)[open.index++];
  more = true;
  return true;
}

bool ValueSource::next_key(bool& more, std::string_view& key) {
  Open& open = open_.back();
  auto& entries = entries_of(*open.node);
  if (open.index >= entries.size()) {
    open_.pop_back();
    more = false;
    return true;
  }
  auto& entry = entries[open.index++];
  key = entry.first;
  next_ = &entry.second;
  more = true;
  return true;
}

bool ValueSource::skip_value() {
  // The parent's index already moved on when this value was handed out, so dropping the pointer is
  // enough.
  next_ = nullptr;
  return true;
}

// read_head pushed the container, but nobody will walk it. Left on the stack, it would be taken
// for the parent at the next step.
void ValueSource::close_if_container(const Head& head) {
  if (head.kind == Found::array || head.kind == Found::object) open_.pop_back();
}

bool ValueSource::rest_as_json(const Head& head, Json& out) {
  close_if_container(head);
  if (consume_) {
    // The emptied node stays in its parent, so sizes and indexes still hold.
    out = std::move(*last_);
  } else {
    out = *last_;
  }
  return true;
}

bool ValueSource::capture(const Head& head, std::unique_ptr<Capture>& out) {
  close_if_container(head);
  out = std::make_unique<ValueCapture>(*last_);
  return true;
}

bool ValueSource::enum_object_tag(std::string_view& tag) {
  // Rejects empty objects too. With exactly one entry next_key cannot report the end, so more
  // needs no check.
  if (size_of(open_.back()) != 1) return fail(std::string(messages::kSingleKeyMap));
  bool more;
  return next_key(more, tag);
}

bool ValueSource::enum_object_end() {
  open_.pop_back();
  return true;
}

bool ValueSource::fail_enum_kind(const Head& head) { return fail(messages::invalid_type(head, "string or map")); }

bool ValueSource::finish_array() {
  const Open& open = open_.back();
  // The index equals the number of fields read: after two of three elements, 2 < 3 fails and the
  // message gets the full size, 3.
  if (open.index < size_of(open)) return fail(messages::fewer_elements(size_of(open)));
  open_.pop_back();
  return true;
}

}  // namespace file_struct::json_io
