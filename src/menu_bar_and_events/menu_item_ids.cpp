/*
 * Converts menu item ids between their typed form and the text a menu item carries. Writing joins
 * a kind and its fields with colons; reading splits at the first two colons, picks the type by
 * kind and checks each field, giving nullopt for text it cannot read. A window label stands last
 * so that it may hold colons itself, while a recent file has two free texts and encodes both.
 */
#include "menu_bar_and_events/menu_item_ids.hpp"

#include <algorithm>

#include "util/base64.hpp"
#include "util/utf8.hpp"

namespace menus {
namespace {

// The position in `names` is taken as the enum value, so the list must follow the enumerators'
// order. The match is exact, including case.
template <class Id, std::size_t N>
std::optional<Id> find_name(const std::array<std::string_view, N>& names, std::string_view name) {
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return std::nullopt;
  return static_cast<Id>(found - names.begin());
}

// RFC 4648 section 5 without padding: the standard alphabet's "+" and "/"
// become "-" and "_", and the "=" are left off.
std::string url_safe_base64(std::string_view text) {
  // For example "a" encodes to "YQ==" and is kept as "YQ".
  std::string encoded =
      util::base64_encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
  std::replace(encoded.begin(), encoded.end(), '+', '-');
  std::replace(encoded.begin(), encoded.end(), '/', '_');
  return encoded;
}

// Strict: only the URL-safe alphabet, no padding, zero unused bits, and
// the bytes must be UTF-8 text.
std::optional<std::string> from_url_safe_base64(std::string_view text) {
  // Four characters carry three bytes; a single one left over carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string standard(text);
  for (char& c : standard) {
    // Must run before the two replacements, which produce "+" and "/" themselves.
    if (c == '+' || c == '/' || c == '=') return std::nullopt;
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  // Restores the padding: a remainder of 2 gets two "=", 3 gets one, and the outer % 4 turns the 4
  // of a full group into none.
  standard.append((4 - standard.size() % 4) % 4, '=');
  auto decoded = util::base64_decode(standard);
  if (!decoded) return std::nullopt;
  std::string bytes(decoded->begin(), decoded->end());
  if (!util::is_valid_utf8(bytes)) return std::nullopt;
  return bytes;
}

// An optional "+", then one or more ASCII digits, at most 255.
std::optional<std::uint8_t> parse_category_number(std::string_view text) {
  // Only one sign is dropped: "+7" gives 7, while "+" is empty afterwards and "++7" fails at the
  // second sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Checked after each digit, so `value` never passes 2559 and cannot overflow however long the
    // text is. "007" gives 7 and "256" is refused.
    if (value > 255) return std::nullopt;
  }
  return static_cast<std::uint8_t>(value);
}

// At most three fields: before the first ":", between the first and the
// second, and the whole rest.
struct Fields {
  // The fields are views into the split text and are valid only as long as it is.
  std::string_view kind;
  std::optional<std::string_view> second;
  std::optional<std::string_view> rest;
};

// "Document:x:a:b" gives kind "Document", second "x" and rest "a:b". An unset field means its
// colon was missing; an empty one means nothing followed the colon.
Fields split_fields(std::string_view text) {
  Fields fields;
  const auto first = text.find(':');
  fields.kind = text.substr(0, first);
  if (first == std::string_view::npos) return fields;
  const std::string_view after = text.substr(first + 1);
  const auto second = after.find(':');
  fields.second = after.substr(0, second);
  if (second != std::string_view::npos) fields.rest = after.substr(second + 1);
  return fields;
}

// The label goes in unescaped; its colons survive because split_fields leaves the last field
// whole.
std::string labelled(std::string_view kind, std::string_view middle, const std::string& label) {
  std::string text(kind);
  text.append(":").append(middle).append(":").append(label);
  return text;
}

std::optional<AppMenuItemId> category_item(const Fields& fields, bool add_cue) {
  // split_fields sets `rest` only after `second`, so this one check also covers the dereference of
  // `second` below.
  if (!fields.rest) return std::nullopt;
  const auto number = parse_category_number(*fields.second);
  if (!number) return std::nullopt;
  if (add_cue) return AddCueItem{*number, std::string(*fields.rest)};
  return RenumberCuesInCategoryItem{*number, std::string(*fields.rest)};
}

}  // namespace

std::optional<GlobalWindowMenuItemId> global_menu_item_from_name(std::string_view name) {
  return find_name<GlobalWindowMenuItemId>(kGlobalWindowMenuItemNames, name);
}

std::optional<DocumentMenuItemId> document_menu_item_from_name(std::string_view name) {
  return find_name<DocumentMenuItemId>(kDocumentMenuItemNames, name);
}

std::string to_id(const AppMenuItemId& id) {
  struct Writer {
    std::string operator()(const GlobalItem& item) const { return "Global:" + std::string(name_of(item.item)); }
    std::string operator()(const DocumentItem& item) const {
      return labelled("Document", name_of(item.item), item.window_label);
    }
    std::string operator()(const AddCueItem& item) const {
      // std::to_string takes the 8-bit number as an int, so it writes digits and not a character.
      return labelled("AddCue", std::to_string(item.category_number), item.window_label);
    }
    std::string operator()(const RenumberCuesInCategoryItem& item) const {
      return labelled("RenumberCuesInCategory", std::to_string(item.category_number), item.window_label);
    }
    std::string operator()(const DocumentationItem& item) const {
      return labelled("Documentation", name_of(item.item), item.window_label);
    }
    std::string operator()(const RecentFileItem& item) const {
      // Neither encoded text can contain a colon, so the split between label and path is
      // unambiguous even for a path that has one.
      return "RecentFile:" + url_safe_base64(item.window_label) + ":" + url_safe_base64(item.path);
    }
  };
  // The visit compiles only if Writer handles every alternative, so a new id type must get its
  // text here; from_id needs its branch added by hand.
  return std::visit(Writer{}, id);
}

std::optional<AppMenuItemId> from_id(std::string_view text) {
  const Fields fields = split_fields(text);
  if (!fields.second) return std::nullopt;
  // Handled before the check for a third field, because global ids have only two.
  if (fields.kind == "Global") {
    const auto item = global_menu_item_from_name(*fields.second);
    if (!item) return std::nullopt;
    return GlobalItem{*item};
  }
  // The kinds below all need three fields, though a plain window label may be empty.
  if (!fields.rest) return std::nullopt;
  if (fields.kind == "Document") {
    const auto item = document_menu_item_from_name(*fields.second);
    if (!item) return std::nullopt;
    return DocumentItem{*item, std::string(*fields.rest)};
  }
  if (fields.kind == "AddCue") return category_item(fields, true);
  if (fields.kind == "RenumberCuesInCategory") return category_item(fields, false);
  if (fields.kind == "Documentation") {
    if (*fields.second != name_of(DocumentationMenuItemId::Find)) return std::nullopt;
    return DocumentationItem{DocumentationMenuItemId::Find, std::string(*fields.rest)};
  }
  if (fields.kind == "RecentFile") {
    auto label = from_url_safe_base64(*fields.second);
    auto path = from_url_safe_base64(*fields.rest);
    // Both parts must decode; a half-readable id is refused as a whole.
    if (!label || !path) return std::nullopt;
    return RecentFileItem{std::move(*label), std::move(*path)};
  }
  return std::nullopt;
}

// The pointer leads into `id` itself, so it is valid only while that object lives and keeps its
// alternative. Null means that the kind belongs to no window.
const std::string* window_label_of(const AppMenuItemId& id) {
  return std::visit(
      [](const auto& item) -> const std::string* {
        // Decided at compile time for each alternative, so a new type with a `window_label` member
        // is picked up without a change here.
        if constexpr (requires { item.window_label; }) {
          return &item.window_label;
        } else {
          return nullptr;
        }
      },
      id);
}

}  // namespace menus
