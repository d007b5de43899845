/*
 * Reads the host name from the system and replaces it with a fixed name when the call fails or the
 * bytes are not UTF-8.
 */
#include "state/file_utils/device_name.hpp"

#include <array>

#include <limits.h>
#include <unistd.h>

#include "util/utf8.hpp"

namespace file_utils {

std::string device_name_from_host_name(const std::optional<std::string>& host_name_bytes) {
  if (!host_name_bytes || !util::is_valid_utf8(*host_name_bytes)) return kUnknownHostName;
  return *host_name_bytes;
}

std::string get_device_name() {
  std::array<char, HOST_NAME_MAX + 1> buffer{};
  // The zeroed last byte is withheld, so a truncated name still ends properly.
  if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return device_name_from_host_name(std::nullopt);
  return device_name_from_host_name(std::string(buffer.data()));
}

}  // namespace file_utils
