#pragma once
// Which platform operations a page may call directly. The program's own
// commands are not listed here and are never refused by this table; platform
// operations (names starting with "platform:") are refused unless listed.
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr std::string_view kPlatformPrefix = "platform:";

struct AccessEntry {
  std::string operation;      // e.g. "platform:window.minimize"
  std::string window_pattern; // "*" allows windows of any label
  bool local_pages_only = true;
};

struct AccessTable {
  std::vector<AccessEntry> entries;

  // Whether the page in window `label` (served from our own pages when
  // `local_origin`) may call `name`. Own commands always pass.
  bool allows(std::string_view name, std::string_view label, bool local_origin) const;
};

bool is_platform_operation(std::string_view name);
std::string refusal_text(std::string_view name);

AccessTable default_access_table();

}  // namespace app
