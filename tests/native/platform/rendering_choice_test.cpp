#include "platform/rendering_choice.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct Case {
  const char* name;
  GraphicsProbe probe;
  PageRendering expected;
};

GraphicsProbe with_gpu() {
  GraphicsProbe probe;
  probe.has_render_node = true;
  return probe;
}

GraphicsProbe changed(GraphicsProbe probe, void (*change)(GraphicsProbe&)) {
  change(probe);
  return probe;
}

class ChoosePageRendering : public testing::TestWithParam<Case> {};

TEST_P(ChoosePageRendering, DrawsWithoutGpuCompositingOnlyWhereNoGpuIsFound) {
  const Case& c = GetParam();
  const RenderingChoice choice = choose_page_rendering(c.probe);
  EXPECT_EQ(choice.rendering, c.expected);
  EXPECT_FALSE(choice.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Machines, ChoosePageRendering,
    testing::Values(
        Case{"a_gpu_keeps_the_engine_default", with_gpu(), PageRendering::EngineDefault},
        Case{"no_render_node_is_software", GraphicsProbe{}, PageRendering::WithoutGpuCompositing},
        Case{"software_gl_asked_for", changed(with_gpu(), [](GraphicsProbe& p) { p.libgl_always_software = "1"; }),
             PageRendering::WithoutGpuCompositing},
        Case{"software_gl_turned_off_by_zero", changed(with_gpu(), [](GraphicsProbe& p) { p.libgl_always_software = "0"; }),
             PageRendering::EngineDefault},
        Case{"software_gl_turned_off_by_false",
             changed(with_gpu(), [](GraphicsProbe& p) { p.libgl_always_software = "FALSE"; }), PageRendering::EngineDefault},
        Case{"software_gl_empty", changed(with_gpu(), [](GraphicsProbe& p) { p.libgl_always_software = ""; }),
             PageRendering::EngineDefault},
        Case{"llvmpipe_named", changed(with_gpu(), [](GraphicsProbe& p) { p.gallium_driver = "LLVMpipe"; }),
             PageRendering::WithoutGpuCompositing},
        Case{"a_hardware_gallium_driver", changed(with_gpu(), [](GraphicsProbe& p) { p.gallium_driver = "radeonsi"; }),
             PageRendering::EngineDefault},
        Case{"the_user_set_the_engine_switches",
             changed(GraphicsProbe{}, [](GraphicsProbe& p) { p.engine_compositing_forced = true; }),
             PageRendering::EngineDefault}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform
