/*
 * Decides whether pages are drawn with the engine's default compositing or without the GPU.
 * probe_graphics collects the facts from the environment and /dev/dri; choose_page_rendering turns
 * them into a choice and a reason without looking at the machine, so it can be tested with made-up
 * probes.
 */
#include "platform/rendering_choice.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace platform {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Mesa reads these as true: any value but an empty one, "0" or "false".
bool truthy(const std::optional<std::string>& value) {
  if (!value || value->empty()) return false;
  const std::string text = lower(*value);
  return text != "0" && text != "false";
}

// The whole name must match, in any case: "LLVMpipe" counts, an unset variable does not.
bool software_gallium_driver(const std::optional<std::string>& driver) {
  constexpr std::array<std::string_view, 3> kSoftware{"llvmpipe", "softpipe", "swr"};
  return driver && std::find(kSoftware.begin(), kSoftware.end(), lower(*driver)) != kSoftware.end();
}

std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

// The first rule that matches wins, so an engine switch set by the user outranks even a missing
// render node.
RenderingChoice choose_page_rendering(const GraphicsProbe& probe) {
  if (probe.engine_compositing_forced)
    return {PageRendering::EngineDefault, "the web engine's compositing is set by its environment variables"};
  if (truthy(probe.libgl_always_software))
    return {PageRendering::WithoutGpuCompositing, "LIBGL_ALWAYS_SOFTWARE asks for software GL"};
  if (software_gallium_driver(probe.gallium_driver))
    return {PageRendering::WithoutGpuCompositing, "GALLIUM_DRIVER names a software rasteriser"};
  if (!probe.has_render_node) return {PageRendering::WithoutGpuCompositing, "no GPU render node in /dev/dri"};
  return {PageRendering::EngineDefault, "a GPU render node is present"};
}

GraphicsProbe probe_graphics() {
  GraphicsProbe probe;
  probe.libgl_always_software = environment("LIBGL_ALWAYS_SOFTWARE");
  probe.gallium_driver = environment("GALLIUM_DRIVER");
  // Being set is enough here, even to an empty value or "0".
  probe.engine_compositing_forced =
      environment("WEBKIT_DISABLE_COMPOSITING_MODE").has_value() || environment("WEBKIT_FORCE_COMPOSITING_MODE").has_value();
  // With the error code a missing /dev/dri yields an empty listing instead of an exception, and so
  // no render node.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    // Matches names such as "renderD128" but not "card0".
    if (entry.path().filename().string().rfind("renderD", 0) == 0) {
      probe.has_render_node = true;
      break;
    }
  }
  return probe;
}

}  // namespace platform
