/*
 * Pins down, byte by byte, how the player's frame is put together: fitting a picture to the
 * output, drawing and keying it, blending premultiplied layers, and judging whether a picture is
 * black or holds light. The later tests send a camera, clip, scene and overlay through
 * compose_clip, which fills a BGRA and an NV12 buffer, and check single pixels worked out by hand
 * or the whole frame against the layers drawn one after another. The last long test keeps one
 * FrameLayers alive over many changes and compares each frame with a new compose_clip result.
 * Pictures are given as blue, green, red, while the overlay is RGBA and the scene BGRA, so
 * expected values often look reversed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "player/frame/blend.hpp"
#include "player/frame/camera_draw.hpp"
#include "player/frame/card.hpp"
#include "player/frame/compose_clip.hpp"
#include "player/frame/cover.hpp"
#include "player/frame/output.hpp"
#include "player/frame/probe.hpp"
#include "player/frame/testing/test_frames.hpp"
#include "vcam_core/nv12.hpp"

namespace {

namespace frame = player::frame;
using namespace player::frame::testing;
using frame::kBgraBytes;

// The scale is 1920 / 1080, so 1080 output columns need 1080 x 1080 / 1920 = 607.5 source columns.
// That leaves (1920 - 607.5) / 2 = 656.25 to cut at each side: columns 0 to 655 and 1264 to 1919
// are not shown, while all 1080 rows are.
TEST(CoverFit, LandscapeSourceIsCutEquallyAtBothSides) {
  const frame::CoverMap map(1920, 1080, 1080, 1920);
  EXPECT_EQ(map.columns().front(), 656u);
  EXPECT_EQ(map.columns().back(), 1263u);
  EXPECT_EQ(map.row(0), 0u);
  EXPECT_EQ(map.row(1919), 1079u);
  // A same-sized source maps one to one.
  const frame::CoverMap same(1080, 1920, 1080, 1920);
  EXPECT_EQ(same.columns()[517], 517u);
  EXPECT_EQ(same.row(1234), 1234u);
}

// White over black gives the opacity itself, as 255 x opacity / 255. The cases 254 and 1 sit next
// to the ends, so rounding them to opaque or to invisible would show up as a difference of one.
TEST(DrawCover, OpacityThresholds) {
  struct Case {
    std::uint8_t opacity;
    std::uint8_t want;  // every colour byte of white drawn over black
  };
  for (const Case& c : {Case{255, 255}, Case{254, 254}, Case{128, 128}, Case{1, 1}, Case{0, 0}}) {
    // The destination starts with alpha 0, yet 255 is expected even at opacity 0: draw_cover makes
    // the pixel opaque whatever the picture adds to it.
    std::vector<std::uint8_t> dst(kBgraBytes, 0);
    ASSERT_TRUE(frame::draw_cover(dst, solid(4, 4, {255, 255, 255}), c.opacity, false));
    EXPECT_EQ(pixel(dst, vcam_core::kOutputSize.width, 500, 500),
              (std::array<std::uint8_t, 4>{c.want, c.want, c.want, 255}))
        << int(c.opacity);
  }
}

TEST(DrawCover, KeyedGreenShowsTheDestination) {
  std::vector<std::uint8_t> dst = solid(vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, {10, 20, 30}).data;
  // Blue 51, green 217, red 0 is the default key colour, which gets alpha 0, so full opacity still
  // leaves the destination's 10, 20, 30 in place.
  ASSERT_TRUE(frame::draw_cover(dst, solid(2, 2, {51, 217, 0}), 255, true));
  EXPECT_EQ(pixel(dst, vcam_core::kOutputSize.width, 0, 0), opaque({10, 20, 30}));
}

TEST(DrawCover, Errors) {
  std::vector<std::uint8_t> dst(kBgraBytes);
  auto short_frame = solid(4, 4, {0, 0, 0});
  // A 4 x 4 BGRA picture needs 64 bytes. With 63 it must be refused with an error, not read past
  // its end.
  short_frame.data.pop_back();
  EXPECT_EQ(frame::draw_cover(dst, short_frame, 255, false).error(), "draw_cover needs a full BGRA frame");
  // The destination is one byte short, so the size check has to be exact and cannot settle for a
  // rough fit.
  std::vector<std::uint8_t> small(kBgraBytes - 1);
  EXPECT_EQ(frame::draw_cover(small, solid(4, 4, {0, 0, 0}), 255, false).error(), "draw_cover destination too small");
}

TEST(KeyCoverRgba, WritesRgbaWithKeyAlpha) {
  // Filled with 7, a value that neither result below contains, so a pixel left unwritten would be
  // noticed.
  std::vector<std::uint8_t> dst(270 * 480 * 4, 7);
  ASSERT_TRUE(frame::key_cover_rgba(dst, 270, 480, solid(8, 8, {51, 217, 0}), true));
  // Green falls from 217 to 51, the larger of red and blue, and alpha is 0. The colour bytes stay
  // beside that alpha, so this output is not premultiplied, unlike the pictures that the blend
  // functions take.
  EXPECT_EQ(pixel(dst, 270, 3, 3), (std::array<std::uint8_t, 4>{0, 51, 51, 0}));
  ASSERT_TRUE(frame::key_cover_rgba(dst, 270, 480, solid(8, 8, {1, 2, 3}), false));
  // Column 269 of row 479 is the last pixel of the 270 x 480 picture, so this also shows that the
  // whole buffer was written. Blue, green, red 1, 2, 3 comes out in RGBA order as 3, 2, 1.
  EXPECT_EQ(pixel(dst, 270, 269, 479), (std::array<std::uint8_t, 4>{3, 2, 1, 255}));
  std::vector<std::uint8_t> small(10);
  EXPECT_EQ(frame::key_cover_rgba(small, 270, 480, solid(8, 8, {1, 2, 3}), false).error(),
            "draw_cover destination too small");
}

TEST(Blend, PremultipliedOverWithSwappedChannels) {
  std::vector<std::uint8_t> dst = {200, 100, 50, 255, 200, 100, 50, 255};
  const std::vector<std::uint8_t> rgba = {10, 20, 30, 128, 255, 255, 255, 255};
  frame::blend_rgba_over(dst, rgba);
  // blue = 30 + (200 x 127 + 127) / 255, green = 20 + 50, red = 10 + 25
  EXPECT_EQ(dst, (std::vector<std::uint8_t>{30 + 100, 20 + 50, 10 + 25, 255, 255, 255, 255, 255}));

  // The same blend without swapping: source byte 0 now goes to destination byte 0. The
  // destination's alpha of 9 must survive, because blending changes the three colour bytes and
  // leaves the fourth alone.
  std::vector<std::uint8_t> bgra_dst = {200, 100, 50, 9};
  frame::blend_bgra_over(bgra_dst, std::vector<std::uint8_t>{10, 20, 30, 128});
  EXPECT_EQ(bgra_dst, (std::vector<std::uint8_t>{10 + 100, 20 + 50, 30 + 25, 9}));
}

TEST(Blend, SaturatesAndStopsAtTheShorterPicture) {
  std::vector<std::uint8_t> dst = {255, 255, 255, 255, 1, 1, 1, 1};
  // Colour 200 with alpha 0 is brighter than premultiplied colour can be. 200 + 255 = 455 has to
  // stop at 255 and not wrap to 199. The source holds one pixel, so the second destination pixel
  // keeps its ones.
  frame::blend_rgba_over(dst, std::vector<std::uint8_t>{200, 200, 200, 0});
  EXPECT_EQ(dst, (std::vector<std::uint8_t>{255, 255, 255, 255, 1, 1, 1, 1}));
}

TEST(Blend, ClearStretchesLeaveTheDestinationAndLitPixelsAmongThemBlend) {
  // 40 pixels: clear runs longer than a skipped block, one lit pixel inside a
  // block and one in the short tail.
  std::vector<std::uint8_t> dst(40 * 4), rgba(40 * 4, 0);
  for (std::size_t i = 0; i < dst.size(); i += 4) dst[i] = 200, dst[i + 1] = 100, dst[i + 2] = 50, dst[i + 3] = 255;
  auto expected = dst;
  const std::array<std::uint8_t, 4> lit = {10, 20, 30, 128}, white = {255, 255, 255, 255};
  std::copy(lit.begin(), lit.end(), rgba.begin() + 17 * 4);
  std::copy(white.begin(), white.end(), rgba.begin() + 39 * 4);
  const std::array<std::uint8_t, 4> lit_out = {30 + 100, 20 + 50, 10 + 25, 255};
  std::copy(lit_out.begin(), lit_out.end(), expected.begin() + 17 * 4);
  std::copy(white.begin(), white.end(), expected.begin() + 39 * 4);
  frame::blend_rgba_over(dst, rgba);
  EXPECT_EQ(dst, expected);
}

// Every byte against the straight formula, on whole groups of sixteen and
// of eight pixels and on a tail, with over-bright (saturating) sources and
// odd destination alphas.
TEST(Blend, EveryPixelFollowsTheFormulaInBothByteOrders) {
  // 75 pixels: four groups of sixteen, then one of eight, then three left over, so that code
  // working on groups and code working on single pixels are both reached.
  constexpr std::size_t kPixels = 16 * 4 + 8 + 3;
  std::vector<std::uint8_t> src(kPixels * 4), dst(kPixels * 4);
  std::uint32_t seed = 99;
  for (std::size_t i = 0; i < src.size(); ++i) {
    // A fixed starting seed gives the same bytes on each run, so a failing pixel can be found
    // again. Source and destination take different bytes of the seed, and source colours are not
    // held below their alpha, so some sums pass 255.
    seed = seed * 1664525u + 1013904223u;
    src[i] = static_cast<std::uint8_t>(seed >> 24);
    dst[i] = static_cast<std::uint8_t>(seed >> 16);
  }
  std::fill(src.begin() + 16 * 4, src.begin() + 32 * 4, 0);  // one clear group of sixteen, two of eight
  for (const bool swap : {false, true}) {
    std::vector<std::uint8_t> out = dst;
    swap ? frame::blend_rgba_over(out, src) : frame::blend_bgra_over(out, src);
    for (std::size_t p = 0; p < kPixels; ++p) {
      const std::uint8_t* s = &src[4 * p];
      const unsigned inv = 255 - s[3];
      for (int c = 0; c < 3; ++c) {
        const unsigned from = s[swap ? 2 - c : c];
        // Adding 127 before dividing by 255 rounds to the nearest whole number. For 200 with inv
        // 127, 25400 / 255 is 99.6 and must give 100; plain integer division would give 99.
        const unsigned want = std::min(255u, from + (dst[4 * p + c] * inv + 127) / 255);
        ASSERT_EQ(out[4 * p + c], want) << "pixel " << p << " channel " << c << " swap " << swap;
      }
      ASSERT_EQ(out[4 * p + 3], dst[4 * p + 3]) << "pixel " << p;
    }
  }
}

TEST(LightOnBlack, Verdicts) {
  auto dark = solid(64, 64, {0, 0, 0});
  // An all-black picture gives no verdict for or against, which is kept apart from No so that a
  // caller can tell the two answers.
  EXPECT_EQ(frame::light_on_black(dark), frame::LightOnBlack::Undecided);
  auto lit_centre = dark;
  // Green of the pixel at 32, 32 becomes 64. One lit pixel in the centre with dark corners is
  // enough for Yes.
  lit_centre.data[(32 * 64 + 32) * 4 + 1] = 64;
  EXPECT_EQ(frame::light_on_black(lit_centre), frame::LightOnBlack::Yes);
  auto lit_corner = lit_centre;
  // Red of the last pixel, at the bottom right, becomes 24. The limit for a dark corner lies
  // between 23 and 24: this turns the verdict to No, while 23 below keeps it at Yes.
  lit_corner.data[(63 * 64 + 63) * 4 + 2] = 24;
  EXPECT_EQ(frame::light_on_black(lit_corner), frame::LightOnBlack::No);
  auto dim_corner = lit_centre;
  dim_corner.data[(63 * 64 + 63) * 4 + 2] = 23;
  EXPECT_EQ(frame::light_on_black(dim_corner), frame::LightOnBlack::Yes);
  EXPECT_EQ(frame::light_on_black(vcam_core::DecodedFrame{}), frame::LightOnBlack::No);
}

TEST(HasPicture, SamplesEveryNinetySeventhPixel) {
  EXPECT_TRUE(frame::has_picture(vcam_core::DecodedFrame{}));  // GPU-only phone picture
  auto black = solid(100, 10, {16, 16, 16});
  // 16 + 16 + 16 = 48 still counts as black. The sum of 49 further down is the least that counts
  // as a picture.
  EXPECT_FALSE(frame::has_picture(black));
  auto off_grid = black;
  // The pixels looked at are 0, 97, 194 and so on, so full blue in pixel 96 goes unseen. A small
  // bright spot can therefore be missed.
  off_grid.data[4 * 96] = 255;
  EXPECT_FALSE(frame::has_picture(off_grid));
  auto on_grid = black;
  on_grid.data[4 * 97] = 17;  // 17 + 16 + 16 = 49
  EXPECT_TRUE(frame::has_picture(on_grid));

  vcam_core::DecodedFrame nv12;
  nv12.format = vcam_core::PixelFormat::Nv12;
  nv12.width = 100;
  nv12.height = 2;
  // 100 x 2 NV12 is 200 brightness bytes followed by 100 colour bytes. Here the step of 97 runs
  // over brightness bytes, one to a pixel, so byte 194 below is the third sample.
  nv12.data.assign(300, 16);
  EXPECT_FALSE(frame::has_picture(nv12));
  nv12.data[194] = 33;
  EXPECT_TRUE(frame::has_picture(nv12));
  // The bytes that passed a line earlier no longer count once the width is 0, whereas the default
  // frame at the top of this test does count as a picture.
  nv12.width = 0;
  EXPECT_FALSE(frame::has_picture(nv12));
}

// Runs compose_clip on two buffers that start far too small and with known contents. A test can
// thus see whether they were left alone, and a successful call has to size them itself. The camera
// layer lasts for the whole test, so a look set on it stays until the next set.
class ComposeClip : public ::testing::Test {
 protected:
  // There are three outcomes to tell apart: an error, false for nothing to draw, and true for a
  // frame drawn. Comparing the result with true fails for both of the others.
  std::expected<bool, std::string> compose(const frame::FrameInputs& in) {
    return frame::compose_clip(bgra, nv12, in, layer);
  }
  std::vector<std::uint8_t> bgra = std::vector<std::uint8_t>(16, 1);
  std::vector<std::uint8_t> nv12 = std::vector<std::uint8_t>(8, 2);
  player::frame::CameraLayer layer;
};

TEST_F(ComposeClip, NothingToDrawTouchesNoBuffer) {
  const std::vector<std::uint8_t> scene(kBgraBytes, 255);
  // A scene alone, even fully opaque, does not make a frame: the answer is false, just as for no
  // inputs.
  for (const frame::FrameInputs& in : {frame::FrameInputs{}, frame::FrameInputs{.scene = scene}}) {
    auto r = compose(in);
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
    EXPECT_EQ(bgra, std::vector<std::uint8_t>(16, 1));
    EXPECT_EQ(nv12, std::vector<std::uint8_t>(8, 2));
  }
}

TEST_F(ComposeClip, OverlayAloneShowsTheStandbyCardUnderIt) {
  std::vector<std::uint8_t> overlay(kBgraBytes, 0);
  overlay[0] = 255, overlay[3] = 255;  // pixel 0 opaque red
  ASSERT_EQ(compose({.overlay = overlay}), true);
  EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  const auto& card = frame::standby_card();
  EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 5, 7), pixel(card.data, card.width, 5, 7));
  std::vector<std::uint8_t> want;
  // Converts the finished BGRA picture separately, which ties the NV12 output to the same final
  // pixels, overlay included.
  ASSERT_TRUE(vcam_core::bgra_to_nv12(bgra, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, want));
  EXPECT_EQ(nv12, want);
}

// An enlarged picture repeats its rows; a repeated row must come from the
// picture, never from a row above that a later layer has drawn over.
TEST_F(ComposeClip, ALitOverlayRowStaysOnItsRowOverRepeatedPictureRows) {
  // Opaque black on a few rows, some of them neighbours. If a picture row were repeated by copying
  // the output row above it after the overlay had been drawn, rows 1, 33, 64 and 101 would turn
  // black too.
  std::vector<std::uint8_t> overlay(kBgraBytes, 0);
  for (const std::uint32_t row : {0u, 31u, 32u, 63u, 100u})
    for (std::uint32_t x = 0; x < vcam_core::kOutputSize.width; ++x)
      overlay[(std::size_t{row} * vcam_core::kOutputSize.width + x) * 4 + 3] = 255;  // opaque black
  const auto camera = solid(2, 2, {10, 20, 30});
  // Green 50 does not lead red 60, so the green key leaves this colour opaque and the keyed case
  // expects the same pixels as the plain one.
  const auto clip = solid(3, 3, {40, 50, 60});
  struct Case {
    const char* name;
    frame::FrameInputs in;
    Bgr under;
  };
  for (const Case& c : {Case{"camera", {.camera = &camera, .overlay = overlay}, {10, 20, 30}},
                        Case{"clip", {.camera = &camera, .overlay = overlay, .clip = {&clip, 255, frame::ClipKey::None}},
                             {40, 50, 60}},
                        // Mixed over each camera row as it is made, where both repeat their rows.
                        Case{"keyed clip",
                             {.camera = &camera, .overlay = overlay, .clip = {&clip, 255, frame::ClipKey::Green}},
                             {40, 50, 60}}}) {
    ASSERT_EQ(compose(c.in), true) << c.name;
    for (const std::uint32_t row : {1u, 30u, 33u, 62u, 64u, 101u})
      EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 7, row), opaque(c.under)) << c.name << " row " << row;
    for (const std::uint32_t row : {0u, 31u, 32u, 63u, 100u})
      EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 7, row), opaque({0, 0, 0})) << c.name << " row " << row;
  }
}

TEST_F(ComposeClip, OverlayRowsMarkedClearAreNotRead) {
  std::vector<std::uint8_t> overlay(kBgraBytes, 0);
  for (const std::uint32_t row : {40u, 41u, 900u})
    overlay[(std::size_t{row} * vcam_core::kOutputSize.width + 3) * 4 + 3] = 255;
  // Gives one byte for each output row, 1 where the overlay has something to draw. The black
  // pixels set above count because of their alpha.
  std::vector<std::uint8_t> rows = frame::painted_rows(overlay, vcam_core::kOutputSize.width);
  ASSERT_EQ(rows.size(), vcam_core::kOutputSize.height);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 1), 3);
  EXPECT_EQ(rows[40] + rows[41] + rows[900], 3);
  // The overlay still holds its opaque pixel in row 900, but the camera must show there: the row
  // marks decide, not the pixels. Whoever changes an overlay therefore has to renew its marks, or
  // new rows stay hidden.
  rows[900] = 0;  // as if row 900 were known to be clear
  const auto camera = solid(2, 2, {10, 20, 30});
  ASSERT_EQ(compose({.camera = &camera, .overlay = overlay, .overlay_rows = rows}), true);
  EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 3, 40), opaque({0, 0, 0}));
  EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 3, 41), opaque({0, 0, 0}));
  EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 3, 900), opaque({10, 20, 30}));
}

TEST_F(ComposeClip, CameraMustBeAFullBgraFrame) {
  auto empty = solid(0, 0, {0, 0, 0});
  auto nv12_camera = solid(4, 4, {0, 0, 0});
  nv12_camera.format = vcam_core::PixelFormat::Nv12;
  auto short_camera = solid(4, 4, {0, 0, 0});
  // 63 of the 64 bytes that a 4 x 4 picture needs. The other two cameras fail by having no size
  // and by being marked as NV12.
  short_camera.data.resize(63);
  for (const auto* camera : {&empty, &nv12_camera, &short_camera}) {
    auto r = compose({.camera = camera});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "camera layer needs a full BGRA frame");
  }
  EXPECT_EQ(nv12, std::vector<std::uint8_t>(8, 2));
}

// Expected values follow the blend formula. Half: 128 + 40 x 127 / 255 = 128 + 20 = 148 for blue.
// Grey light: brightness 100 serves as the alpha and the colour is added as it is, so blue is 100
// + 40 x 155 / 255 = 124, and black, with alpha 0, leaves the camera unchanged.
TEST_F(ComposeClip, ClipOpacityAndKeyModes) {
  const auto camera = solid(vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, {40, 80, 120});
  const auto white = solid(16, 16, {255, 255, 255});
  const auto black = solid(16, 16, {0, 0, 0});
  const auto green = solid(16, 16, {51, 217, 0});
  const auto grey = solid(16, 16, {100, 100, 100});
  struct Case {
    const char* name;
    const vcam_core::DecodedFrame* clip;
    std::uint8_t opacity;
    frame::ClipKey key;
    Bgr want;
  };
  for (const Case& c : {
           Case{"invisible", &white, 0, frame::ClipKey::None, {40, 80, 120}},
           Case{"opaque", &grey, 255, frame::ClipKey::None, {100, 100, 100}},
           Case{"half", &white, 128, frame::ClipKey::None, {148, 168, 188}},
           Case{"keyed green", &green, 255, frame::ClipKey::Green, {40, 80, 120}},
           Case{"unkeyed green", &green, 255, frame::ClipKey::None, {51, 217, 0}},
           Case{"black on black", &black, 255, frame::ClipKey::LightOnBlack, {40, 80, 120}},
           Case{"white light", &white, 255, frame::ClipKey::LightOnBlack, {255, 255, 255}},
           Case{"grey light", &grey, 255, frame::ClipKey::LightOnBlack, {124, 149, 173}},
       }) {
    ASSERT_EQ(compose({.camera = &camera, .clip = {c.clip, c.opacity, c.key}}), true) << c.name;
    EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 300, 900), opaque(c.want)) << c.name;
  }
}

// The frame is made in bands of rows; an enlarged camera (keyed or not)
// repeats rows, also across the start of a band, and a clip mixed over a
// camera that fills its rows is mixed over each camera row as it is made,
// else over each band before the next is drawn. The result is the whole
// camera with the whole clip over it.
TEST_F(ComposeClip, BandsOfACameraUnderAKeyedClipAreTheWholeLayers) {
  player::look::Look keyed;
  keyed.green.on = true;
  keyed.brightness = 10;
  // Copied after the brightness was set, so this look still changes the picture's colours although
  // its key is off.
  player::look::Look graded = keyed;
  graded.green.on = false;
  graded.saturation = 30;
  player::look::Look small = keyed;  // black shows around it
  small.rect = {100, 300, 700, 1200};
  struct Look {
    const char* name;
    player::look::Look look;
  };
  struct Clip {
    const char* name;
    std::uint8_t opacity;
    frame::ClipKey key;
  };
  for (const Look& l : {Look{"keyed", keyed}, Look{"graded, not keyed", graded}, Look{"as it is", {}},
                        Look{"keyed, not filling the frame", small}})
    for (const Clip& c : {Clip{"keyed clip at 200", 200, frame::ClipKey::Green},
                          Clip{"keyed clip", 255, frame::ClipKey::Green},
                          Clip{"clip at 128", 128, frame::ClipKey::None},
                          Clip{"opaque clip", 255, frame::ClipKey::None}}) {
      layer.set(l.look);
      const auto camera = coords(1281, 719), clip = coords(641, 361);  // odd sizes, enlarged
      ASSERT_EQ(compose({.camera = &camera, .clip = {&clip, c.opacity, c.key}}), true) << l.name << ", " << c.name;
      // The reference draws each layer whole, the camera first and the clip over it, with no bands
      // involved. The order matters, since the clip mixes with what is already there.
      std::vector<std::uint8_t> want(kBgraBytes);
      frame::draw_camera(want, camera, layer);
      ASSERT_TRUE(frame::draw_cover(want, clip, c.opacity, c.key == frame::ClipKey::Green));
      const std::size_t i = first_differing_pixel(bgra, want);
      // Equal pictures give the pixel count as the index. Otherwise the remainder and quotient by
      // the width turn the index into column and row for the message.
      EXPECT_EQ(i, kBgraBytes / 4) << l.name << ", " << c.name << ": first differing pixel "
                                   << i % vcam_core::kOutputSize.width << "," << i / vcam_core::kOutputSize.width;
    }
}

// A clip frame of key greens with a sensor's noise, greens across the key's
// soft edge and other colours, so that its key gives many alphas.
vcam_core::DecodedFrame noisy_green_clip(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
  vcam_core::DecodedFrame f = solid(w, h, {0, 0, 0});
  std::uint32_t noise = seed;
  // Returns 0 to spread - 1, from a seed that the caller picks, so two seeds give two different
  // pictures of the same size that are the same on each run.
  auto next = [&noise](int spread) {
    noise = noise * 1664525u + 1013904223u;
    return static_cast<int>(noise >> 24) % spread;
  };
  for (std::size_t i = 0; i < f.data.size(); i += 4) {
    // The first base is the key colour. In the second, green still leads by 11 or more after the
    // noise; in the third it cannot lead, as green reaches at most 129 and red is at least 160.
    const Bgr base = std::array<Bgr, 3>{Bgr{51, 217, 0}, Bgr{60, 120, 70}, Bgr{90, 110, 180}}[next(3)];
    // The noise adds -20 to 19. Clamping is needed because the key colour's red is 0 and would
    // otherwise wrap to a bright value.
    for (int c = 0; c < 3; ++c) f.data[i + c] = static_cast<std::uint8_t>(std::clamp(base[c] + next(40) - 20, 0, 255));
  }
  return f;
}

// The frame layers keep a keyed clip frame's key while that frame is drawn
// again; whatever changes from one frame to the next, each frame has the
// bytes of the same frame drawn afresh.
TEST(KeptClipKeys, EachFrameIsTheFrameDrawnAfresh) {
  player::look::Look keyed;
  keyed.green.on = true;
  keyed.brightness = 10;
  player::frame::CameraLayer layer;
  layer.set(keyed);
  const auto camera = coords(1281, 719);
  vcam_core::DecodedFrame clip = noisy_green_clip(541, 961, 7), other = noisy_green_clip(541, 961, 8),
                          larger = noisy_green_clip(721, 1281, 9);
  frame::ClipLayer on_air{&clip, 255, frame::ClipKey::Green, 1};
  const vcam_core::DecodedFrame* shown = &camera;
  player::look::Look graded = keyed;
  graded.green.on = false;
  // Flips bits in the green of every third pixel, in place, so neither the buffer's address nor
  // its size gives the change away. A second call brings the old picture back; what counts is that
  // each call differs from the pixels just before it.
  auto new_pixels = [](vcam_core::DecodedFrame& f) {
    for (std::size_t i = 1; i < f.data.size(); i += 12) f.data[i] = static_cast<std::uint8_t>(f.data[i] ^ 0x25);
  };
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  // The steps build on one another through the captured variables, so their order is part of the
  // test. Each change touches a different mark of a clip frame, such as its buffer, pts or number,
  // and the "again" steps draw the same frame once more so that kept work gets used.
  const Step steps[] = {
      {"first", [] {}},
      {"again", [] {}},
      {"a third time", [] {}},
      {"fading", [&] { on_air.opacity = 150; }},
      {"new pixels at a new time", [&] { new_pixels(clip), clip.pts += 333'333; }},
      {"again", [] {}},
      {"a third time", [] {}},
      {"another buffer at the same time", [&] { other.pts = clip.pts, on_air.frame = &other; }},
      {"again", [] {}},
      {"back to the first buffer", [&] { on_air.frame = &clip; }},
      {"again", [] {}},
      {"the next clip, new pixels at the same time", [&] { new_pixels(clip), on_air.number = 2; }},
      {"again", [] {}},
      {"not keyed", [&] { on_air.key = frame::ClipKey::None; }},
      {"keyed again", [&] { on_air.key = frame::ClipKey::Green; }},
      {"keyed again, new pixels at the same time in the next clip", [&] { new_pixels(clip), on_air.number = 3; }},
      {"a clip without a number", [&] { on_air.number = 0; }},
      {"again", [] {}},
      {"new pixels at the same time, no number", [&] { new_pixels(clip); }},
      // The rows each layer keeps from the frame before are made again where what they came from changed.
      {"a larger clip", [&] { on_air.frame = &larger, on_air.number = 4; }},
      {"again", [] {}},
      {"the first size again", [&] { on_air.frame = &clip; }},
      {"the camera graded, not keyed", [&] { layer.set(graded); }},
      {"the camera keyed again", [&] { layer.set(keyed); }},
      {"no clip", [&] { on_air.frame = nullptr; }},
      {"the clip back", [&] { on_air.frame = &clip; }},
      {"no camera: the standby card", [&] { shown = nullptr; }},
      {"again", [] {}},
      {"the camera back", [&] { shown = &camera; }},
  };
  // One object for all steps, so whatever it keeps from one frame can spoil the next. Making it
  // inside the loop would leave nothing to test.
  frame::FrameLayers layers;
  // draw gets a bare pointer for the NV12 picture and cannot enlarge it, so these two buffers have
  // their full size from the start. The wanted ones may start empty, because compose_clip sizes
  // them.
  std::vector<std::uint8_t> bgra(kBgraBytes), nv12(frame::kNv12Bytes), want_bgra, want_nv12;
  for (const Step& step : steps) {
    step.change();
    const frame::FrameInputs in{.camera = shown, .clip = on_air};
    // prepare takes the inputs and the look and reports whether there is a frame; draw then gets
    // nothing but the places to write to, so it relies on the prepare call just before it.
    ASSERT_EQ(layers.prepare(in, layer), true) << step.name;
    layers.draw(frame::OutRows::packed(bgra), nv12.data());
    ASSERT_EQ(frame::compose_clip(want_bgra, want_nv12, in, layer), true) << step.name;
    const std::size_t i = first_differing_pixel(bgra, want_bgra);
    EXPECT_EQ(i, kBgraBytes / 4) << step.name << ": first differing pixel " << i % vcam_core::kOutputSize.width << ","
                                 << i / vcam_core::kOutputSize.width;
    EXPECT_TRUE(nv12 == want_nv12) << step.name;
  }
}

TEST_F(ComposeClip, SceneThenOverlayOverTheCamera) {
  const auto camera = solid(vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, {200, 100, 50});
  std::vector<std::uint8_t> scene(kBgraBytes, 0), overlay(kBgraBytes, 0);
  // pixel 0: half-covering scene; pixel 1: scene and an opaque overlay on top
  scene[0] = 10, scene[1] = 20, scene[2] = 30, scene[3] = 128;
  // Pixel 1 of the scene is opaque blue. The opaque overlay must hide it fully, which shows that
  // the overlay goes on after the scene; its RGBA 1, 2, 3 reads 3, 2, 1 in the BGRA result.
  scene[4] = 255, scene[7] = 255;
  overlay[4] = 1, overlay[5] = 2, overlay[6] = 3, overlay[7] = 255;
  ASSERT_EQ(compose({.camera = &camera, .overlay = overlay, .scene = scene}), true);
  EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 0, 0), opaque({10 + 100, 20 + 50, 30 + 25}));
  EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 1, 0), opaque({3, 2, 1}));
  EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 2, 0), opaque({200, 100, 50}));
}

TEST_F(ComposeClip, PicturesOfAnotherLengthAreIgnored) {
  const auto camera = solid(vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, {200, 100, 50});
  // One picture is a pixel short and the other a pixel too long, both all white, so using either
  // would show at once. A wrong length here is passed over and the frame succeeds, while a camera
  // or clip of the wrong length is an error.
  const std::vector<std::uint8_t> scene(kBgraBytes - 4, 255), overlay(kBgraBytes + 4, 255);
  ASSERT_EQ(compose({.camera = &camera, .overlay = overlay, .scene = scene}), true);
  EXPECT_EQ(pixel(bgra, vcam_core::kOutputSize.width, 0, 0), opaque({200, 100, 50}));
}

TEST_F(ComposeClip, ClipErrorsEndTheFrame) {
  auto bad = solid(4, 4, {0, 0, 0});
  // 10 of the 64 bytes needed. With or without the light key the same error has to come back, even
  // though the frame could have been drawn without the clip.
  bad.data.resize(10);
  for (auto key : {frame::ClipKey::None, frame::ClipKey::LightOnBlack}) {
    auto r = compose({.clip = {&bad, 255, key}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "draw_cover needs a full BGRA frame");
  }
}

}  // namespace
