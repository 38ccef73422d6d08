#include "player/frame/camera_draw.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "player/frame/green_key.hpp"
#include "player/frame/output.hpp"
#include "player/frame/testing/test_frames.hpp"

namespace {

namespace frame = player::frame;
using namespace player::frame::testing;
using frame::kBgraBytes;
using player::look::Look;

class CameraDraw : public ::testing::Test {
 protected:
  void draw(const Look& look, const vcam_core::DecodedFrame& camera) {
    layer.set(look);
    out.assign(kBgraBytes, 0);
    frame::draw_camera(out, camera, layer);
  }
  std::array<std::uint8_t, 4> at(std::uint32_t x, std::uint32_t y) const {
    return pixel(out, vcam_core::kOutputSize.width, x, y);
  }

  player::frame::CameraLayer layer;
  std::vector<std::uint8_t> out;
};

TEST_F(CameraDraw, PlacementTable) {
  // Output pixel -> the source pixel it shows, for a 1080 x 1920 source unless said.
  struct Case {
    const char* name;
    Look look;
    std::uint32_t src_w, src_h;
    std::uint32_t x, y, src_x, src_y;
  };
  Look mirrored;
  mirrored.flip_h = true;
  Look upside;
  upside.rotation = 180;
  Look turned;
  turned.rotation = 90;
  Look turned_back;
  turned_back.rotation = 270;
  Look cropped;
  cropped.crop = {2500, 2500, 2500, 2500};  // the middle half, enlarged twice
  Look shifted;
  shifted.rect.x = 540;
  const auto portrait = coords(1080, 1920), landscape = coords(1920, 1080);
  for (const Case& c : {
           Case{"identity", Look{}, 1080, 1920, 17, 1900, 17, 1900},
           Case{"mirror", mirrored, 1080, 1920, 0, 5, 1079, 5},
           Case{"half turn", upside, 1080, 1920, 0, 0, 1079, 1919},
           Case{"quarter turn top-left", turned, 1920, 1080, 0, 0, 0, 1079},
           Case{"quarter turn top-right", turned, 1920, 1080, 1079, 0, 0, 0},
           Case{"quarter turn bottom-left", turned, 1920, 1080, 0, 1919, 1919, 1079},
           Case{"three quarters top-left", turned_back, 1920, 1080, 0, 0, 1919, 0},
           Case{"crop", cropped, 1080, 1920, 0, 0, 270, 480},
           Case{"crop centre", cropped, 1080, 1920, 539, 959, 539, 959},
           Case{"landscape cover", Look{}, 1920, 1080, 0, 0, 656, 0},
           Case{"shifted rect", shifted, 1080, 1920, 540, 3, 0, 3},
       }) {
    draw(c.look, c.src_w == 1080 ? portrait : landscape);
    EXPECT_EQ(at(c.x, c.y), opaque(coord_colour(c.src_x, c.src_y))) << c.name;
  }
}

TEST_F(CameraDraw, RectPartlyOffTheFrameLeavesOpaqueBlack) {
  Look look;
  look.rect = {540, -100, 1080, 1920};
  draw(look, solid(1080, 1920, {9, 9, 9}));
  EXPECT_EQ(at(539, 500), opaque({0, 0, 0}));
  EXPECT_EQ(at(540, 500), opaque({9, 9, 9}));
  EXPECT_EQ(at(1079, 1819), opaque({9, 9, 9}));
  EXPECT_EQ(at(1079, 1820), opaque({0, 0, 0}));
}

TEST_F(CameraDraw, LetterboxBandsAreOpaqueBlack) {
  // A square band across the middle: the landscape picture covers it (its
  // sides cut), black above and below.
  Look band;
  band.rect = {0, 420, 1080, 1080};
  const auto landscape = coords(1920, 1080);
  draw(band, landscape);
  struct Case {
    std::uint32_t x, y;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> src;  // none: black
  };
  for (const Case& c : {Case{500, 419, std::nullopt}, Case{0, 420, std::pair{420u, 0u}},
                        Case{1079, 1499, std::pair{1499u, 1079u}}, Case{500, 1500, std::nullopt},
                        Case{500, 1919, std::nullopt}}) {
    const auto want = c.src ? opaque(coord_colour(c.src->first, c.src->second)) : opaque({0, 0, 0});
    EXPECT_EQ(at(c.x, c.y), want) << c.x << "," << c.y;
  }
}

TEST_F(CameraDraw, ColourGrading) {
  struct Case {
    const char* name;
    std::int16_t brightness, contrast, saturation, gamma;
    Bgr in, want;
  };
  for (const Case& c : {
           Case{"brightness lifts black to mid grey", 100, 0, 0, 0, {0, 0, 0}, {128, 128, 128}},
           Case{"no saturation gives luma", 0, 0, -100, 0, {0, 0, 255}, {77, 77, 77}},
           Case{"no contrast flattens to mid grey", 0, -100, 0, 0, {0, 90, 255}, {128, 128, 128}},
           Case{"gamma 100 halves the exponent", 0, 0, 0, 100, {64, 64, 64}, {128, 128, 128}},
       }) {
    Look look;
    look.brightness = c.brightness;
    look.contrast = c.contrast;
    look.saturation = c.saturation;
    look.gamma = c.gamma;
    draw(look, solid(8, 8, c.in));
    EXPECT_EQ(at(100, 100), opaque(c.want)) << c.name;
  }
}

TEST_F(CameraDraw, KeyedCameraShowsTheBackdropOrBlack) {
  Look look;
  look.green.on = true;
  auto camera = solid(1080, 1920, {51, 217, 0});
  std::uint8_t* person = camera.data.data() + (10 * 1080 + 10) * 4;
  person[0] = 90, person[1] = 100, person[2] = 200;
  layer.cpu.backdrop = solid(vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, {1, 2, 3}).data;
  draw(look, camera);
  EXPECT_EQ(at(0, 0), opaque({1, 2, 3}));
  EXPECT_EQ(at(10, 10), opaque({90, 100, 200}));

  layer.cpu.backdrop.resize(16);  // not a whole frame: black instead
  draw(look, camera);
  EXPECT_EQ(at(0, 0), opaque({0, 0, 0}));
}

// A camera picture as a green screen gives it: a noisy wall, a soft edge that
// wanders from row to row, and a person.
vcam_core::DecodedFrame green_screen(std::uint32_t w, std::uint32_t h) {
  vcam_core::DecodedFrame f = solid(w, h, {0, 0, 0});
  std::uint32_t seed = 99;
  auto jitter = [&seed](int v) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(std::clamp(v + static_cast<int>(seed >> 28) - 8, 0, 255));
  };
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const int into = static_cast<int>(x) - static_cast<int>(w / 3 + y % 61);  // past the edge
      const int step = std::clamp(into, 0, 16);
      std::uint8_t* p = f.data.data() + (std::size_t{y} * w + x) * 4;
      p[0] = jitter(51 + 3 * step), p[1] = jitter(217 - 7 * step), p[2] = jitter(11 * step);
    }
  return f;
}

