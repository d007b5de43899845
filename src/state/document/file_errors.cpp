/*
 * Recovers the numeric system error from the end of a failure text.
 */
#include "state/document/file_errors.hpp"

#include <cerrno>
#include <charconv>

namespace document_state {

std::optional<int> os_error_code(std::string_view text) {
  constexpr std::string_view marker = "(os error ";
  // The last marker counts, so an earlier one inside a quoted path does no harm.
  const auto at = text.rfind(marker);
  if (at == std::string_view::npos || text.empty() || text.back() != ')') return std::nullopt;
  const std::string_view digits = text.substr(at + marker.size(), text.size() - 1 - (at + marker.size()));
  int code = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  // Rejects empty, overflowing or partly numeric codes: "(os error 1)" gives 1, "(os error 1x)"
  // nothing.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return code;
}

bool is_not_permitted(std::string_view text) { return os_error_code(text) == EPERM; }

}  // namespace document_state
