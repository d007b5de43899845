/*
 * A one-pass tokenizer over a text view, with pos_ as its only cursor. read_head consumes a scalar
 * or opens a container, and advance then handles the commas and closing brackets between entries.
 * The stack open_ holds the state of each open container, while depth_left_ counts how many more
 * may be opened. After a key the colon stays pending until its value is asked for. Failures store
 * a message and a position in error_ and return false up through the callers.
 */
#include "file_struct/json_io/text_source.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "file_struct/json_io/json_builder.hpp"
#include "file_struct/json_io/messages.hpp"
#include "util/float_text.hpp"
#include "util/utf8.hpp"

namespace file_struct::json_io {
namespace {

bool is_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Index of the first byte from `i` that ends a plain run inside a string: a
// quote, a backslash, a control character or a non-ASCII byte. Strings can
// be tens of megabytes (a show file's script PDF), so this goes sixteen
// bytes at a time where the processor allows, else eight.
size_t scan_string_run(std::string_view text, size_t i) {
  const char* p = text.data();
  const size_t n = text.size();
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
  while (i + 16 <= n) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    // Signed comparison: bytes from 0x80 count as below 0x20 too.
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
                                      _mm_cmplt_epi8(block, space));
    // One bit per byte, the lowest for the first byte, so counting trailing zeros gives the
    // offset: a first hit at the fourth byte has bit 3 as its lowest set bit and returns i + 3.
    const int mask = _mm_movemask_epi8(stop);
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    i += 16;
  }
#else
  constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  while (i + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    const uint64_t quote = w ^ (ones * '"');
    const uint64_t backslash = w ^ (ones * '\\');
    // The final "| w" keeps the high bit of non-ASCII bytes, which makes them stop the run as
    // well.
    const uint64_t special = ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) |
                             ((w - ones * 0x20) & ~w) | w;
    if (special & highs) break;
    i += 8;
  }
#endif
  // Handles the tail too short for a block and, on the eight-byte path, finds the exact byte in
  // the word that stopped the loop.
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return i;
  }
  return n;
}

// Holds a view, so the text must outlive the capture and every source opened from it. Such a
// source counts lines and columns from the start of the captured piece.
class TextCapture final : public Capture {
 public:
  TextCapture(std::string_view text, int depth) : text_(text), depth_(depth) {}
  std::unique_ptr<Source> open() const override { return std::make_unique<TextSource>(text_, depth_); }

 private:
  std::string_view text_;
  int depth_;
};

}  // namespace

TextSource::TextSource(std::string_view text, int depth_allowed) : text_(text), depth_left_(depth_allowed) {}

bool TextSource::fail_at(size_t consumed, std::string message) {
  if (consumed > text_.size()) consumed = text_.size();
  TextPosition position{1, 0};
  size_t line_start = 0;
  for (size_t i = 0; i < consumed; ++i) {
    if (text_[i] == '\n') {
      ++position.line;
      line_start = i + 1;
    }
  }
  position.column = consumed - line_start;
  error_ = ReadError{std::move(message), position};
  return false;
}

// Points at the last byte consumed, whereas fail_here points at the next one. Which to use depends
// on whether pos_ has already passed the offending byte.
bool TextSource::fail(std::string message) { return fail_at(pos_, std::move(message)); }

void TextSource::skip_whitespace() {
  while (!at_end() && is_whitespace(peek())) ++pos_;
}

// Reading the colon late means that an error the caller raises about the key itself is placed at
// the key's closing quote. With nothing pending this does nothing, so it can run before any value.
bool TextSource::take_pending_colon() {
  if (!colon_pending_) return true;
  colon_pending_ = false;
  skip_whitespace();
  if (at_end()) return fail_at_end("EOF while parsing an object");
  if (peek() != ':') return fail_here("expected `:`");
  ++pos_;
  return true;
}

bool TextSource::finish_text() {
  skip_whitespace();
  if (!at_end()) return fail_here("trailing characters");
  return true;
}

bool TextSource::open_container(bool is_object) {
  // Tested before pos_ moves, so the error points at the bracket that goes too deep. The count can
  // be below zero inside a container entered by enter_unlimited, hence <= rather than ==.
  if (depth_left_ <= 0) return fail_here(std::string(messages::kRecursionLimit));
  --depth_left_;
  ++pos_;
  open_.push_back(kFirst | (is_object ? kObject : 0));
  return true;
}

void TextSource::close_container() {
  open_.pop_back();
  ++depth_left_;
}

