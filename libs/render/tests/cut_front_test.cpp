// The cut-front pass on the stage's renderer: a face in a front layer is
// drawn by the cut-front pass and left out of the geometry pass, so the
// picture is the one the geometry pass alone gives, and the coverage mask
// marks where it was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "face_world.hpp"
#include "piece_files.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/state.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

class CutFrontStage : public RenderGpuTest {
 protected:
  struct Frame {
    std::vector<float> picture;
    std::vector<std::uint8_t> mask;  // the coverage mask, when the cut-front pass ran
  };
  // One frame of a face whose only draw has layer `layer`, with the cut
  // front on or off and the draws of class 1 on or off.
  Frame frame(bool cut_front, std::uint8_t layer, bool class1) {
    test_support::TempDir dir;
    piece_files::write(dir.path() / "head.glb", "x");
    render::RendererCore renderer = face_world::make_renderer(gpu());
    must(renderer.set_scene(gpu(), frame_scenes::lit_floor_stage({face_world::head("head.glb")}), dir.path(), 0.0f));
    render::SceneSlot& slot = renderer.slot(renderer.shown());
    slot.cine_scene->draw_classes = {layer};
    slot.cine->state->cut_front_off = !cut_front;
    slot.cine->state->switches.class1 = class1;
    const gpu::Texture target = make_target(kW, kH);
    must(renderer.render(gpu(), prep_music::music_at(2.0f, 1.0f), view_of(target)));
    Frame out{read_half(target), {}};
    if (const auto& coverage = slot.cine->state->view.coverage.textures) out.mask = read_bytes(coverage->mask.texture);
    return out;
  }
  std::vector<float> picture(bool cut_front, std::uint8_t layer, bool class1) {
    return frame(cut_front, layer, class1).picture;
  }
  static constexpr std::uint32_t kW = 96, kH = 54;
};

float largest_difference(const std::vector<float>& a, const std::vector<float>& b) {
  float most = a.size() == b.size() ? 0.0f : INFINITY;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(a[i] - b[i]));
  return most;
}

TEST_F(CutFrontStage, AFrontLayerIsDrawnOnceBeforeTheGeometryPass) {
  const std::vector<float> plain = picture(false, 1, true);
  EXPECT_LT(largest_difference(picture(true, 1, true), plain), 1e-2f) << "the face drawn by the cut-front pass";
  EXPECT_LT(largest_difference(picture(true, 0, true), plain), 1e-2f) << "a back layer stays in the geometry pass";
  EXPECT_GT(largest_difference(picture(true, 1, false), plain), 0.05f) << "without its draw the face is gone";
}

// The coverage pass marks where the front layers were drawn, over the
// cut-front pass's depth: the face's texels and not the floor or the sky; a
// back layer, or a front one whose class is switched off, leaves the
// cut-front pass empty and the mask clear.
TEST_F(CutFrontStage, TheCoverageMaskMarksWhereTheFrontLayersWereDrawn) {
  const Frame front = frame(true, 1, true);
  ASSERT_FALSE(front.mask.empty());
  const auto covered = std::ranges::count(front.mask, std::uint8_t{255});
  EXPECT_EQ(covered + std::ranges::count(front.mask, std::uint8_t{0}), static_cast<std::ptrdiff_t>(front.mask.size()))
      << "covered or not, nothing between";
  EXPECT_GE(covered, 3) << "the face, a few texels of the small view";
  EXPECT_LT(covered, static_cast<std::ptrdiff_t>(front.mask.size() / 2)) << "and not the floor or the sky";
  const std::vector<std::uint8_t> clear(front.mask.size(), 0);
  EXPECT_EQ(frame(true, 0, true).mask, clear) << "a back layer";
  EXPECT_EQ(frame(true, 1, false).mask, clear) << "a front layer switched off";
}

}  // namespace
}  // namespace render_test
