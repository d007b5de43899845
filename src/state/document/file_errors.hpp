#pragma once
// The operating system's error behind a file failure's text. Show-file
// reads and writes report the system's text with its code at the end, as in
// "Operation not permitted (os error 1)".
#include <optional>
#include <string_view>

namespace document_state {

std::optional<int> os_error_code(std::string_view system_text);
// The operating system refused the operation as not permitted (EPERM).
bool is_not_permitted(std::string_view system_text);

}  // namespace document_state
