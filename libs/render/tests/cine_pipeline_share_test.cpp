#include <gtest/gtest.h>

#include "render/detail/cine_pipeline_share.hpp"
#include "render/detail/renderer_core.hpp"
#include "render_gpu_fixture.hpp"

namespace render_test {
namespace {

using render::RendererCore;

class CinePipelineShareTest : public RenderGpuTest {};

// The process's share: a share of its own would build a second set, seconds
// of driver compiles, to show what the process's share shows as well.
TEST_F(CinePipelineShareTest, RenderersGivenOneShareBuildTheSetOnce) {
  const auto share = cine_share();
  RendererCore first = must(RendererCore::create(gpu(), 8, 8, {.cine_share = share}));
  RendererCore second = must(RendererCore::create(gpu(), 8, 8, {.cine_share = share}));
  const render::cine::CinePipelines* built = must(first.ensure_cine_pipelines(gpu()));
  EXPECT_EQ(share->built.get(), built);
  EXPECT_FALSE(second.has_cine_pipelines()) << "the set is taken from the share when the renderer needs it";
  EXPECT_EQ(must(second.ensure_cine_pipelines(gpu())), built) << "the second renderer found the set built";
}

TEST_F(CinePipelineShareTest, AFailedBuildLeavesTheShareEmptyForTheNextTry) {
  render::cine::CineSources broken = render::cine::CineSources::builtin();
  for (auto& program : broken.compiled) {
    if (program.module == "cine post") program.spirv = {};
  }
  const auto share = render::share_cine_pipelines();
  const auto failed = render::shared_cine_pipelines(*share, device_, broken);
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().find("cine post"), std::string::npos) << failed.error();
  EXPECT_EQ(share->built, nullptr);
}

}  // namespace
}  // namespace render_test
