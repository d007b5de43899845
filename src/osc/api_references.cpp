/*
 * Turns what a client wrote to name an item into the item itself. An argument first becomes a
 * selector, which holds a kind and a text; the resolvers then read that text as a UUID, a 1-based
 * index or a name and return the item found or an error text for the client. Names are compared in
 * a normalized form, and the same form feeds the cue index, so lookups with and without an index
 * agree. Setting the selected cues runs both steps for a whole list of arguments.
 */
#include "osc/api_references.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "util/unicode_tables.hpp"
#include "util/utf8.hpp"

namespace osc {
namespace {

using Kind = OscItemSelector::Kind;
using file_struct::CueState;
using file_struct::ShowFile;
using file_struct::Uuid;

void append_lower(std::string& out, char32_t code) {
  const char* expansion = nullptr;
  const char32_t lower = util::unicode::lowercase(code, &expansion);
  // Some characters become more than one code point in lower case; these come as ready text
  // instead of a single code.
  if (expansion) {
    out += expansion;
  } else {
    util::append_utf8(out, lower);
  }
}

// Walks the code points of `text`; invalid bytes are copied as they are.
template <class Visit>
void for_each_code_point(std::string_view text, Visit visit, std::string& out) {
  std::size_t at = 0;
  while (at < text.size()) {
    const util::CodePoint point = util::code_point_at(text, at);
    // A length of 0 marks a byte that starts no valid sequence. Moving on by one byte keeps the
    // loop going, and writing to the same string that the visitor fills keeps the order.
    if (point.length == 0) {
      out.push_back(text[at]);
      at += 1;
      continue;
    }
    visit(point.code);
    at += point.length;
  }
}

// A signed 64-bit decimal: an optional sign and digits only.
std::optional<std::int64_t> parse_int64(std::string_view text) {
  // std::from_chars accepts a leading minus but no plus, so one plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: a number too large for 64 bits sets the error, while "12a" parses as 12
  // without one and shows only by stopping before the end.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Infinity equals its own truncation, so it has to be excluded separately.
bool is_whole(double value) { return std::isfinite(value) && std::trunc(value) == value; }

// A whole float as a 64-bit integer text, held at the type's limits.
std::string clamped_integer_text(double value) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // Converting a double outside the integer's range is undefined, so the ends are handled first.
  // 2^63 is one more than the largest value, hence >=, while -2^63 still fits, hence the strict <
  // below. 1e19 gives "9223372036854775807".
  if (value >= kLimit) return std::to_string(std::numeric_limits<std::int64_t>::max());
  if (value < -kLimit) return std::to_string(std::numeric_limits<std::int64_t>::min());
  return std::to_string(static_cast<std::int64_t>(value));
}

std::optional<double> floating_value(const Arg& arg) {
  if (const auto* value = std::get_if<float>(&arg.value)) return static_cast<double>(*value);
  if (const auto* value = std::get_if<double>(&arg.value)) return *value;
  return std::nullopt;
}

std::optional<std::string> integer_text(const Arg& arg) {
  if (const auto* value = std::get_if<std::int32_t>(&arg.value)) return std::to_string(*value);
  if (const auto* value = std::get_if<std::int64_t>(&arg.value)) return std::to_string(*value);
  return std::nullopt;
}

bool is_uuid(std::string_view text) { return Uuid::parse(text).has_value(); }

util::Unexpected<std::string> error(std::string text) { return util::unexpected(std::move(text)); }

}  // namespace

// The argument's type picks the selector's kind. Only the form is judged here: an index of 0 or a
// string such as "abc" in index form still makes a selector and is refused when it is resolved.
// Without index form an integer 12 is the name "12", not the twelfth item.
ApiResult<OscItemSelector> selector_for_argument(const Arg& arg, bool index_form) {
  const std::string reference_error = "Item reference must be a UUID or a name";
  const std::string index_error = "Item index must be a positive integer";
  if (auto text = integer_text(arg)) return OscItemSelector{index_form ? Kind::Index : Kind::Name, *text};
  if (auto value = floating_value(arg)) {
    if (!std::isfinite(*value)) return error(index_form ? index_error : reference_error);
    if (index_form) {
      // 2.0 is taken as index "2", while 2.5 is refused rather than rounded.
      if (!is_whole(*value)) return error(index_error);
      return OscItemSelector{Kind::Index, clamped_integer_text(*value)};
    }
    // Dereferencing is covered by the check above: osc_number_text gives nothing for a float only
    // when it is not finite.
    return OscItemSelector{Kind::Name, *osc_number_text(arg)};
  }
  if (const auto* text = std::get_if<std::string>(&arg.value)) {
    if (index_form) return OscItemSelector{Kind::Index, *text};
    return OscItemSelector{is_uuid(*text) ? Kind::Id : Kind::Name, *text};
  }
  if (const auto* character = std::get_if<Char>(&arg.value)) {
    if (index_form) return error(index_error);
    std::string text;
    util::append_utf8(text, character->code);
    return OscItemSelector{Kind::Name, text};
  }
  return error(index_form ? index_error : reference_error);
}

// Drops white space everywhere and lowers the case, but keeps hyphens: "Main Deck" becomes
// "maindeck", while "Main-Deck" becomes "main-deck".
std::string normalize_resource_name(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_code_point(
      text,
      [&](char32_t code) {
        if (!util::is_white_space(code)) append_lower(out, code);
      },
      out);
  return out;
}

// Makes "LX-1.1", "lx 1.1" and " Lx1.1 " all read "lx1.1". White space of every kind goes at the
// ends, but inside only the plain space and the hyphen do, so an inner tab still counts.
std::string normalize_cue_name(std::string_view text) {
  std::string lowered;
  lowered.reserve(text.size());
  for_each_code_point(util::trim_white_space(text), [&](char32_t code) { append_lower(lowered, code); }, lowered);
  std::string out;
  out.reserve(lowered.size());
  // Going byte by byte cannot split a character, because the bytes of a multi-byte UTF-8 sequence
  // never equal an ASCII space or hyphen.
  for (const char c : lowered) {
    if (c != ' ' && c != '-') out.push_back(c);
  }
  return out;
}

namespace detail {

// The result is still 1-based, so callers subtract 1 before using it as a position.
ApiResult<std::size_t> resolve_index(std::string_view label, std::string_view value, std::size_t count) {
  const std::optional<std::int64_t> index = parse_int64(value);
  if (!index || *index < 1) return error(std::string(label) + " index must be a positive integer (1-based)");
  // The test for values below 1 must come first, as a negative number would turn into a huge
  // unsigned one here. With a count of 0 every index is out of range.
  if (static_cast<std::uint64_t>(*index) > count) {
    return error(std::string(label) + " index " + std::to_string(*index) + " is out of range");
  }
  return static_cast<std::size_t>(*index);
}

ApiResult<Uuid> resolve_uuid(std::string_view label, std::string_view value) {
  auto uuid = Uuid::parse(util::trim_white_space(value));
  if (!uuid) return error(std::string(label) + " id must be a valid UUID");
  return *uuid;
}

std::string not_found_by_id(std::string_view label, std::string_view value) {
  return std::string(label) + " " + valid_text(value) + " was not found";
}

std::string not_found_by_name(std::string_view label, std::string_view value) {
  return std::string(label) + " \"" + valid_text(value) + "\" was not found";
}

std::string empty_reference(std::string_view label, bool shorthands) {
  return std::string(label) + (shorthands ? " reference must be a UUID, full name, or shorthand"
                                          : " reference must be a UUID or full name");
}

}  // namespace detail

// Short hand "LX" and number "1.1" give "LX-1.1". A cue whose category is not in the show is known
// by its number alone, so a numeric argument can name it.
std::string cue_display_name(const ShowFile& show, const CueState& cue) {
  for (const auto& category : show.cue_categories) {
    if (category.id == cue.cue_category) return category.short_hand + "-" + cue.cue_number;
  }
  return cue.cue_number;
}

// The index is optional: without it the cues are searched in order, and either way the first of
// several matches wins. An index passed in must be up to date with this same show. The returned
// pointer leads into show.cues and lasts only as long as that list is unchanged.
ApiResult<const CueState*> resolve_cue_reference(const ShowFile& show, const OscItemSelector& selector,
                                                 CueIndex* index) {
  constexpr std::string_view kLabel = "Cue";
  if (selector.kind == Kind::Id) {
    auto uuid = detail::resolve_uuid(kLabel, selector.value);
    if (!uuid) return util::unexpected(std::move(uuid.error()));
    if (index) {
      const auto found = index->with_id(show, *uuid);
      if (!found.empty()) return &show.cues[found.front()];
    } else {
      for (const CueState& cue : show.cues) {
        if (cue.id.uuid == *uuid) return &cue;
      }
    }
    return error(detail::not_found_by_id(kLabel, selector.value));
  }
  if (selector.kind == Kind::Index) {
    auto position = detail::resolve_index(kLabel, selector.value, show.cues.size());
    if (!position) return util::unexpected(std::move(position.error()));
    return &show.cues[*position - 1];
  }
  if (selector.value.empty()) {
    return error(R"(Cue reference must be a UUID, a cue name (e.g. "LX-1.1"), or a 1-based index)");
  }
  // The index holds normalized names, so the wanted text must go through the same function or it
  // would not match.
  const std::string wanted = normalize_cue_name(selector.value);
  if (index) {
    const auto found = index->with_name(show, wanted);
    if (!found.empty()) return &show.cues[found.front()];
  } else {
    for (const CueState& cue : show.cues) {
      if (normalize_cue_name(cue_display_name(show, cue)) == wanted) return &cue;
    }
  }
  return error(detail::not_found_by_name(kLabel, selector.value));
}

// Only the four single-item resources can be resolved to an id; list resources fall to the error
// at the end. The index speeds up cues alone.
ApiResult<std::string> resolve_set_target_id(const ShowFile& show, OscResource resource,
                                             const OscItemSelector& selector, CueIndex* index) {
  auto id_of = [](const auto& found) -> ApiResult<std::string> {
    if (!found) return util::unexpected(found.error());
    return (*found)->id.to_string();
  };
  switch (resource) {
    case OscResource::Cue:
      return id_of(resolve_cue_reference(show, selector, index));
    case OscResource::CueCategory:
      return id_of(resolve_cue_category(show, selector));
    case OscResource::Timer:
      return id_of(resolve_timer(show, selector));
    case OscResource::NetworkDestination:
      return id_of(resolve_network_destination(show, selector));
    default:
      return error("Unknown OSC resource: " + std::string(debug_name(resource)));
  }
}

ApiResult<std::vector<std::string>> selected_cues_set_cue_ids(const Message& message, const ShowFile& show,
                                                              Kind list_kind, CueIndex* index) {
  // No arguments at all is a valid request for an empty list, unlike arguments that turn out to
  // hold no reference, which fail further down.
  if (message.args.empty()) return std::vector<std::string>{};
  const std::string expectation = list_kind == Kind::Id     ? "a cue UUID"
                                  : list_kind == Kind::Name ? "a cue name"
                                                            : "a 1-based integer cue index";
  std::vector<OscItemSelector> selectors;
  for (std::size_t n = 1; n <= message.args.size(); ++n) {
    const Arg& arg = message.args[n - 1];
    const std::string argument = "Argument " + std::to_string(n) + " must be ";
    auto add = [&](std::string value) { selectors.push_back(OscItemSelector{list_kind, std::move(value)}); };
    std::optional<std::string> number = integer_text(arg);
    if (!number) {
      // A whole float counts as an integer, so 3.0 becomes "3"; 2.5 is refused whatever the list
      // kind is.
      if (auto value = floating_value(arg); value && is_whole(*value)) number = clamped_integer_text(*value);
      else if (value) return error(argument + expectation);
    }
    if (number) {
      if (list_kind == Kind::Id) return error(argument + "a cue UUID string");
      add(*number);
      continue;
    }
    const auto* text = std::get_if<std::string>(&arg.value);
    if (!text) return error(argument + expectation);
    const std::string_view trimmed = util::trim_white_space(*text);
    if (list_kind == Kind::Id) {
      if (!is_uuid(trimmed)) return error(argument + expectation);
      add(std::string(trimmed));
    } else if (list_kind == Kind::Index) {
      auto index = parse_int64(trimmed);
      if (!index) return error(argument + expectation);
      // Writing the parsed number back drops spaces and a plus sign: " +7 " becomes "7". Zero and
      // negative numbers pass here and are refused when the index is resolved.
      add(std::to_string(*index));
    } else {
      std::size_t start = 0;
      // One string may hold several names, and empty pieces are skipped. For "A,,B" start takes
      // the values 0, 2 and 3 and yields "A" and "B"; a missing comma counts as the end of the
      // text, so start then becomes 5 and the loop stops.
      while (start <= trimmed.size()) {
        const std::size_t comma = std::min(trimmed.find(',', start), trimmed.size());
        const std::string_view piece = util::trim_white_space(trimmed.substr(start, comma - start));
        if (!piece.empty()) add(std::string(piece));
        start = comma + 1;
      }
    }
  }
  // Reached when the strings held only commas or white space, such as " , ".
  if (selectors.empty()) return error("No cue references were supplied in the arguments");
  std::vector<std::string> ids;
  ids.reserve(selectors.size());
  // Resolving starts once every argument has been accepted, and the first cue that is not found
  // fails the whole request, so no partial list is returned. The ids keep the order of the
  // arguments, and a cue named twice appears twice.
  for (const OscItemSelector& selector : selectors) {
    auto cue = resolve_cue_reference(show, selector, index);
    if (!cue) return util::unexpected(std::move(cue.error()));
    ids.push_back((*cue)->id.to_string());
  }
  return ids;
}

}  // namespace osc
