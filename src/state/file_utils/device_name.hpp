#pragma once
// This machine's name as collaboration peers see it.
#include <optional>
#include <string>

namespace file_utils {

inline constexpr const char* kUnknownHostName = "unknown_hostname";

// The host name when its bytes are UTF-8, otherwise "unknown_hostname".
std::string get_device_name();
std::string device_name_from_host_name(const std::optional<std::string>& host_name_bytes);

}  // namespace file_utils