bool TextSource::read_head(Head& head) {
  if (!take_pending_colon()) return false;
  skip_whitespace();
  if (at_end()) return fail_at_end("EOF while parsing a value");
  head = Head{};
  // Taken after the white space, because capture cuts its text from here and fail_enum_kind
  // reports this byte.
  head.start = pos_;
  switch (peek()) {
    case '"':
      head.kind = Found::string;
      ++pos_;
      return parse_string(head.string, &head.movable);
    case 'n':
      head.kind = Found::null;
      return parse_literal("null");
    case 't':
      head.kind = Found::boolean;
      head.boolean = true;
      return parse_literal("true");
    case 'f':
      head.kind = Found::boolean;
      return parse_literal("false");
    case '[':
      head.kind = Found::array;
      return open_container(false);
    case '{':
      head.kind = Found::object;
      return open_container(true);
    default:
      if (peek() == '-' || is_digit(peek())) return parse_number(head);
      return fail_here("expected value");
  }
}

// Compares from the first letter again and fails on the exact byte that differs. What follows the
// word is not looked at: in "nullx" the x is left for whatever reads next.
bool TextSource::parse_literal(std::string_view word) {
  for (const char expected : word) {
    if (at_end()) return fail_at_end("EOF while parsing a value");
    if (peek() != expected) return fail_here("expected ident");
    ++pos_;
  }
  return true;
}

bool TextSource::parse_number(Head& head) {
  const size_t start = pos_;
  const bool negative = peek() == '-';
  if (negative) ++pos_;
  if (at_end()) return fail_at_end("EOF while parsing a value");
  bool overflow = false;
  uint64_t significand = 0;
  if (peek() == '0') {
    ++pos_;
    // A zero may not be followed by another digit, so "01" fails at the 1 while "0", "0.5" and
    // "0e1" go on.
    if (!at_end() && is_digit(peek())) return fail_here("invalid number");
  } else if (is_digit(peek())) {
    while (!at_end() && is_digit(peek())) {
      const uint64_t digit = static_cast<uint64_t>(peek() - '0');
      // Tests before multiplying, so significand never wraps. With 1844674407370955161 read so
      // far, a 5 still fits and gives UINT64_MAX, but a 6 sets overflow. The remaining digits are
      // still consumed.
      if (significand > (UINT64_MAX - digit) / 10) overflow = true;
      if (!overflow) significand = significand * 10 + digit;
      ++pos_;
    }
  } else {
    ++pos_;
    return fail("invalid number");
  }
  // An integer too large for 64 bits is not an error; it goes on as a floating number.
  bool floating = overflow;
  // Both a fraction and an exponent need at least one digit, so "1." and "1e+" fail here.
  auto digits_follow = [&]() {
    if (at_end()) return fail_at_end("EOF while parsing a value");
    if (!is_digit(peek())) return fail_here("invalid number");
    while (!at_end() && is_digit(peek())) ++pos_;
    return true;
  };
  if (!at_end() && peek() == '.') {
    ++pos_;
    if (!digits_follow()) return false;
    floating = true;
  }
  if (!at_end() && (peek() == 'e' || peek() == 'E')) {
    ++pos_;
    if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
    if (!digits_follow()) return false;
    floating = true;
  }
  if (!floating && !negative) {
    head.kind = Found::unsigned_integer;
    head.unsigned_integer = significand;
    return true;
  }
  // Negative integers beyond the signed range, and -0, are held as floats.
  if (!floating && significand != 0 && significand <= uint64_t{1} << 63) {
    head.kind = Found::signed_integer;
    // The magnitude 2^63 has no positive int64_t to negate, so it is mapped to INT64_MIN directly.
    head.signed_integer = significand == uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(significand);
    return true;
  }
  head.kind = Found::floating;
  // Converts the whole spelling from the sign on, since significand lacks the fraction and
  // exponent and stops growing after an overflow.
  if (!util::parse_json_double(text_.substr(start, pos_ - start), head.floating)) return fail("number out of range");
  return true;
}

bool TextSource::parse_hex4(uint32_t& out) {
  // With fewer than four bytes left the text cannot hold the escape, so it counts as ended even if
  // one of those bytes is not a hex digit.
  if (text_.size() - pos_ < 4) {
    pos_ = text_.size();
    return fail_at_end("EOF while parsing a string");
  }
  out = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = peek();
    ++pos_;
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return fail("invalid escape");
    }
    // Each digit shifts the earlier ones up by four bits: "00e9" goes 0, 0, 14, 14 * 16 + 9 = 233.
    out = out * 16 + digit;
  }
  return true;
}

