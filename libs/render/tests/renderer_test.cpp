// The RendererCore on lavapipe: construction and resizing, the empty stage,
// classic scenes of built-in meshes drawn through the scene pass, the post
// chain and the output pass into a small sRGB target, and the GPU objects it
// cannot make coming back as errors.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/text.hpp"
#include "frame_scenes.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/frame_timing.hpp"
#include "render/detail/renderer_core.hpp"
#include "render_gpu_fixture.hpp"
#include "solid_clip.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

using render::RendererCore;
namespace sc = core::scene;

constexpr std::uint32_t kWidth = 24;
constexpr std::uint32_t kHeight = 16;

class RendererTest : public RenderGpuTest {
 protected:
  // The frame at song time `t` in an sRGB target, as the stage draws it.
  std::vector<std::uint8_t> draw(RendererCore& renderer, float t) {
    auto target = make_target(renderer.width(), renderer.height(), gpu::TextureFormat::Rgba8UnormSrgb);
    core::features::MusicFrame frame;
    frame.time_s = t;
    frame.beat = t * 2;
    must(renderer.render(gpu(), frame, view_of(target)));
    return read_bytes(target);
  }

  // An opaque one-frame clip layer of `color` for the slot.
  void add_clip(RendererCore& renderer, std::uint32_t slot, std::array<std::uint8_t, 4> color) {
    auto source = std::make_unique<SolidClip>(ClipHeader{7, 5, 30.0f, 1, BlockFormat::Bc1},
                                              std::map<std::uint32_t, std::array<std::uint8_t, 4>>{{0, color}});
    core::scene::ClipLayer layer;
    layer.src = "clip";
    renderer.slot(slot).clips.push_back(
        must(render::create_clip_state(device_, renderer.pipelines(), std::move(source), layer, false)));
  }

  // Sets a scene of `cubes` built-in cubes, under a crossfade of `seconds` when above 0.
  void set_cubes(RendererCore& renderer, std::uint32_t cubes, float seconds = 0.0f) {
    must(renderer.set_scene(gpu(), frame_scenes::scene_of({frame_scenes::field(cubes)}), ".", seconds));
  }
};

bool all_opaque_black(const std::vector<std::uint8_t>& rgba) {
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0 || rgba[i + 3] != 255) return false;
  }
  return true;
}

TEST_F(RendererTest, ConstructionClampsSizeAndScaleAndResizeKeepsEqualSizes) {
  struct Case {
    std::uint32_t scale, want;
  };
  for (const Case c : {Case{0, 1}, Case{7, 4}}) {
    RendererCore renderer = must(RendererCore::create(gpu(), 0, 0, {.scale = c.scale, .density = 0.5f, .cine_share = cine_share()}));
    EXPECT_EQ(renderer.scale(), c.want);
    EXPECT_EQ(renderer.width(), 1u);
    EXPECT_EQ(renderer.height(), 1u);
    EXPECT_FLOAT_EQ(renderer.density(), 0.5f);
    EXPECT_EQ(renderer.meshes().size(), 5u);
    EXPECT_EQ(renderer.shown(), 0u);
    const gpu::Texture before = renderer.slot(0).buffers.ldr.texture;
    must(renderer.resize(gpu(), 0, 0));
    EXPECT_TRUE(renderer.slot(0).buffers.ldr.texture == before);
  }
}

TEST_F(RendererTest, TextEntryPointsCreateTheLayerOnlyWhenNeeded) {
  RendererCore renderer = must(RendererCore::create(gpu(), 4, 4, {.cine_share = cine_share()}));
  renderer.set_text(gpu(), std::nullopt);
  EXPECT_FALSE(renderer.text_layer());
  renderer.wait_text(gpu(), {});
  EXPECT_TRUE(renderer.text_layer());
  renderer.set_text(gpu(), core::text::TextCue{core::text::Text::from_word("ZZ")});
  ASSERT_TRUE(renderer.text_layer()->text());
  EXPECT_EQ(renderer.text_layer()->text()->text, "ZZ");
}

