/*
 * Words and reports the failures of the record readers in one non-template place; each function
 * returns the result of source.fail, so a reader can return the call directly.
 */
#include "file_struct/json_io/record.hpp"

namespace file_struct::json_io::detail {

bool fail_not_a_record(Source& source, const Head& head, std::string_view name) {
  return source.fail(messages::invalid_type(head, "struct " + std::string(name)));
}

bool fail_duplicate(Source& source, std::string_view key) { return source.fail(messages::duplicate_field(key)); }

bool fail_missing(Source& source, std::string_view key) { return source.fail(messages::missing_field(key)); }

// `position` is the first field that lacks both element and default, not always the number of
// elements read: with b alone defaulted among a, b, c, the array [1] reports length 2.
bool fail_too_short(Source& source, size_t position, std::string_view name, size_t field_count) {
  return source.fail(messages::invalid_length(position, messages::array_form(name, field_count)));
}

}  // namespace file_struct::json_io::detail
