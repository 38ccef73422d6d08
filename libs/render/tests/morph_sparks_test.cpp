// The swap morph's sparks, the frame's second sparks system: the tracked
// face block they start from, and the floats of their uniform the frame writes.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "render/detail/cine/frame_fills.hpp"

namespace {

namespace cine = render::cine;
using cine::ElemU;
using cine::FaceBlock;
using Floats = std::array<float, sizeof(render::classic::IntroU) / sizeof(float)>;

// Fills the matrix column by column with consecutive numbers, so an element tells where it came
// from: counting(100) holds 100 + 4 * 2 + 1 = 109 at column 2, row 1. A transposed or shifted copy
// would show up in the comparison.
render::cine::Mat4 counting(float from) {
  render::cine::Mat4 m;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) m.c[c][r] = from + static_cast<float>(4 * c + r);
  return m;
}

// Row 1 sits exactly on the 0.5 threshold and is passed over. Row 2 wins over row 3 although row 3
// has the larger f[3], so position in the list decides, not the value.
TEST(MorphSparks, TheFaceBlockIsTheLastCameraAndTheFirstTrackedFace) {
  std::vector<ElemU> rows(4);
  rows[1].f = {0, 0, 0, 0.5f};  // not above 0.5
  rows[2].m = counting(100.0f);
  rows[2].f = {1, 2, 3, 0.75f};
  rows[2].g = {4, 5, 6, 7};
  rows[2].i = {8, 9, 10, 11};
  rows[2].n = {12, 13, 14, 15};
  rows[3].f = {0, 0, 0, 1.0f};
  const std::optional<render::cine::Mat4> camera = counting(0.0f);
  const std::array<float, 4> vector{-1, -2, -3, -4};

  const std::optional<FaceBlock> block = cine::face_block(camera, true, rows, vector);
  ASSERT_TRUE(block);
  // Layout of the 52 floats: camera at 0 to 15, the face row's matrix at 16 to 31, its f, g, i and
  // n at 32 to 47, and the passed vector at 48 to 51.
  FaceBlock expected{};
  for (int k = 0; k < 16; ++k) {
    expected[k] = static_cast<float>(k);
    expected[16 + k] = 100.0f + static_cast<float>(k);
  }
  expected[32] = 1, expected[33] = 2, expected[34] = 3, expected[35] = 0.75f;
  for (int k = 4; k < 16; ++k) expected[32 + k] = static_cast<float>(k);
  for (int k = 0; k < 4; ++k) expected[48 + k] = vector[k];
  EXPECT_EQ(*block, expected);

  EXPECT_FALSE(cine::face_block(std::nullopt, true, rows, vector)) << "no previous camera";
  EXPECT_FALSE(cine::face_block(camera, false, rows, vector)) << "the scene tracks no face";
  // Both rows have to be cleared: with row 2 alone at zero, row 3 would become the first match and
  // a block would still come back.
  rows[2].f[3] = rows[3].f[3] = 0.0f;
  EXPECT_FALSE(cine::face_block(camera, true, rows, vector)) << "no face row";
}