// On a device whose buffers stop short of the text layer's vertex buffer the
// layer cannot be made: the text calls go on without it, the next frame is
// drawn and reports why, once, and the next text call tries again.
TEST_F(RendererTest, ATextLayerThatCannotBeMadeIsReportedByTheNextFrame) {
  gpu::Limits limits;
  limits.max_buffer_size = (1u << 20) - 4;  // "text vertices" takes 1 MiB
  gpu::Gpu small;
  small.device = must(adapter_.request_device({"small buffers", {}, limits}));
  small.queue = small.device.get_queue();
  small.adapter = adapter_;
  RendererCore renderer = must(RendererCore::create(small, 4, 4, {}));
  gpu::TextureDescriptor d;
  d.label = "test target";
  d.size = {4, 4, 1};
  d.format = gpu::TextureFormat::Rgba8UnormSrgb;
  d.usage = gpu::TextureUsageBit::RenderAttachment;
  const gpu::TextureView target = must(must(small.device.create_texture(d)).create_view());
  const auto frame = [&] { return renderer.render(small, core::features::MusicFrame{}, target); };

  renderer.set_text(small, core::text::TextCue{core::text::Text::from_word("ZZ")});
  renderer.wait_text(small, {});
  EXPECT_FALSE(renderer.text_layer());
  const auto reported = frame();
  ASSERT_FALSE(reported);
  EXPECT_TRUE(reported.error().starts_with("text layer: ")) << reported.error();
  EXPECT_NE(reported.error().find("text vertices"), std::string::npos) << reported.error();
  EXPECT_TRUE(frame()) << "told once";
  renderer.wait_text(small, {});
  EXPECT_FALSE(frame()) << "tried again";
  EXPECT_TRUE(small.device.wait());
}

TEST_F(RendererTest, TimingIsMadeAndDroppedOnDemand) {
  RendererCore renderer = must(RendererCore::create(gpu(), 4, 4, {.cine_share = cine_share()}));
  EXPECT_EQ(renderer.cine_timing(), nullptr);
  must(renderer.set_cine_timing(gpu(), true));
  render::CineTiming* timing = renderer.cine_timing();
  ASSERT_NE(timing, nullptr);
  must(renderer.set_cine_timing(gpu(), true));
  EXPECT_EQ(renderer.cine_timing(), timing);
  draw(renderer, 0.0f);
  must(renderer.set_cine_timing(gpu(), false));
  EXPECT_EQ(renderer.cine_timing(), nullptr);
}

TEST_F(RendererTest, EmptyStageIsOpaqueBlackWithoutAnOutputPass) {
  RendererCore renderer = must(RendererCore::create(gpu(), kWidth, kHeight, {.cine_share = cine_share()}));
  EXPECT_TRUE(all_opaque_black(draw(renderer, 1.0f)));
  EXPECT_TRUE(renderer.pipelines().output_cache.empty());
}

bool all_pixels(const std::vector<std::uint8_t>& rgba, std::array<std::uint8_t, 4> color) {
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    if (!std::equal(color.begin(), color.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i))) return false;
  }
  return true;
}

double span(const std::array<double, render::perf::kSpanCount>& spans, std::string_view name) {
  return spans[static_cast<std::size_t>(std::ranges::find(render::perf::kSpanNames, name) - render::perf::kSpanNames.begin())];
}

// The empty stage charges everything after "prep" to "encode"; a classic
// frame charges its slot's scene to "draw".
TEST_F(RendererTest, CpuSpansFollowThePathTheFrameTakes) {
  RendererCore renderer = must(RendererCore::create(gpu(), kWidth, kHeight, {.cine_share = cine_share()}));
  render::perf::spans_on(true);
  draw(renderer, 1.0f);
  auto empty = render::perf::take_spans();
  set_cubes(renderer, 8);
  draw(renderer, 1.0f);
  auto classic = render::perf::take_spans();
  render::perf::spans_on(false);
  ASSERT_TRUE(empty && classic);
  EXPECT_GT(span(*empty, "encode"), 0.0);
  for (auto name : {"draw", "text", "clips", "pipeline"}) EXPECT_EQ(span(*empty, name), 0.0) << name;
  for (auto name : {"draw", "pipeline", "submit"}) EXPECT_GT(span(*classic, name), 0.0) << name;
  EXPECT_FALSE(render::perf::take_spans());
}

TEST_F(RendererTest, ClipLayersShowOnAnEmptyStageAndOverAClassicScene) {
  RendererCore renderer = must(RendererCore::create(gpu(), kWidth, kHeight, {.cine_share = cine_share()}));
  add_clip(renderer, 0, kGreen);
  EXPECT_TRUE(all_pixels(draw(renderer, 0.0f), kGreen));
  EXPECT_EQ(renderer.pipelines().output_cache.size(), 1u);  // the clip's; no output pass

  set_cubes(renderer, 8);
  add_clip(renderer, 0, kRed);
  EXPECT_TRUE(all_pixels(draw(renderer, 0.0f), kRed));  // opaque, it covers the scene
}

