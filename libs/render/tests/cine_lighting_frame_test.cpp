// What a scene sets up to light its cinematic frame reaches the picture, on
// lavapipe at 96 x 54 through the stage's renderer: the scene's lights light
// the floor and a ball, the HDR environment shows in a mirror floor, and a
// face's skin normal and cavity maps shade its head.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "cine_fixture.hpp"
#include "core/scene.hpp"
#include "hdr_files.hpp"
#include "render/detail/renderer_core.hpp"
#include "small_frames.hpp"
#include "test_support/gltf_ball.hpp"
#include "test_support/golden.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/png_file.hpp"
#include "test_support/temp_dir.hpp"

// Its own namespace: the frame tests built beside it in one batch use the same helper names.
namespace render_test::lighting_frame {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kW = 96;
constexpr std::uint32_t kH = 54;

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// A Radiance picture of one colour all round.
void write_environment(const fs::path& path, std::array<float, 3> rgb) {
  constexpr std::uint32_t w = 64, h = 32;
  const std::vector<hdr::Pixel> row(w, hdr::rgbe(rgb[0], rgb[1], rgb[2]));
  std::string text = hdr::header(w, h);
  for (std::uint32_t y = 0; y < h; ++y) text += hdr::flat_line(row);
  std::ofstream(path, std::ios::binary) << text;
}

struct Region {
  std::uint32_t x0, y0, x1, y1;  // x1 and y1 past the last pixel
};

// The mean of each channel over a region of a linear RGBA picture.
std::array<double, 3> mean(const std::vector<float>& picture, Region r) {
  std::array<double, 3> sum{};
  for (std::uint32_t y = r.y0; y < r.y1; ++y) {
    for (std::uint32_t x = r.x0; x < r.x1; ++x) {
      for (std::size_t c = 0; c < 3; ++c) sum[c] += picture[(static_cast<std::size_t>(y) * kW + x) * 4 + c];
    }
  }
  const double n = static_cast<double>(r.x1 - r.x0) * (r.y1 - r.y0);
  for (double& v : sum) v /= n;
  return sum;
}

double luma(const std::array<double, 3>& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

class CineLightingFrameTest : public RenderGpuTest {
 protected:
  void SetUp() override {
    RenderGpuTest::SetUp();
    small_frames::write_ball(assets_.path() / "ball.glb", {200, 200, 200});
  }
  void TearDown() override {
    renderer_.reset();
    RenderGpuTest::TearDown();
  }

  // The scene of `text`, set on a fresh renderer and drawn at three frames
  // a tenth of a second apart; the last frame's picture.
  std::vector<float> draw(const std::string& text) {
    renderer_.reset();
    renderer_ = must(render::RendererCore::create(gpu(), kW, kH, {.clock = clock_, .cine_share = cine_share()}));
    const auto stage = core::scene::read_scene(text);
    EXPECT_TRUE(stage) << stage.error().message;
    must(renderer_->set_scene(gpu(), *stage, assets_.path(), 0.0f));
    const gpu::Texture target = make_target(kW, kH);
    for (const float t : {1.8f, 1.9f, 2.0f}) {
      clock_->advance(std::chrono::milliseconds(100));
      must(renderer_->render(gpu(), small_frames::quiet_song_at(t), view_of(target)));
    }
    std::vector<float> picture = read_half(target);
    EXPECT_TRUE(std::ranges::all_of(picture, [](float v) { return std::isfinite(v); }));
    return picture;
  }

  ::testing::AssertionResult golden(const std::string& name, const std::vector<float>& picture) {
    auto pixels = encoded(picture);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return test_support::matches_golden(name, kW, kH, pixels, {.levels = 3, .share = 0.004});
  }

  test_support::TempDir assets_;
  std::shared_ptr<test_support::HeldClock> clock_ = std::make_shared<test_support::HeldClock>();
  std::optional<render::RendererCore> renderer_;
};

// A dim grey floor and a ball under a black sky; `light` is the one light
// element (empty: none).
std::string dark_stage(const std::string& light) {
  return R"({"name":"lit","seed":3,"palette":["#000000","#ffffff","#808080"],)"
         R"("camera":{"mode":"static","distance":5,"height":1.5,"shake":0},)"
         R"("sky":{"intensity":0},)"
         R"("elements":[{"type":"floor","color":2,"height":-1,"reflect":0,"roughness":0.8},)"
         R"({"type":"model","src":"ball.glb"})" +
         (light.empty() ? std::string() : "," + light) + "]}";
}

struct LightCase {
  const char* name;
  std::string light;  // the light element that is turned on
  Region lit;         // where it falls in the picture
};

class LightOnAndOffTest : public CineLightingFrameTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LightOnAndOffTest, TheLitFrameIsBrighterWhereTheLightFalls) {
  const LightCase& c = GetParam();
  const std::vector<float> off = draw(dark_stage(""));
  const std::vector<float> on = draw(dark_stage(c.light));
  const double before = luma(mean(off, c.lit));
  const double after = luma(mean(on, c.lit));
  EXPECT_GT(after, before + 0.01) << "the light lights its side of the stage";
  EXPECT_GT(after, 2.0 * before);
  EXPECT_TRUE(golden(std::string("cine-light-") + c.name, on));
}

const LightCase kLights[] = {
    {"point", R"({"type":"light","kind":"point","position":[2,0.5,1.5],"intensity":6,"color":1})", {60, 38, 92, 54}},
    {"spot",
     R"({"type":"light","kind":"spot","position":[0,5,1],"target":[0,-1,1],"angle":40,"intensity":30,"color":1})",
     {30, 40, 66, 54}},
};

INSTANTIATE_TEST_SUITE_P(Lights, LightOnAndOffTest, ::testing::ValuesIn(kLights),
                         [](const auto& info) { return std::string(info.param.name); });

// A black mirror floor under an environment of one colour: all it shows is
// its reflection, which is that colour; another environment gives another.
// (The environment's diffuse light reaches the uniform without the texture,
// so only the reflection tells that the texture is bound.)
std::string mirror_stage(const std::string& environment) {
  return R"({"name":"mirror","seed":3,"palette":["#000000","#ffffff","#ffffff"],)"
         R"("camera":{"mode":"static","distance":5,"height":1.5,"shake":0},)"
         R"("sky":{"intensity":0,"environment":{"hdri":")" +
         environment +
         R"(","intensity":1}},)"
         R"("elements":[{"type":"floor","color":0,"height":-1,"reflect":1,"roughness":0.05},)"
         R"({"type":"model","src":"ball.glb"}]})";
}

