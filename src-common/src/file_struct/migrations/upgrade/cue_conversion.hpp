#pragma once
// Cues of one older schema rebuilt in the next one's records: every field
// moves over and only the extensions are converted.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace file_struct::migrations {

// Moves an extension whose record did not change into the next schema's
// extension type; derived visitors add overloads (taking the record by
// non-const reference) for the records that change.
template <class To>
struct UnchangedExtension {
  template <class Data>
  To operator()(Data& data) const {
    return {std::move(data)};
  }
};

// Each extension converted by `convert`, a visitor over the old record
// types, under the same name.
template <class ToData, class FromData, class Convert>
std::map<std::string, ToData> convert_extensions(std::map<std::string, FromData> extensions, const Convert& convert) {
  std::map<std::string, ToData> out;
  for (auto& [name, extension] : extensions) out.emplace(name, std::visit(convert, extension.extension));
  return out;
}

// A cue of the next schema with the same fields; its extensions come from
// `convert_map`, which takes the old map by value.
template <class ToCue, class FromCue, class ConvertMap>
ToCue with_converted_extensions(FromCue cue, ConvertMap&& convert_map) {
  ToCue out;
  out.id = cue.id;
  out.cue_number = std::move(cue.cue_number);
  out.cue_category = cue.cue_category;
  out.cue_notes = std::move(cue.cue_notes);
  out.page_position = cue.page_position;
  if constexpr (requires { out.page_position2 = cue.page_position2; }) out.page_position2 = cue.page_position2;
  out.cue_position = cue.cue_position;
  out.cue_description = std::move(cue.cue_description);
  out.cue_extensions = convert_map(std::move(cue.cue_extensions));
  return out;
}

// A cue whose extensions are each converted by the visitor `convert`.
template <class ToCue, class FromCue, class Convert>
ToCue with_each_extension_converted(FromCue cue, const Convert& convert) {
  using ToData = typename decltype(ToCue::cue_extensions)::mapped_type;
  return with_converted_extensions<ToCue>(std::move(cue), [&convert](auto extensions) {
    return convert_extensions<ToData>(std::move(extensions), convert);
  });
}

// An unsigned 32-bit display time of an older record in its signed 64-bit
// successor.
inline std::optional<int64_t> widened(const std::optional<uint32_t>& time) {
  if (!time) return std::nullopt;
  return static_cast<int64_t>(*time);
}

}  // namespace file_struct::migrations
