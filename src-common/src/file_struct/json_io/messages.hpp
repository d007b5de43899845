#pragma once
// The message texts of the record readers, shared by the text and value paths.
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "file_struct/json_io/head.hpp"

namespace file_struct::json_io::messages {

// "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"x\"", "sequence" or "map".
std::string found(const Head& head);

std::string invalid_type(const Head& head, std::string_view expected);
std::string invalid_value(const Head& head, std::string_view expected);

// The same texts for a value parsed already (command arguments, stored
// settings): numbers and strings as the JSON library writes them, bytes as
// "byte array".
std::string found(const nlohmann::ordered_json& value);
std::string invalid_type(const nlohmann::ordered_json& value, std::string_view expected);
std::string invalid_value(const nlohmann::ordered_json& value, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string invalid_length(size_t length, std::string_view expected);
std::string fewer_elements(size_t length);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string tag_list(std::span<const std::string_view> tags);
std::string unknown_variant(std::string_view tag, std::span<const std::string_view> tags);
// "struct X with N elements" ("element" for one).
std::string array_form(std::string_view record, size_t field_count);

inline constexpr std::string_view kSingleKeyMap = "invalid value: map, expected map with a single key";
inline constexpr std::string_view kUnitVariant = "invalid type: unit variant, expected newtype variant";
inline constexpr std::string_view kRecursionLimit = "recursion limit exceeded";

}  // namespace file_struct::json_io::messages
