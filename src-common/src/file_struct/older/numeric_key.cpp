/*
 * Reads an object key as a uint32_t. read_numeric_key checks the first character, then KeyNumber
 * scans one JSON number from the front of the text into a json_io::Head, and the kind of that head
 * decides whether the value is accepted. Every refusal goes through source.fail, and `out` is
 * written only on success.
 */
#include "file_struct/older/numeric_key.hpp"

#include <limits>

#include "file_struct/json_io/messages.hpp"
#include "util/float_text.hpp"

namespace file_struct::older {
namespace {

constexpr std::string_view kNotANumber = "invalid value: expected key to be a number in quotes";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The key text read as one JSON number, the way a JSON text reader reads a
// number: `consumed` counts the characters taken so far, and a fault names
// the column of the last character read or looked at.
class KeyNumber {
 public:
  explicit KeyNumber(std::string_view text) : text_(text) {}

  // On success `head` holds the number; `fault` is set otherwise. Characters
  // after the number are the caller's business (see rest()).
  bool scan(json_io::Head& head, std::string& fault) {
    const bool negative = peek() == '-';
    if (negative) ++consumed_;
    if (at_end()) return eof(fault);
    const char first = take();
    bool is_float = false;
    uint64_t magnitude = 0;
    bool overflow = false;
    // A leading zero must stand alone: "0" is read, while "01" fails at column 2, the place of the
    // digit after it.
    if (first == '0') {
      if (is_digit(peek())) return invalid_number_at_peek(fault);
    } else if (is_digit(first)) {
      magnitude = static_cast<uint64_t>(first - '0');
      while (is_digit(peek())) {
        const auto digit = static_cast<uint64_t>(take() - '0');
        // Tests before multiplying, since the product would wrap. With magnitude
        // 1844674407370955161 a next digit 5 still fits and 6 does not. After an overflow the
        // magnitude is meaningless, but the flag sends the number down the floating branch, which
        // reads the text again.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) overflow = true;
        magnitude = magnitude * 10 + digit;
      }
    } else {
      return invalid_number_here(fault);
    }
    if (peek() == '.') {
      ++consumed_;
      // "1." ends too early and reports column 2; "1.x" reports column 3, the character looked at
      // but not taken.
      if (!is_digit(peek())) return at_end() ? eof(fault) : invalid_number_at_peek(fault);
      while (is_digit(peek())) ++consumed_;
      is_float = true;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++consumed_;
      if (peek() == '+' || peek() == '-') ++consumed_;
      if (at_end()) return eof(fault);
      if (!is_digit(take())) return invalid_number_here(fault);
      while (is_digit(peek())) ++consumed_;
      is_float = true;
    }
    // "-0" and values below -2^63 have no integer form here, so they become floating as well.
    if (is_float || overflow || (negative && (magnitude == 0 || magnitude > (uint64_t{1} << 63)))) {
      double value = 0;
      if (!util::parse_json_double(text_.substr(0, consumed_), value)) {
        fault = with_place("number out of range", consumed_);
        return false;
      }
      head.kind = json_io::Found::floating;
      head.floating = value;
    } else if (negative) {
      head.kind = json_io::Found::signed_integer;
      // The unsigned subtraction wraps, and the cast gives the negative value: 5 becomes 2^64 - 5,
      // then -5. This also covers a magnitude of 2^63, which has no positive int64_t.
      head.signed_integer = static_cast<int64_t>(0 - magnitude);
    } else {
      head.kind = json_io::Found::unsigned_integer;
      head.unsigned_integer = magnitude;
    }
    return true;
  }

  bool rest() const { return consumed_ < text_.size(); }
  size_t consumed() const { return consumed_; }

  static std::string with_place(std::string_view message, size_t column) {
    return std::string(message) + " at line 1 column " + std::to_string(column);
  }

 private:
  bool at_end() const { return consumed_ >= text_.size(); }
  // The '\0' at the end is no digit, sign or point, so the scanning loops stop there without a
  // bounds check of their own.
  char peek() const { return at_end() ? '\0' : text_[consumed_]; }
  char take() { return text_[consumed_++]; }
  bool eof(std::string& fault) const {
    fault = with_place("EOF while parsing a value", consumed_);
    return false;
  }
  bool invalid_number_here(std::string& fault) const {
    fault = with_place("invalid number", consumed_);
    return false;
  }
  bool invalid_number_at_peek(std::string& fault) const {
    fault = with_place("invalid number", consumed_ + 1);
    return false;
  }

  // A view only: the key text must outlive this object.
  std::string_view text_;
  size_t consumed_ = 0;
};

}  // namespace

bool read_numeric_key(json_io::Source& source, std::string_view key, uint32_t& out) {
  if (key.empty() || !(key.front() == '-' || is_digit(key.front()))) return source.fail(std::string(kNotANumber));
  KeyNumber number(key);
  json_io::Head head;
  std::string fault;
  if (!number.scan(head, fault)) return source.fail(std::move(fault));
  // "12a" gets here: the scan stops after "12" and leaves the "a".
  if (number.rest()) return source.fail(std::string(kNotANumber));
  const size_t column = number.consumed();
  // Decided by form, not value: "1.0" and "1e2" are refused although they are whole numbers.
  if (head.kind == json_io::Found::floating) {
    return source.fail(KeyNumber::with_place(json_io::messages::invalid_type(head, "u32"), column));
  }
  // 4294967295 is the last key accepted. A signed head is negative here, because "-0" was already
  // turned into a floating one.
  if (head.kind == json_io::Found::signed_integer || head.unsigned_integer > std::numeric_limits<uint32_t>::max()) {
    return source.fail(KeyNumber::with_place(json_io::messages::invalid_value(head, "u32"), column));
  }
  out = static_cast<uint32_t>(head.unsigned_integer);
  return true;
}

}  // namespace file_struct::older