TEST_F(CineLightingFrameTest, AMirrorFloorReflectsTheScenesEnvironment) {
  write_environment(assets_.path() / "red.hdr", {2.0f, 0.1f, 0.1f});
  write_environment(assets_.path() / "blue.hdr", {0.1f, 0.1f, 2.0f});
  const Region floor{4, 44, 92, 54};
  const std::vector<float> red = draw(mirror_stage("red.hdr"));
  const std::vector<float> blue = draw(mirror_stage("blue.hdr"));
  const std::array<double, 3> under_red = mean(red, floor);
  const std::array<double, 3> under_blue = mean(blue, floor);
  EXPECT_GT(luma(under_red), 0.02) << "not black";
  EXPECT_GT(under_red[0], 3.0 * under_red[2]) << "the red environment";
  EXPECT_GT(under_blue[2], 3.0 * under_blue[0]) << "the blue environment";
  EXPECT_TRUE(golden("cine-environment-red", red));
}

// A face on the ball head lit from its side, with the skin's maps given as
// flat pictures of one texel colour.
std::string face_stage(const std::string& skin) {
  return R"({"name":"face","seed":3,"palette":["#000000","#ffffff","#30c0ff","#ff3060"],)"
         R"("camera":{"mode":"static","distance":3.2,"height":0,"shake":0},)"
         R"("elements":[{"type":"light","kind":"point","position":[2.5,0.5,2],"intensity":6},)"
         R"({"type":"model","src":"ball.glb","face":{"grid":0,"deform":{"sweep":0},"holes":{"max_open":0}})" +
         (skin.empty() ? std::string() : R"(,"skin":{)" + skin + "}") + "}]}";
}

struct MapCase {
  const char* name;
  std::string skin;
  bool shades_as_bare;  // a neutral map: the same shading as the skin without maps
};

