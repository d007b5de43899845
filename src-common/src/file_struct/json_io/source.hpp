#pragma once
// Where the record readers take their values from. Two sources exist and
// every record reader works on both:
//
// - TextSource reads JSON text in one pass. Errors carry a line and column,
//   a key repeated in one object is an error, and arrays and objects may nest
//   at most kMaxDepth levels.
// - ValueSource walks a parsed JSON value (nlohmann::ordered_json). Errors carry
//   no position; the parser has already let the last of two equal keys win.
//
// The few places where the two paths give different texts for the same fault
// are the virtual functions below whose names start with fail_ or finish_.
//
// Text is read by our own tokenizer rather than a library's because the
// texts and places of its errors, the repeated-key rule and the nesting limit
// are part of the file format's contract; parsed values are ordered_json,
// which keeps the order of keys and the kind of every number.
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "file_struct/json_io/head.hpp"
#include "file_struct/json_io/read_error.hpp"

namespace file_struct::json_io {

// Arrays and objects read into records may nest this deep, the outermost
// counted; one level more fails with "recursion limit exceeded".
inline constexpr int kMaxDepth = 127;

class Source;

// A value kept to be read again, for enumerations without tags.
class Capture {
 public:
  virtual ~Capture() = default;
  virtual std::unique_ptr<Source> open() const = 0;
};

class Source {
 public:
  virtual ~Source() = default;

  // Reads the head of the next value. A scalar is consumed whole; an array or
  // object only up to its opening bracket, and the caller then walks it with
  // next_element or next_key until they report its end.
  virtual bool read_head(Head& head) = 0;
  // Inside an array: whether another element follows (then read it).
  virtual bool next_element(bool& more) = 0;
  // Inside an object: the next key (then read or skip its value), or the end.
  virtual bool next_key(bool& more, std::string_view& key) = 0;
  // Passes over the next value whole, without a nesting limit.
  virtual bool skip_value() = 0;

  // The value whose head was just read, as a parsed JSON value.
  virtual bool rest_as_json(const Head& head, nlohmann::ordered_json& out) = 0;
  // The value whose head was just read, kept to be read again.
  virtual bool capture(const Head& head, std::unique_ptr<Capture>& out) = 0;

  // An enumeration given as an object: its single key, the tag; after the
  // content, the end of that object.
  virtual bool enum_object_tag(std::string_view& tag) = 0;
  virtual bool enum_object_end() = 0;
  // An enumeration given as neither a string nor an object.
  virtual bool fail_enum_kind(const Head& head) = 0;
  // An array-form record after its last field: the array must end here.
  virtual bool finish_array() = 0;

  // Ends the read with this message (and, on the text path, the place).
  // Always returns false so that readers can `return source.fail(...)`.
  virtual bool fail(std::string message) = 0;

  const ReadError& error() const { return error_; }
  ReadError take_error() { return std::move(error_); }

 protected:
  ReadError error_;
};

}  // namespace file_struct::json_io
