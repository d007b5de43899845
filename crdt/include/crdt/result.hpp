#pragma once
// Failures are values: every fallible operation of the library returns a
// Result. Nothing throws across the library's boundary (the WebAssembly build
// is compiled without exceptions).
#include <string>
#include <utility>
#include <variant>

namespace crdt {

// Bad input (the first group) and misuse of the API (the second group) are
// kept apart so that callers can tell a hostile peer from a bug of their own.
enum class Errc {
  // Bytes from outside.
  NotABlob,            // no magic: not something this library wrote
  UnsupportedVersion,  // written by a newer format version
  ChecksumMismatch,    // damaged in transit or storage
  Truncated,           // ends before a field it announces
  Malformed,           // a field holds an impossible value
  InvalidUtf8,         // a text is not UTF-8
  LimitExceeded,       // a count, length or nesting depth beyond the bounds
  InconsistentHistory, // operations that contradict what the document holds
  // Use of the API.
  IndexOutOfRange,
  WrongContainerKind,
  InvalidArgument,
};

struct Error {
  Errc code;
  std::string detail;  // what exactly was wrong, for logs

  // One line for people: the cause, what to do where it helps, and the detail.
  std::string message() const;
};

const char* errc_text(Errc code);

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

struct Ok {};

// A result that carries no value.
using Status = Result<Ok>;

inline Error make_error(Errc code, std::string detail = {}) { return Error{code, std::move(detail)}; }

}  // namespace crdt