class FaceMapsTest : public CineLightingFrameTest, public ::testing::WithParamInterface<MapCase> {
 protected:
  void SetUp() override {
    CineLightingFrameTest::SetUp();
    write_file(assets_.path() / "flat.png", small_frames::solid_png({128, 128, 255}));
    write_file(assets_.path() / "tilted.png", small_frames::solid_png({250, 128, 150}));
    write_file(assets_.path() / "white.png", small_frames::solid_png({255, 255, 255}));
    write_file(assets_.path() / "black.png", small_frames::solid_png({0, 0, 0}));
  }
};

TEST_P(FaceMapsTest, TheSkinsMapsShadeTheFace) {
  const MapCase& c = GetParam();
  const Region head{28, 8, 68, 46};
  const std::vector<float> bare = draw(face_stage(R"("wrap":0.3)"));
  const std::vector<float> mapped = draw(face_stage(c.skin));
  double largest = 0.0;
  double total = 0.0;
  for (std::uint32_t y = head.y0; y < head.y1; ++y) {
    for (std::uint32_t x = head.x0; x < head.x1; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * kW + x) * 4;
      double d = 0.0;
      for (std::size_t k = 0; k < 3; ++k) d += std::fabs(mapped[i + k] - bare[i + k]);
      largest = std::max(largest, d);
      total += d;
    }
  }
  const double pixels = static_cast<double>(head.x1 - head.x0) * (head.y1 - head.y0);
  if (c.shades_as_bare) {
    EXPECT_LT(total / pixels, 0.01) << "a neutral map changes nothing";
  } else {
    EXPECT_GT(total / pixels, 0.03) << "the map changes the shading";
  }
}

const MapCase kMaps[] = {
    {"flat_normal", R"("normal":"flat.png")", true},
    {"tilted_normal", R"("normal":"tilted.png")", false},
    {"white_cavity_alone", R"("ao":"white.png")", true},
    {"black_cavity_with_flat_normal", R"("normal":"flat.png","ao":"black.png")", false},
};

INSTANTIATE_TEST_SUITE_P(Maps, FaceMapsTest, ::testing::ValuesIn(kMaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CineLightingFrameTest, TheTiltedNormalMapMatchesItsGolden) {
  write_file(assets_.path() / "tilted.png", small_frames::solid_png({250, 128, 150}));
  EXPECT_TRUE(golden("cine-face-normal-map", draw(face_stage(R"("normal":"tilted.png")"))));
}

// Thirteen lights where the frame has room for twelve: setting the scene
// names the one left out on the log, and setting it again (as a prewarmed
// scene is) repeats nothing. A second renderer in the process names it too.
TEST_F(CineLightingFrameTest, SettingASceneOverTheLightBudgetLogsTheLightLeftOutOncePerRenderer) {
  std::string lights;
  for (int i = 0; i < 13; ++i) {
    lights += R"({"type":"light","kind":"point","position":[0,2,0],"intensity":0.1)";
    lights += i == 12 ? R"(,"name":"rim","follow":true})" : "},";
  }
  std::vector<std::string> lines;
  const base::LogSinkId sink = base::add_log_sink([&](base::LogLevel, std::string_view line) {
    if (line.starts_with("lights over budget")) lines.emplace_back(line);
  });
  renderer_ = must(render::RendererCore::create(gpu(), kW, kH, {.clock = clock_, .cine_share = cine_share()}));
  const auto stage = core::scene::read_scene(R"({"name":"many","seed":3,"palette":["#000000","#ffffff"],"elements":[)" +
                                             lights + "]}");
  ASSERT_TRUE(stage) << stage.error().message;
  must(renderer_->set_scene(gpu(), *stage, assets_.path(), 0.0f));
  must(renderer_->set_scene(gpu(), *stage, assets_.path(), 0.0f));
  const std::string line = "lights over budget 13/12, dropped: rim (follow)";
  EXPECT_EQ(lines, std::vector<std::string>{line});
  auto other = must(render::RendererCore::create(gpu(), kW, kH, {.clock = clock_, .cine_share = cine_share()}));
  must(other.set_scene(gpu(), *stage, assets_.path(), 0.0f));
  must(other.set_scene(gpu(), *stage, assets_.path(), 0.0f));
  base::remove_log_sink(sink);
  EXPECT_EQ(lines, (std::vector<std::string>{line, line}));
}

}  // namespace
}  // namespace render_test::lighting_frame
