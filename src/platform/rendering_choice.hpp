#pragma once
// How the web engine draws pages on this machine. Its GPU compositing runs on
// whatever GL the machine offers; without a GPU that is Mesa's software
// rasteriser, which costs the CPU several times what painting the page
// directly does, holds hundreds of megabytes of textures per window, and
// whose use from the engine's painting threads crashed page processes. Where
// no GPU is found the pages are painted without GPU compositing. GTK-free, so
// that it builds and tests alone.
#include <optional>
#include <string>

namespace platform {

// What the machine shows of its graphics: the environment variables that
// force software GL or the engine's compositing, and whether a GPU render
// node exists.
struct GraphicsProbe {
  std::optional<std::string> libgl_always_software;
  std::optional<std::string> gallium_driver;
  // The engine's own switches: when the user set either, the engine decides.
  bool engine_compositing_forced = false;
  bool has_render_node = false;
};

enum class PageRendering {
  // The engine's default: GPU compositing where it can.
  EngineDefault,
  // Painted on the CPU and handed over as images, without GPU compositing.
  WithoutGpuCompositing,
};

struct RenderingChoice {
  PageRendering rendering;
  // Why, for the log.
  std::string reason;
};

RenderingChoice choose_page_rendering(const GraphicsProbe& probe);

// The probe of this machine: its environment and /dev/dri.
GraphicsProbe probe_graphics();

}  // namespace platform