// A source pixel through the layer's colour table and saturation, as blue, green, red.
std::array<int, 3> through_grade(const frame::LayerCache& t, const std::uint8_t* s) {
  std::array<int, 3> v = {t.colour_table[s[0]], t.colour_table[s[1]], t.colour_table[s[2]]};
  const int luma = (77 * v[2] + 150 * v[1] + 29 * v[0] + 128) >> 8;
  for (int& channel : v) channel = std::clamp(luma + (((channel - luma) * t.saturation + 128) >> 8), 0, 255);
  return v;
}

// The first pixel of `out` that differs from `want`, told with the case it belongs to.
void expect_frame(const std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& want, const std::string& what) {
  if (out == want) return;
  const auto i = static_cast<std::size_t>(std::mismatch(out.begin(), out.end(), want.begin()).first - out.begin()) / 4;
  ADD_FAILURE() << "pixel " << i % vcam_core::kOutputSize.width << "," << i / vcam_core::kOutputSize.width << " of "
                << what;
}

// Every output pixel of a camera without a key is its source pixel (through
// the grade when the look has one), opaque, inside the visible part of the
// rectangle and opaque black around it, in every form of the row code: odd
// and real frame sizes, enlarged and reduced, turned (read down the source's
// columns), mirrored and partly off the frame.
TEST_F(CameraDraw, UnkeyedPixelsAreTheirSourcePixels) {
  Look brighter;
  brighter.brightness = 10;
  Look washed = brighter;
  washed.saturation = -40, washed.contrast = 15, washed.gamma = 20;
  Look turned = washed;
  turned.rotation = 90;
  Look mirrored_off = brighter;
  mirrored_off.flip_h = true, mirrored_off.rect = {-301, 77, 1201, 1700};
  Look cropped;
  cropped.crop = {1234, 300, 2001, 4000};
  struct Case {
    const char* name;
    vcam_core::DecodedFrame camera;
    Look look;
  };
  for (const Case& c : {Case{"graded 1920 x 1080", green_screen(1920, 1080), brighter},
                        Case{"washed 1281 x 719", green_screen(1281, 719), washed},
                        Case{"washed 1080 x 1920", green_screen(1080, 1920), washed},
                        Case{"reduced 2561 x 3843", green_screen(2561, 3843), washed},
                        Case{"turned 1921 x 1081", green_screen(1921, 1081), turned},
                        Case{"mirrored, partly off, 1279 x 721", green_screen(1279, 721), mirrored_off},
                        Case{"cropped, not graded, 1081 x 1919", green_screen(1081, 1919), cropped}}) {
    draw(c.look, c.camera);  // makes the layer's tables
    const frame::LayerCache& t = layer.cpu;
    const auto& r = layer.look().rect;
    const auto x0 = static_cast<std::uint32_t>(std::clamp<std::int64_t>(r.x, 0, vcam_core::kOutputSize.width));
    const auto y0 = static_cast<std::uint32_t>(std::clamp<std::int64_t>(r.y, 0, vcam_core::kOutputSize.height));
    std::vector<std::uint8_t> want(kBgraBytes);
    for (std::uint32_t y = 0; y < vcam_core::kOutputSize.height; ++y)
      for (std::uint32_t x = 0; x < vcam_core::kOutputSize.width; ++x) {
        std::uint8_t* p = want.data() + (std::size_t{y} * vcam_core::kOutputSize.width + x) * 4;
        p[3] = 255;
        if (x < x0 || y < y0 || x - x0 >= t.columns.size() || y - y0 >= t.rows.size()) continue;
        const std::uint8_t* s = c.camera.data.data() + (t.columns[x - x0] + t.rows[y - y0]) * 4;
        const std::array<int, 3> v = c.look.grades_colour() ? through_grade(t, s) : std::array<int, 3>{s[0], s[1], s[2]};
        for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(v[k]);
      }
    for (const frame::RowBuild build : row_builds()) {
      out.assign(kBgraBytes, 0);
      frame::draw_camera(out, c.camera, layer, false, build);
      expect_frame(out, want, std::string(c.name) + ", " + build_name(build));
    }
  }
}