TEST(MorphSparks, TheUniformTakesTheWeightsTheFaceAndTheAnchor) {
  cine::SecondSparks morph;
  morph.value = 0.25f;
  morph.strength = 0.75f;
  morph.vector = {7, 8, 9, 0.5f};
  morph.start_frame = {1, 2, 3, 0.5f};
  FaceBlock face{}, anchor{};
  for (std::size_t k = 0; k < face.size(); ++k) {
    face[k] = 1000.0f + static_cast<float>(k);
    anchor[k] = 2000.0f + static_cast<float>(k);
  }
  // The anchor block is filled for all four cases and override_on alone switches it, so the cases
  // without an anchor also prove that a leftover block is ignored.
  morph.override_block = anchor;
  const cine::SparksFrame frame{200.0f, 100.0f, 3.5f, 12.0f, 2.0f, -1.0f};

  struct Case {
    const char* name;
    bool anchor_valid;
    bool with_face;
  };
  for (const Case& c : {Case{"anchor and face", true, true}, {"face only", false, true}, {"anchor only", true, false},
                        {"neither", false, false}}) {
    SCOPED_TRACE(c.name);
    morph.override_on = c.anchor_valid;
    Floats before{};
    // -5 marks floats the fill leaves alone, since no expected written value equals it. A missing
    // face must leave its floats at -5, not zero them.
    before.fill(-5.0f);
    render::classic::IntroU uniform = std::bit_cast<render::classic::IntroU>(before);
    cine::fill_second_sparks(uniform, frame, morph, c.with_face ? std::optional(face) : std::nullopt);
    const Floats u = std::bit_cast<Floats>(uniform);
    EXPECT_EQ((std::array{u[0], u[1], u[2], u[3]}), (std::array{200.0f, 100.0f, 0.005f, 0.01f}));
    // The frame's last two values, 2 and -1, arrive as 1 and 0.
    EXPECT_EQ((std::array{u[4], u[5], u[6], u[7]}), (std::array{3.5f, 12.0f, 1.0f, 0.0f}));
    EXPECT_EQ((std::array{u[12], u[13], u[14], u[15]}), (std::array{0.25f, 0.75f, 1.0f, 3.0f}));
    // 39 and 92 border the face block at 40 to 91, and 751 and 804 border the start block at 752
    // to 803, so a copy one float too long is caught.
    for (const std::size_t kept : {8u, 11u, 16u, 17u, 19u, 39u, 92u, 751u, 804u, 871u})
      EXPECT_EQ(u[kept], -5.0f) << kept;
    EXPECT_EQ(u[18], c.with_face ? 1.0f : -5.0f);
    EXPECT_EQ(u[40], c.with_face ? 1000.0f : -5.0f);
    EXPECT_EQ(u[87], c.with_face ? 1047.0f : -5.0f);
    EXPECT_EQ((std::array{u[88], u[89], u[90], u[91]}),
              (c.with_face ? morph.vector : std::array<float, 4>{-5, -5, -5, -5}))
        << "the new head's frame ends the face block";
    // The start block prefers the anchor, falls back to the face, and stays unwritten when there
    // is neither.
    const float start = c.anchor_valid ? 2000.0f : c.with_face ? 1000.0f : -5.0f;
    EXPECT_EQ(u[752], start);
    EXPECT_EQ(u[803], start == -5.0f ? -5.0f : start + 51.0f) << "the face's own vector, not the head frame";
    if (start != -5.0f) {
      // With the anchor, own is 2048: the centre's x becomes (2048 - 1) * 0.5 = 1023.5 and the
      // last float 2051 / 0.5 = 4102.
      const float own = start + 48.0f;  // the block's face centre x, then y, z and one over its scale
      EXPECT_EQ((std::array{u[784], u[785], u[786], u[787]}),
                (std::array{(own - 1.0f) * 0.5f, (own + 1.0f - 2.0f) * 0.5f, (own + 2.0f - 3.0f) * 0.5f,
                            (own + 3.0f) / 0.5f}))
          << "the start points' normalisation";
    }
  }
}

// A point of the outgoing cloud, normalised by the morph's start frame, lands
// where the face's own normalisation puts that point in the face's model.
TEST(MorphSparks, TheStartPointsGoIntoTheFacesModel) {
  FaceBlock block{};
  const std::array<float, 4> face{0.2f, 1.5f, -0.1f, 1.0f / 0.8f};  // centre, 1 / scale
  std::copy(face.begin(), face.end(), block.begin() + 48);
  const std::array<float, 4> start{0.1f, 1.2f, 0.0f, 0.6f};  // the cloud's centre and scale
  const FaceBlock posed = cine::start_block(block, start);
  // The first point is the face centre and must map to zero. For the second, x = 1 normalises to
  // (1 - 0.1) * 0.6 = 0.54; less the posed centre 0.06 and times 1.25 / 0.6 that is 1, the same as
  // (1 - 0.2) * 1.25.
  for (const std::array<float, 3> p : {std::array{0.2f, 1.5f, -0.1f}, std::array{1.0f, 0.3f, 0.4f}}) {
    for (std::size_t k = 0; k < 3; ++k) {
      const float normalised = (p[k] - start[k]) * start[3];
      EXPECT_NEAR((normalised - posed[32 + k]) * posed[35], (p[k] - face[k]) * face[3], 1e-5f) << k;
    }
  }
  // A scale of zero or below counts as absent on either side, and the block must come back
  // untouched instead of being divided by it.
  for (const float none : {0.0f, -1.0f}) {
    std::array<float, 4> without = start;
    without[3] = none;
    EXPECT_EQ(cine::start_block(block, without), block) << "no start scale";
    FaceBlock faceless = block;
    faceless[51] = none;
    EXPECT_EQ(cine::start_block(faceless, start), faceless) << "no face scale";
  }
}

}  // namespace
