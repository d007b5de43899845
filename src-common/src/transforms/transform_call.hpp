#pragma once
// What every transform takes and gives: the document as one JSON value,
// arguments read by position, and a result that is a value or one error
// text; and the table rows that tie a name to its argument readers and body.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "util/expected.hpp"

namespace transforms {

using Json = nlohmann::ordered_json;
// Read by position; arguments beyond those a transform reads are ignored.
using Args = std::span<const Json>;

using TransformResult = util::Expected<Json, std::string>;

struct Done {};
using Status = util::Expected<Done, std::string>;
template <class T>
using Read = util::Expected<T, std::string>;

inline Status done() { return Done{}; }
inline util::Unexpected<std::string> fail(std::string text) { return {std::move(text)}; }

// The argument at `at`, or nothing when the call has fewer.
inline const Json* arg_at(Args args, size_t at) { return at < args.size() ? &args[at] : nullptr; }

// One named transform: its body, after its argument readers.
using TransformFn = std::function<Status(Json& state, Args args)>;
struct TransformRow {
  std::string_view name;
  TransformFn run;
};

namespace detail {

template <class Body, class Values>
Status read_then_run(Json& state, Args, const Body& body, Values& values) {
  return std::apply([&](auto&... value) { return body(state, std::move(value)...); }, values);
}

template <class Body, class Values, class Reader, class... Rest>
Status read_then_run(Json& state, Args args, const Body& body, Values& values, const Reader& reader,
                     const Rest&... rest) {
  auto value = reader.read(args);
  if (!value) return fail(std::move(value.error()));
  auto more = std::tuple_cat(std::move(values), std::make_tuple(std::move(*value)));
  return read_then_run(state, args, body, more, rest...);
}

}  // namespace detail

// A transform whose readers run in the order given, the first failure
// ending the call before the body sees the state; the body then gets the
// state and the values read, in that order. A reader is any object with
// `Read<T> read(Args) const`.
template <class Body, class... Readers>
TransformFn with_args(Body body, Readers... readers) {
  return [body, readers...](Json& state, Args args) -> Status {
    std::tuple<> none;
    return detail::read_then_run(state, args, body, none, readers...);
  };
}

// The row of `name` in `table`, or nothing.
inline const TransformRow* find_row(std::span<const TransformRow> table, std::string_view name) {
  for (const TransformRow& row : table) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace transforms