// Every output pixel of a graded, keyed camera over black is its source
// pixel through the colour table and the saturation, keyed by the one-pixel
// key and mixed over black, in every form of the row code.
TEST_F(CameraDraw, GradedKeyedPixelsFollowTheFormulas) {
  Look graded;
  graded.green.on = true;
  graded.brightness = 10;
  Look saturated = graded;
  saturated.saturation = -40;
  saturated.contrast = 15;
  saturated.green.strength = 30;
  saturated.green.glow = 60;
  struct Case {
    vcam_core::DecodedFrame camera;
    Look look;
  };
  for (const Case& c : {Case{green_screen(1920, 1080), graded}, Case{green_screen(1281, 719), saturated}}) {
    draw(c.look, c.camera);  // makes the layer's tables
    const frame::LayerCache& t = layer.cpu;
    const frame::GreenKey key(layer.look().green);
    std::vector<std::uint8_t> want(kBgraBytes);
    for (std::uint32_t y = 0; y < vcam_core::kOutputSize.height; ++y)
      for (std::uint32_t x = 0; x < vcam_core::kOutputSize.width; ++x) {
        const std::uint8_t* s = c.camera.data.data() + (t.columns[x] + t.rows[y]) * 4;
        const std::array<int, 3> v = through_grade(t, s);
        const auto k =
            key.apply(static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[0]));
        auto over_black = [&](int channel) { return static_cast<std::uint8_t>((channel * k.alpha + 127) / 255); };
        std::uint8_t* p = want.data() + (std::size_t{y} * vcam_core::kOutputSize.width + x) * 4;
        p[0] = over_black(v[0]), p[1] = over_black(k.green), p[2] = over_black(v[2]), p[3] = 255;
      }
    for (const frame::RowBuild build : row_builds()) {
      out.assign(kBgraBytes, 0);
      frame::draw_camera(out, c.camera, layer, false, build);
      expect_frame(out, want, std::to_string(c.camera.width) + " x " + std::to_string(c.camera.height) + ", " +
                                  build_name(build));
    }
  }
}

TEST_F(CameraDraw, TablesFollowTheFollowWindowAndFrameSize) {
  draw(Look{}, coords(1080, 1920));
  EXPECT_EQ(at(0, 0), opaque(coord_colour(0, 0)));
  layer.set_follow_window(player::look::Window{0.5, 0.5, 0.5, 0.5});
  frame::draw_camera(out, coords(1080, 1920), layer);
  EXPECT_EQ(at(0, 0), opaque(coord_colour(540, 960)));
  frame::draw_camera(out, coords(540, 960), layer);
  EXPECT_EQ(at(0, 0), opaque(coord_colour(270, 480)));
}

}  // namespace