// After a backslash: appends the escaped character to the scratch buffer.
bool TextSource::parse_escape() {
  if (at_end()) return fail_at_end("EOF while parsing a string");
  const char c = peek();
  ++pos_;
  switch (c) {
    case '"': scratch_ += '"'; return true;
    case '\\': scratch_ += '\\'; return true;
    case '/': scratch_ += '/'; return true;
    case 'b': scratch_ += '\b'; return true;
    case 'f': scratch_ += '\f'; return true;
    case 'n': scratch_ += '\n'; return true;
    case 'r': scratch_ += '\r'; return true;
    case 't': scratch_ += '\t'; return true;
    case 'u': break;
    default: return fail("invalid escape");
  }
  uint32_t code;
  if (!parse_hex4(code)) return false;
  if (code >= 0xDC00 && code <= 0xDFFF) return fail("lone leading surrogate in hex escape");
  if (code >= 0xD800 && code <= 0xDBFF) {
    if (at_end()) return fail_at_end("EOF while parsing a string");
    if (peek() != '\\') return fail_here("unexpected end of hex escape");
    ++pos_;
    if (at_end()) return fail_at_end("EOF while parsing a string");
    if (peek() != 'u') return fail_here("unexpected end of hex escape");
    ++pos_;
    uint32_t low;
    if (!parse_hex4(low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
    // Each half carries ten bits: for D83D and DE00 this is 0x10000 + (0x3D << 10) + 0x200 =
    // 0x1F600.
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  util::append_utf8(scratch_, static_cast<char32_t>(code));
  return true;
}

// After the opening quote. Strings without escapes are views into the text.
bool TextSource::parse_string(std::string_view& out, std::string** movable) {
  bool escaped = false;
  // Start of the stretch not yet copied. pos_ may move ahead of it over non-ASCII characters,
  // which stay part of the same stretch.
  size_t run = pos_;
  for (;;) {
    const size_t i = scan_string_run(text_, pos_);
    if (i >= text_.size()) {
      pos_ = text_.size();
      return fail_at_end("EOF while parsing a string");
    }
    const auto c = static_cast<unsigned char>(text_[i]);
    if (c == '"') {
      pos_ = i + 1;
      if (!escaped) {
        out = text_.substr(run, i - run);
        if (movable) *movable = nullptr;
      } else {
        scratch_.append(text_.substr(run, i - run));
        out = scratch_;
        // The result now lives in scratch_, so it lasts only until the next string with an escape
        // is parsed; movable lets the caller take the buffer instead of copying it.
        if (movable) *movable = &scratch_;
      }
      return true;
    }
    if (c == '\\') {
      // Cleared at the first escape only; later ones add to what is already there.
      if (!escaped) scratch_.clear();
      escaped = true;
      scratch_.append(text_.substr(run, i - run));
      pos_ = i + 1;
      if (!parse_escape()) return false;
      run = pos_;
      continue;
    }
    if (c < 0x20) {
      pos_ = i + 1;
      return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    // A length of zero marks a malformed sequence. A valid one is stepped over whole, so the scan
    // does not stop again on its continuation bytes.
    const size_t length = util::utf8_sequence_length(text_, i);
    if (length == 0) {
      pos_ = i + 1;
      return fail("invalid unicode code point");
    }
    pos_ = i + length;
  }
}

bool TextSource::advance(char close, const char* eof_message, const char* separator_message, bool& more) {
  skip_whitespace();
  if (at_end()) return fail_at_end(eof_message);
  uint8_t& state = open_.back();
  const char c = peek();
  // Tested before the first-entry flag, so empty containers are accepted. close_container pops the
  // entry that state refers to, so state must not be used after it.
  if (c == close) {
    ++pos_;
    close_container();
    more = false;
    return true;
  }
  // No comma is expected before the first entry. In "[,1]" the comma is left in place, and the
  // value reader rejects it.
  if (state & kFirst) {
    state &= static_cast<uint8_t>(~kFirst);
  } else if (c == ',') {
    ++pos_;
    skip_whitespace();
    if (at_end()) return fail_at_end("EOF while parsing a value");
    if (peek() == close) return fail_here("trailing comma");
  } else {
    return fail_here(separator_message);
  }
  more = true;
  return true;
}

bool TextSource::next_element(bool& more) {
  return advance(']', "EOF while parsing a list", "expected `,` or `]`", more);
}

// The key may be a view into scratch_, so it must be used or copied before the value is read.
bool TextSource::next_key(bool& more, std::string_view& key) {
  if (!advance('}', "EOF while parsing an object", "expected `,` or `}`", more)) return false;
  if (!more) return true;
  if (peek() != '"') return fail_here("key must be a string");
  ++pos_;
  if (!parse_string(key, nullptr)) return false;
  colon_pending_ = true;
  return true;
}

// Scalars go through read_head and are checked as usual. Containers are walked in a loop rather
// than by recursion, so deep nesting costs one byte of open_ per level and no call stack.
bool TextSource::skip_value() {
  if (!take_pending_colon()) return false;
  skip_whitespace();
  if (at_end()) return fail_at_end("EOF while parsing a value");
  if (peek() == '[' || peek() == '{') {
    enter_unlimited(peek() == '{');
    return skip_container_rest(false);
  }
  Head head;
  return read_head(head);
}

void TextSource::enter_unlimited(bool is_object) {
  ++pos_;
  open_.push_back(kFirst | (is_object ? kObject : 0));
  // Still counted, though not tested, because close_container adds the level back.
  --depth_left_;
}

bool TextSource::skip_container_rest(bool limited) {
  const size_t base = open_.size();  // the container being skipped is open_[base - 1]
  for (;;) {
    bool more;
    std::string_view key;
    const bool in_object = (open_.back() & kObject) != 0;
    if (in_object ? !next_key(more, key) : !next_element(more)) return false;
    if (!more) {
      // Only the end of the container we started in drops the stack below base. For the rest of
      // "[[1],2]" base is 1: the inner array goes to 2 and back to 1, which continues, and the
      // last bracket goes to 0, which returns.
      if (open_.size() < base) return true;
      continue;
    }
    if (!take_pending_colon()) return false;
    skip_whitespace();
    if (at_end()) return fail_at_end("EOF while parsing a value");
    const char c = peek();
    if (c == '[' || c == '{') {
      if (!limited) {
        enter_unlimited(c == '{');
      } else if (!open_container(c == '{')) {
        return false;
      }
      continue;
    }
    Head head;
    if (!read_head(head)) return false;
  }
}

bool TextSource::rest_as_json(const Head& head, nlohmann::ordered_json& out) {
  return build_json_rest(*this, head, out);
}

bool TextSource::capture(const Head& head, std::unique_ptr<Capture>& out) {
  if (head.kind == Found::array || head.kind == Found::object) {
    // The limit applies here already, so a value nested too deep fails with its place in the full
    // text. Closing the container also restores depth_left_, so a reopened source starts with the
    // allowance this value had.
    if (!skip_container_rest(true)) return false;
  }
  out = std::make_unique<TextCapture>(text_.substr(head.start, pos_ - head.start), depth_left_);
  return true;
}

// Does the work of advance for a first key but with its own errors: an empty object gives
// "expected value" at the closing brace.
bool TextSource::enum_object_tag(std::string_view& tag) {
  skip_whitespace();
  if (at_end()) return fail_at_end("EOF while parsing a value");
  if (peek() != '"') {
    if (peek() == '}') return fail_here("expected value");
    return fail_here("key must be a string");
  }
  open_.back() &= static_cast<uint8_t>(~kFirst);
  ++pos_;
  if (!parse_string(tag, nullptr)) return false;
  colon_pending_ = true;
  return true;
}

// A second key is refused here, because the comma before it is not the closing brace.
bool TextSource::enum_object_end() {
  skip_whitespace();
  if (at_end()) return fail_at_end("EOF while parsing an object");
  if (peek() != '}') return fail_here("expected value");
  ++pos_;
  close_container();
  return true;
}

// A scalar has been consumed whole by now, so the error goes back to its first byte.
bool TextSource::fail_enum_kind(const Head& head) { return fail_at(head.start + 1, "expected value"); }

bool TextSource::finish_array() {
  skip_whitespace();
  if (at_end()) return fail_at_end("EOF while parsing a list");
  if (peek() == ']') {
    ++pos_;
    close_container();
    return true;
  }
  if (peek() == ',') {
    ++pos_;
    skip_whitespace();
    if (!at_end() && peek() == ']') return fail_here("trailing comma");
  }
  // Having stepped over a comma, this points at the extra element itself: in "[1,2,3]" read as two
  // fields, at the 3. If the text ends there, fail_at limits the place to its end.
  return fail_here("trailing characters");
}

}  // namespace file_struct::json_io
