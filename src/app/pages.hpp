#pragma once
// The addresses of the pages the core opens, inside orvelle://app/. One
// folder per window kind; both OSC log windows show the OSC log page, which
// learns its direction from its window label.
#include <string_view>

namespace app::pages {

inline constexpr std::string_view kWelcome = "/pages/welcome/index.html";
inline constexpr std::string_view kDocumentation = "/pages/documentation/index.html";
inline constexpr std::string_view kAcknowledgements = "/pages/acknowledgements/index.html";
inline constexpr std::string_view kUpdate = "/pages/update/index.html";
inline constexpr std::string_view kScript = "/pages/orvelle/index.html";
inline constexpr std::string_view kWidgets = "/pages/widgets/index.html";
inline constexpr std::string_view kOscLog = "/pages/oscLog/index.html";

}  // namespace app::pages
