/*
 * Turns version text into a `SemanticVersion` and orders two of them. Parsing peels the text from
 * the right: build metadata, then pre-release, then the three dotted numbers, and gives up at the
 * first malformed piece. Ordering walks the same fields from the left and stops at the first
 * difference. The length-first comparison of pre-release numbers relies on the parser having
 * refused leading zeros there.
 */
#include "updates/semantic_version.hpp"

#include <charconv>

namespace updates {
namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool identifier_characters(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Gives nothing for empty text, a leading zero such as "01", or a value too large for the type,
// which from_chars reports as an error. A lone "0" passes.
std::optional<unsigned long long> numeric_part(std::string_view text) {
  if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  unsigned long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An empty identifier fails the character check, so "beta..2", "beta." and an empty list are all
// refused. The parts are copied into strings and do not depend on the parsed text.
std::optional<std::vector<std::string>> identifiers(std::string_view text, bool numbers_without_zeros) {
  std::vector<std::string> parts;
  while (true) {
    const auto dot = text.find('.');
    const auto part = text.substr(0, dot);
    if (!identifier_characters(part)) return std::nullopt;
    if (numbers_without_zeros && all_digits(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
    parts.emplace_back(part);
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

// Compares instead of subtracting because an unsigned difference would wrap around.
int compare_numbers(unsigned long long a, unsigned long long b) { return a < b ? -1 : a > b ? 1 : 0; }

// Numeric identifiers order numerically and before alphanumeric ones, which
// order as ASCII text; a shorter list that is a prefix orders first.
int compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const bool a_number = all_digits(a[i]);
    const bool b_number = all_digits(b[i]);
    int order = 0;
    if (a_number && b_number) {
      // Digit strings are compared without conversion, so their length cannot overflow: "10" comes
      // after "9" because two digits beat one, and equal lengths fall back to text order.
      order = a[i].size() != b[i].size() ? compare_numbers(a[i].size(), b[i].size()) : a[i].compare(b[i]);
    } else if (a_number != b_number) {
      order = a_number ? -1 : 1;
    } else {
      order = a[i].compare(b[i]);
    }
    if (order != 0) return order < 0 ? -1 : 1;
  }
  return compare_numbers(a.size(), b.size());
}

}  // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
  if (!text.empty() && text[0] == 'v') text.remove_prefix(1);
  SemanticVersion version;
  // Build metadata is cut off first because it may itself contain a hyphen: in "1.0.0+a-b" no
  // pre-release must be found.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    version.build = std::move(*build);
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    auto pre = identifiers(text.substr(dash + 1), true);
    if (!pre) return std::nullopt;
    version.pre_release = std::move(*pre);
    text = text.substr(0, dash);
  }
  unsigned long long* fields[] = {&version.major, &version.minor, &version.patch};
  for (size_t i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto number = numeric_part(text.substr(0, dot));
    if (!number) return std::nullopt;
    *fields[i] = *number;
    if (i < 2) text.remove_prefix(dot + 1);
  }
  return version;
}

int compare(const SemanticVersion& a, const SemanticVersion& b) {
  if (int order = compare_numbers(a.major, b.major)) return order;
  if (int order = compare_numbers(a.minor, b.minor)) return order;
  if (int order = compare_numbers(a.patch, b.patch)) return order;
  // A pre-release orders before its release.
  if (a.pre_release.empty() != b.pre_release.empty()) return a.pre_release.empty() ? 1 : -1;
  if (int order = compare_identifiers(a.pre_release, b.pre_release)) return order;
  // Reached only when everything else is equal. "1.4.0" comes before "1.4.0+build.7" because its
  // empty list is the shorter one.
  return compare_identifiers(a.build, b.build);
}

}  // namespace updates
