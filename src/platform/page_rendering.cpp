/*
 * Probes the graphics when the first page's settings arrive, then applies that one answer to later
 * pages too.
 */
#include "platform/page_rendering.hpp"

#include "platform/rendering_choice.hpp"
#include "platform/shell.hpp"

namespace platform {
namespace {

const RenderingChoice& this_run() {
  // The static's initializer runs on the first call only, so the log line is not repeated per
  // page.
  static const RenderingChoice choice = [] {
    RenderingChoice made = choose_page_rendering(probe_graphics());
    platform_log().info("Pages are drawn {}: {}",
                        made.rendering == PageRendering::WithoutGpuCompositing ? "without GPU compositing"
                                                                               : "as the web engine chooses",
                        made.reason);
    return made;
  }();
  return choice;
}

}  // namespace

void apply_page_rendering(WebKitSettings* settings) {
  // Any other choice leaves the policy already in these settings untouched.
  if (this_run().rendering == PageRendering::WithoutGpuCompositing)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace platform
