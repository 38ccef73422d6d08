// The background grid program on lavapipe: a face row at the origin seen
// from 6 units in front, its grid row drawn through "cine bg grid" as the
// geometry pass draws it; goldens of the four forms at 96 x 54.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "test_support/golden.hpp"
#include "world_fixture.hpp"

namespace render_test {
namespace {

using render::cine::Elem;
namespace math = render::frame::math;

constexpr std::uint32_t kW = 96;
constexpr std::uint32_t kH = 54;
constexpr std::uint32_t kGridVerts = 96 * 48 * 6;

// The face: its matrix at unit scale, the head centre at the origin, a white
// wire of 2 pixels, the face program off and a music floor of 0.2.
Elem face() {
  Elem e{};
  e.m = identity();
  e.a = {8.0f, 1.0f, 1.0f, 0.0f};
  e.h = {1.0f, 2.0f, 0.0f, 0.0f};
  e.l = {0.6f, 0.8f, 1.0f, 0.0f};
  e.d = {1.0f, 0.0f, 0.0f, 0.0f};
  e.i = {0.0f, 0.0f, 0.0f, 1.0f};
  e.q = {0.0f, 1.0f, 1.0f, 0.2f};
  return e;
}

// Cells large enough at 96 x 54 not to fade out as too dense.
Elem grid(float form, float distance = 4.0f) {
  Elem e{};
  e.a = {40.0f, 0.0f, form, 1.0f};
  e.b = {distance, 6.0f, 4.0f, 1.0f};
  e.c = {1.0f, 0.0f, 0.0f, -1.0f};
  return e;
}

// Music at `beat`: loud (energy 0.9, above every floor here) unless told.
CineRecords records(const Elem& row, float beat = 0.0f, float energy = 0.9f) {
  CineRecords r = world_camera({0.0f, 0.0f, 6.0f}, {0.0f, 0.0f, -1.0f}, kW, kH);
  r.frame.jit = {0.0f, 0.0f, 0.0f, beat};
  r.frame.au = {0.0f, 0.0f, energy, 0.0f};
  r.elems = {face(), row};
  return r;
}

class BgGridProgramTest : public WorldGpuTest {
 protected:
  // The grid row (row 1) drawn into a cleared HDR target; RGBA floats back.
  std::vector<float> draw(const CineRecords& r) {
    const BoundRecords bound = bind(r);
    auto colour = make_target(kW, kH);
    auto colour_view = view_of(colour);
    auto depth = make_target(kW, kH, gpu::TextureFormat::Depth32Float);
    auto depth_view = view_of(depth);
    auto encoder = device_.create_command_encoder();
    auto pass = encoder.begin_render_pass({"grid test",
                                           {{&colour_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {}}},
                                           gpu::RenderPassDepthAttachment{&depth_view}});
    pass.set_bind_group(0, bound.frame_group);
    pass.set_bind_group(1, bound.io_group);
    pass.set_pipeline(set().pipeline(render::cine::Pipeline::BgGrid));
    pass.draw(kGridVerts, 1, 0, 1);
    pass.end();
    submit(encoder);
    return read_half(colour);
  }
};

// Pixels with any light.
std::size_t grid_lit(const std::vector<float>& rgba) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4) n += (rgba[i] + rgba[i + 1] + rgba[i + 2]) > 1e-3f ? 1 : 0;
  return n;
}

TEST_F(BgGridProgramTest, EachFormDrawsItsGridBehindTheHead) {
  const std::pair<float, const char*> forms[] = {{0.0f, "wall"}, {1.0f, "sphere"}, {2.0f, "floor"}, {3.0f, "plane"}};
  for (const auto& [form, name] : forms) {
    const std::vector<float> picture = draw(records(grid(form), 10.0f));
    EXPECT_GT(grid_lit(picture), 100u) << name;
    EXPECT_TRUE(test_support::matches_golden(std::string("bg-grid-") + name, kW, kH, opaque_picture(picture)))
        << name;
  }
}

TEST_F(BgGridProgramTest, FormsOutsideTheFourDrawTheWall) {
  const std::vector<float> wall = draw(records(grid(0.0f), 10.0f));
  ASSERT_GT(grid_lit(wall), 100u);
  for (float form : {4.0f, 7.0f, -2.0f}) EXPECT_EQ(draw(records(grid(form), 10.0f)), wall) << form;
}

TEST_F(BgGridProgramTest, BelowTheMusicFloorNothingIsDrawn) {
  for (float form : {0.0f, 1.0f, 2.0f, 3.0f}) {
    EXPECT_EQ(grid_lit(draw(records(grid(form), 10.0f, 0.1f))), 0u) << form;
    // The grid's own floor stands in for the face's.
    Elem own = grid(form);
    own.c[3] = 0.95f;
    EXPECT_EQ(grid_lit(draw(records(own, 10.0f))), 0u) << form;
  }
}

TEST_F(BgGridProgramTest, NothingNearerThanTheBackOfTheHeadIsDrawn) {
  // At 0.3 head radii the wall and the plane lie inside the head's depth
  // plus 0.6 radii.
  for (float form : {0.0f, 3.0f}) EXPECT_EQ(grid_lit(draw(records(grid(form, 0.3f), 10.0f))), 0u) << form;
  // The sphere's near half lies in front of the head: only its far half shows.
  const std::vector<float> sphere = draw(records(grid(1.0f), 10.0f));
  EXPECT_GT(grid_lit(sphere), 100u);
}

TEST_F(BgGridProgramTest, WithoutTheFaceProgramTheFullCageShowsEveryFourthTwoBarStep) {
  // Silence but for the energy: the meters show little, the cage all. Steps
  // of 8 beats; the cage takes the second of every four.
  const std::size_t cage = grid_lit(draw(records(grid(3.0f), 10.0f)));
  for (float beat : {2.0f, 18.0f, 26.0f, 34.0f}) EXPECT_LT(grid_lit(draw(records(grid(3.0f), beat))), cage / 2) << beat;
  EXPECT_EQ(grid_lit(draw(records(grid(3.0f), 42.0f))), cage);
  // The step fades in over its first beat.
  const std::size_t fading = grid_lit(draw(records(grid(3.0f), 8.5f)));
  EXPECT_GT(fading, 0u);
  const std::vector<float> half = draw(records(grid(3.0f), 8.5f)), full = draw(records(grid(3.0f), 10.0f));
  float sum_half = 0.0f, sum_full = 0.0f;
  for (std::size_t i = 0; i < half.size(); i += 4) sum_half += half[i + 1], sum_full += full[i + 1];
  EXPECT_LT(sum_half, 0.9f * sum_full);
}

TEST_F(BgGridProgramTest, CellsUnderAboutThreePixelsFadeOut) {
  Elem fine = grid(3.0f);
  fine.b[1] = fine.b[2] = 2000.0f;
  EXPECT_EQ(grid_lit(draw(records(fine, 10.0f))), 0u);
}

}  // namespace
}  // namespace render_test
