#pragma once
// The web engine's way of drawing, chosen once per run by what the machine
// offers (rendering_choice.hpp) and set on every page's settings.
#include <webkit2/webkit2.h>

namespace platform {

void apply_page_rendering(WebKitSettings* settings);

}  // namespace platform