TEST_F(RendererTest, ClassicSceneOfBuiltinMeshesIsDrawnAndGraded) {
  RendererCore renderer = must(RendererCore::create(gpu(), kWidth, kHeight, {.cine_share = cine_share()}));
  set_cubes(renderer, 0);
  const auto sky = draw(renderer, 1.0f);
  // No instances: the sky and the post chain still reach the target.
  EXPECT_FALSE(all_opaque_black(sky));
  EXPECT_FALSE(renderer.pipelines().output_cache.empty());

  set_cubes(renderer, 24);
  const auto cubes = draw(renderer, 1.0f);
  EXPECT_NE(cubes, sky);

  // A draw naming an empty mesh slot is skipped, the rest of the frame is drawn.
  renderer.meshes()[0].reset();
  set_cubes(renderer, 24);
  EXPECT_EQ(draw(renderer, 1.0f), sky);
}

TEST_F(RendererTest, HistoryFollowsFramesResizesAndClearing) {
  RendererCore renderer = must(RendererCore::create(gpu(), kWidth, kHeight, {.scale = 2, .cine_share = cine_share()}));
  set_cubes(renderer, 8);
  auto& slot = renderer.slot(0);
  EXPECT_FALSE(slot.has_history);
  draw(renderer, 0.5f);
  EXPECT_TRUE(slot.has_history);
  EXPECT_EQ(slot.accum_parity, 1u);
  must(renderer.resize(gpu(), kWidth, kHeight));
  EXPECT_TRUE(slot.has_history);  // same size: nothing recreated
  must(renderer.resize(gpu(), kHeight, kWidth));
  EXPECT_FALSE(slot.has_history);
  draw(renderer, 0.6f);
  EXPECT_TRUE(slot.has_history);
  renderer.clear_slot(0);
  EXPECT_FALSE(slot.has_history);
  EXPECT_FALSE(slot.prep);
  EXPECT_TRUE(all_opaque_black(draw(renderer, 0.7f)));
}

TEST_F(RendererTest, CrossfadeRendersBothSlotsAndClearsTheOutgoingOneAtTheEnd) {
  RendererCore renderer = must(RendererCore::create(gpu(), kWidth, kHeight, {.cine_share = cine_share()}));
  set_cubes(renderer, 8);
  draw(renderer, 9.0f);
  set_cubes(renderer, 0, 0.5f);
  EXPECT_EQ(renderer.shown(), 1u);
  draw(renderer, 10.0f);  // the incoming slot only: the outgoing one has a scene
  EXPECT_TRUE(renderer.slot(1).has_history);
  draw(renderer, 10.25f);
  EXPECT_TRUE(renderer.slot(0).prep);
  EXPECT_EQ(renderer.fade().frames, 2u);
  const auto after = draw(renderer, 10.5f);
  EXPECT_FALSE(renderer.slot(0).prep);
  EXPECT_EQ(renderer.fade().phase, render::SceneFade::Phase::None);
  EXPECT_FALSE(all_opaque_black(after));
}

// What the renderer cannot make is the error of the call that needed it,
// and the renderer goes on as it was.
TEST_F(RendererTest, ATargetTheDeviceCannotHoldFailsCreateAndResize) {
  const std::uint32_t too_wide = device_.limits().max_texture_dimension_2d + 1;
  for (auto [width, height] : {std::pair{too_wide, 1u}, std::pair{1u, too_wide}}) {
    const auto refused = RendererCore::create(gpu(), width, height, {.cine_share = cine_share()});
    ASSERT_FALSE(refused.has_value()) << width << " x " << height;
    EXPECT_FALSE(refused.error().empty());
  }
  RendererCore renderer = must(RendererCore::create(gpu(), kWidth, kHeight, {.cine_share = cine_share()}));
  set_cubes(renderer, 3);
  EXPECT_FALSE(renderer.resize(gpu(), too_wide, kHeight).has_value());
  EXPECT_EQ(renderer.width(), kWidth);
  EXPECT_EQ(renderer.height(), kHeight);
  EXPECT_FALSE(all_opaque_black(draw(renderer, 0.5f))) << "still drawn at its old size";
}

TEST_F(RendererTest, ACinematicShaderModuleThatIsMissingFailsTheCinematicSceneOnly) {
  render::cine::CineSources sources = render::cine::CineSources::builtin();
  for (auto& program : sources.compiled) {
    if (program.module == "cine post") program.spirv = {};
  }
  RendererCore renderer = must(RendererCore::create(gpu(), kWidth, kHeight, {}, sources));
  test_support::TempDir dir;
  const auto set = renderer.set_scene(gpu(), frame_scenes::scene_of({core::text::Text::from_word("ZZ")}),
                                      dir.path(), 0.0f);
  ASSERT_FALSE(set.has_value());
  EXPECT_NE(set.error().find("cine post"), std::string::npos) << set.error();
  EXPECT_FALSE(renderer.has_cine_pipelines());
  set_cubes(renderer, 3);
  EXPECT_FALSE(all_opaque_black(draw(renderer, 0.5f))) << "classic scenes still draw";
}

}  // namespace
}  // namespace render_test
