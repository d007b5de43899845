#pragma once
// Reading a command's JSON arguments by their descriptors. Every command
// declares its keys once (name, type, optional); the dispatcher checks them
// all before the body runs, so bodies read values that are known to fit.
#include <any>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/command_request.hpp"
#include "file_struct/json_io/codec.hpp"
#include "file_struct/json_io/messages.hpp"
#include "util/expected.hpp"

namespace commands {

enum class ArgType {
  Text,     // JSON string
  Bool,     // JSON boolean
  U16,      // unsigned 16-bit integer
  U64,      // unsigned 64-bit integer
  Bytes,    // bytes (mixed form) or a JSON array of integers 0-255
  Enum,     // JSON string naming one of `names`
  Ipv4,     // dotted IPv4 address as a JSON string
  Record,   // any JSON value accepted by `check`
  Decoded,  // a JSON value read into its record by `decode`, once: the body takes the record
};

// Why a record value does not fit, in the JSON reader's words; empty when it fits.
using RecordCheck = std::string (*)(const Json& value);
// Reads a value into its record (held in the `std::any`), using the value
// up; the reader's text when it does not fit. For large records (a whole
// show) that the body needs as a record anyway.
using RecordDecode = util::Expected<std::any, std::string> (*)(Json&& value);
// Reads the same record straight from a body's text, at the value whose head
// was just read; false when it does not read so. Given for large records (a
// whole show), whose parsed tree costs several times the reading itself.
using RecordTextRead = bool (*)(file_struct::json_io::Source& source, const file_struct::json_io::Head& head,
                                std::any& out);

// The text reader of a record with a JSON codec.
template <class T>
bool read_record_text(file_struct::json_io::Source& source, const file_struct::json_io::Head& head, std::any& out) {
  T record;
  if (!file_struct::json_io::Codec<T>::read(source, head, record)) return false;
  out = std::move(record);
  return true;
}

struct ArgSpec {
  std::string_view key;  // camelCase JSON key; empty marks the end of a list
  ArgType type = ArgType::Text;
  bool optional = false;                      // absent or null reads as none
  std::span<const std::string_view> names{};  // Enum
  RecordCheck check = nullptr;                // Record
  RecordDecode decode = nullptr;              // Decoded
  RecordTextRead read_text = nullptr;         // Decoded, optional: see read_args_from_text
};

inline constexpr size_t kMaxArgs = 5;
using ArgList = std::array<ArgSpec, kMaxArgs>;

constexpr ArgSpec required_arg(std::string_view key, ArgType type) { return {key, type, false, {}, nullptr, nullptr}; }
constexpr ArgSpec optional_arg(std::string_view key, ArgType type) { return {key, type, true, {}, nullptr, nullptr}; }
constexpr ArgSpec enum_arg(std::string_view key, std::span<const std::string_view> names, bool is_optional = false) {
  return {key, ArgType::Enum, is_optional, names, nullptr, nullptr};
}
constexpr ArgSpec record_arg(std::string_view key, RecordCheck check, bool is_optional = false) {
  return {key, ArgType::Record, is_optional, {}, check, nullptr};
}
constexpr ArgSpec decoded_arg(std::string_view key, RecordDecode decode, bool is_optional = false) {
  return {key, ArgType::Decoded, is_optional, {}, nullptr, decode};
}
constexpr ArgSpec decoded_arg(std::string_view key, RecordDecode decode, RecordTextRead read_text,
                              bool is_optional = false) {
  return {key, ArgType::Decoded, is_optional, {}, nullptr, decode, read_text};
}

// Records read from `Decoded` keys, by key.
using DecodedRecords = std::map<std::string, std::any, std::less<>>;

// The checked arguments of one call. Getters never fail for keys the
// command declares: the dispatcher has checked them already.
class Args {
 public:
  explicit Args(Json values = Json::object(), DecodedRecords decoded = {})
      : values_(std::move(values)), decoded_(std::move(decoded)) {}

  bool has(std::string_view key) const;  // present and not null
  std::string text(std::string_view key) const;
  std::optional<std::string> optional_text(std::string_view key) const;
  bool boolean(std::string_view key) const;
  uint64_t u64(std::string_view key) const;
  uint16_t u16(std::string_view key) const;
  // Moves the bytes out; a second call gives nothing.
  Bytes take_bytes(std::string_view key);
  std::optional<Bytes> take_optional_bytes(std::string_view key);
  const Json& json(std::string_view key) const;
  // The record a `Decoded` key was read into, moved out; a second call (or
  // an absent optional key) gives nothing.
  template <class T>
  std::optional<T> take_decoded(std::string_view key) {
    auto found = decoded_.find(key);
    if (found == decoded_.end()) return std::nullopt;
    T* record = std::any_cast<T>(&found->second);
    std::optional<T> out;
    if (record) out = std::move(*record);
    decoded_.erase(found);
    return out;
  }

 private:
  Json values_;
  DecodedRecords decoded_;
};

// Checks `payload` against `specs` in declaration order. The first failing
// key gives the page's error text. Records in `read_already` (by key) were
// read from the body's text and are taken as they are.
util::Expected<Args, std::string> read_args(std::string_view command, std::span<const ArgSpec> specs,
                                            CommandPayload& payload, DecodedRecords read_already = {});

// The same from a JSON body's text, in one pass: the records of keys whose
// spec has a text reader are read straight from the text, without a parsed
// tree of them; the other members are parsed as usual. Nothing when the body
// does not read cleanly so (malformed, a key given twice, a record that does
// not fit, arguments that fail): the caller then decodes the body and calls
// read_args, whose answers the pages know.
std::optional<Args> read_args_from_text(std::string_view command, std::span<const ArgSpec> specs,
                                        std::string_view text);

// The JSON reader's reason when `value` does not fit `spec`; empty when it fits.
std::string type_mismatch(const ArgSpec& spec, const Json& value);

// Texts of the reader's reasons, shared with record checks.
using file_struct::json_io::messages::invalid_type;

}  // namespace commands
