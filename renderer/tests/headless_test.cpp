// Headless runs in this process, on lavapipe with the validation layer on.
#include <gtest/gtest.h>
#include <unistd.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "battle_lines.hpp"
#include "character/testing/cast_files.hpp"
#include "frame_sizes.hpp"
#include "headless_lines.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "model_files.hpp"
#include "picture_decode/png_rgba.hpp"
#include "render/renderer.hpp"
#include "renderer/headless.hpp"
#include "renderer/overlay/repaint.hpp"
#include "shared_headless_gpu.hpp"
#include "stage_gpu.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_video_checks.hpp"
#include "test_support/gltf_ball.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/png_file.hpp"

namespace renderer {
namespace {

namespace fs = std::filesystem;

using Outcome = testing::InProcessRun;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::expected<picture_decode::png::Rgba, std::string> read_png(const fs::path& path) {
  const std::string file = read_all(path);
  return picture_decode::png::decode(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
}

// Most runs draw at `testing::kSmall`; one test of each kind of stage draws
// at full HD. Particles a pixel or two across fade into what is behind them
// at a sixth, so the particles' test draws at a quarter.
constexpr testing::FrameSize kQuarterFrame{kHeadlessWidth / 4, kHeadlessHeight / 4};

class HeadlessTest : public ValidationCheckedTest {
 protected:
  // Every run draws on the device the test program keeps; it opens before
  // any test captures the log, as the first device a process opens logs its
  // name.
  static void SetUpTestSuite() { testing::shared_headless_gpu(); }

  void SetUp() override {
    ValidationCheckedTest::SetUp();
    std::string pattern = (fs::path(::testing::TempDir()) / "headless-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    fs::remove_all(dir_);
    ValidationCheckedTest::TearDown();
  }

  std::string lines_file(const std::string& text) {
    const fs::path path = dir_ / "lines.json";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  static Outcome run(const Headless& headless, std::shared_ptr<base::Clock> clock = base::system_clock()) {
    return testing::run_in_process(headless, std::move(clock));
  }

  // The run on a cinematic pipeline set of its own, which it builds as the
  // first cinematic run of a process does; the shared set is kept for the
  // runs after it.
  static Outcome run_building_cine_set(const Headless& headless) {
    HeadlessGpu* device = testing::shared_headless_gpu();
    if (!device) return Outcome{std::unexpected("no headless device"), {}};
    const auto shared = std::exchange(device->cine, render::share_cine_pipelines());
    Outcome outcome = run(headless);
    device->cine = shared;
    return outcome;
  }

  Headless frame_run(const std::string& lines, const std::string& out = "out.png",
                     testing::FrameSize size = testing::kSmall) {
    return Headless{(dir_ / out).string(), lines_file(lines), testing::kCheckedFrames, 8.0f, false, size.width,
                    size.height};
  }

  // The picture of a frame run of `lines`, which answers `replies`.
  std::optional<picture_decode::png::Rgba> frame_picture(const std::string& lines,
                                                        const std::vector<std::string>& replies,
                                                        testing::FrameSize size = testing::kSmall) {
    const Outcome outcome = run(frame_run(lines, "out.png", size));
    EXPECT_TRUE(outcome.result) << outcome.result.error();
    EXPECT_EQ(outcome.out, replies);
    auto picture = read_png(dir_ / "out.png");
    EXPECT_TRUE(picture) << picture.error();
    return picture ? std::optional(std::move(*picture)) : std::nullopt;
  }

  fs::path dir_;
};

TEST_F(HeadlessTest, TheFrameModeWritesTheStageAsAFullHdPicture) {
  const std::string lines = "\n   \t\n{bad json\n" + headless_settings_line() + "\r\n" + R"({"quit":true})" +
                            "\n{after the quit\n";
  Headless frame_mode = frame_run(lines, "out.png", testing::kFullHd);
  frame_mode.frames = Headless{}.frames;  // the frame mode's own
  const Outcome outcome = run(frame_mode);
  ASSERT_TRUE(outcome.result) << outcome.result.error();
  ASSERT_EQ(outcome.out.size(), 2u);
  EXPECT_TRUE(outcome.out[0].starts_with(R"({"error":"bad json: )")) << outcome.out[0];
  EXPECT_EQ(outcome.out[1], R"({"ready":true})");

  const auto picture = read_png(dir_ / "out.png");
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->width, 1920u);
  EXPECT_EQ(picture->height, 1080u);
  for (std::size_t i = 0; i < picture->bytes.size(); i += 4) {
    ASSERT_EQ(picture->bytes[i] | picture->bytes[i + 1] | picture->bytes[i + 2], 0) << "pixel " << i / 4;
    ASSERT_EQ(picture->bytes[i + 3], 255) << "pixel " << i / 4;
  }
  EXPECT_FALSE(fs::exists(dir_ / "out.csv"));
}

// The settings line of the default stage document's monitor.
std::string default_monitor_line() {
  auto document = json::parse(stage_overlay::model::default_document());
  EXPECT_TRUE(document);
  const json::Value* monitor = document->if_object()->find("monitor");
  return R"({"settings":)" + json::to_text(*monitor) + R"(,"assetsDir":"/tmp/stage-assets"})";
}

// Pixels that are not black inside a box given in fractions of the picture.
std::size_t lit_pixels(const picture_decode::png::Rgba& picture, float x, float y, float w, float h) {
  std::size_t lit = 0;
  for (auto row = static_cast<std::uint32_t>(y * picture.height); row < (y + h) * picture.height; ++row)
    for (auto column = static_cast<std::uint32_t>(x * picture.width); column < (x + w) * picture.width; ++column) {
      const std::size_t at = (std::size_t{row} * picture.width + column) * 4;
      if (picture.bytes[at] | picture.bytes[at + 1] | picture.bytes[at + 2]) ++lit;
    }
  return lit;
}

// The battles' run at full HD.
TEST_F(HeadlessTest, TheDefaultLayoutShowsARunningBattlesScoreTimerAndSupporters) {
  const Outcome idle = run(frame_run(default_monitor_line() + "\n", "idle.png", testing::kFullHd));
  ASSERT_TRUE(idle.result) << idle.result.error();
  const Outcome outcome =
      run(frame_run(default_monitor_line() + "\n" + battle_line() + "\n", "out.png", testing::kFullHd));
  ASSERT_TRUE(outcome.result) << outcome.result.error();
  EXPECT_EQ(outcome.out, std::vector<std::string>{R"({"ready":true})"});

  const auto before = read_png(dir_ / "idle.png");
  const auto picture = read_png(dir_ / "out.png");
  ASSERT_TRUE(before && picture);
  struct Box {
    const char* name;
    float x, y, w, h;
  };
  // The default layout's score bar, timer and the two supporter panels.
  for (const Box& box : {Box{"score", 0.2f, 0.04f, 0.6f, 0.09f}, Box{"timer", 0.44f, 0.145f, 0.12f, 0.07f},
                         Box{"left supporters", 0.03f, 0.68f, 0.22f, 0.17f},
                         Box{"right supporters", 0.75f, 0.68f, 0.22f, 0.17f}}) {
    EXPECT_EQ(lit_pixels(*before, box.x, box.y, box.w, box.h), 0u) << box.name;
    EXPECT_GT(lit_pixels(*picture, box.x, box.y, box.w, box.h), 500u) << box.name;
  }
}

const std::vector<std::string> kReady{R"({"ready":true})"};

TEST_F(HeadlessTest, AWorldPackageOfBuiltInCubesAndParticlesIsDrawn) {
  const std::string world = headless_settings_line(R"({"kind":"world","id":"cubes"})", fixture_assets());
  const auto picture = frame_picture(world + "\n", kReady);
  ASSERT_TRUE(picture);
  EXPECT_GT(lit_pixels(*picture, 0.0f, 0.0f, 1.0f, 1.0f), testing::scaled_count(5000, *picture));
}

// A world package whose scene is cinematic (a sky, a floor and a terrain
// world): setting it builds the whole cinematic pipeline set from the shipped
// shader texts (a set of its own, not the one the other runs share), without
// a validation message, and the run answers ready. The worlds' run at full HD.
TEST_F(HeadlessTest, ACinematicWorldPackageBuildsTheCinematicPipelines) {
  const std::string world = headless_settings_line(R"({"kind":"world","id":"cinematic"})", fixture_assets());
  const Outcome outcome = run_building_cine_set(frame_run(world + "\n", "out.png", testing::kFullHd));
  ASSERT_TRUE(outcome.result) << outcome.result.error();
  EXPECT_EQ(outcome.out, kReady);
  const auto picture = read_png(dir_ / "out.png");
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->width, 1920u);
  EXPECT_EQ(picture->height, 1080u);
}

// A cinematic world package with a flipbook folder of portrait frames and an
// HDR environment is set up; one whose atlas header claims 20,000 x 20,000
// is refused with the atlas text before its pixels are decoded (they are
// not in the file).
TEST_F(HeadlessTest, ACinematicSceneSetsUpItsFlipbooksAndRefusesAnOversizedAtlasUnread) {
  const fs::path assets = dir_ / "assets";
  const auto write = [](const fs::path& path, std::span<const std::uint8_t> bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  };
  const auto scene = [](const std::string& vfx) {
    return R"({"name":"fx","seed":3,"palette":["#000000","#ff9040","#3060ff"],)"
           R"("sky":{"kind":"horizon","color":1,"color2":2,"environment":{"hdri":"sky.hdr"}},)"
           R"("elements":[{"type":"vfx","name":"flame",)" +
           vfx + "}]}";
  };
  const fs::path flip = assets / "worlds" / "flip";
  std::vector<std::uint8_t> rows(std::size_t{1080} * 1920 * 4, 180);
  const auto frame = test_support::encode_png({1080, 1920, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::move(rows)});
  for (const char* name : {"f0.png", "f1.png", "f2.png"}) write(flip / "frames" / name, frame);
  // A flat two-texel Radiance picture.
  const std::string hdr = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n\x80\x80\x80\x81\x40\x40\x40\x81";
  write(flip / "sky.hdr", std::span(reinterpret_cast<const std::uint8_t*>(hdr.data()), hdr.size()));
  std::ofstream(flip / "scene.json") << scene(R"("src":"frames")");
  const fs::path huge = assets / "worlds" / "huge";
  write(huge / "atlas.png", test_support::png_claiming(20000, 20000));
  fs::copy_file(flip / "sky.hdr", huge / "sky.hdr");
  std::ofstream(huge / "scene.json") << scene(R"("src":"atlas.png")");

  const auto line = [&](const char* id) {
    return headless_settings_line(fmt::format(R"({{"kind":"world","id":"{}"}})", id), assets.string()) + "\n";
  };
  EXPECT_TRUE(frame_picture(line("flip"), kReady));
  // Its only settings message fails, so the run itself fails too.
  const Outcome refused = run(frame_run(line("huge")));
  EXPECT_FALSE(refused.result);
  ASSERT_FALSE(refused.out.empty());
  const std::string text = fmt::format(
      "world huge: vfx {}: atlas 20000x20000 needs 1525 MiB, over the per-element cap of 64 MiB; export fewer or "
      "smaller frames",
      (huge / "atlas.png").string());
  // The prewarm, which builds the scene too, reports the same text first.
  const std::string error = R"({"error":")" + text + R"("})";
  EXPECT_NE(std::ranges::find(refused.out, error), refused.out.end()) << ::testing::PrintToString(refused.out);
}

// Pixels of two pictures of one size that differ by more than `step` in a channel.
std::size_t differing_pixels(const picture_decode::png::Rgba& a, const picture_decode::png::Rgba& b, int step = 12) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 3 < a.bytes.size() && i + 3 < b.bytes.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c) {
      if (std::abs(int{a.bytes[i + c]} - int{b.bytes[i + c]}) > step) {
        ++count;
        break;
      }
    }
  }
  return count;
}

// A face-scene world package at full size: a flipbook of 1080 x 1920
// frames, a plasma crown with its laser, a storm bank and an orbit of glass
// prisms around the head. Each shows in the picture against the scene
// without it. (A timed run over them passes the software driver's wait for a
// frame on a loaded machine.) The face scenes' run at full HD is the
// flipbook's, whose frames are full size; the other effects show as well in
// a quarter-size picture, where a full-HD frame of the scene would take
// seconds each.
TEST_F(HeadlessTest, AFaceScenesEffectsShowAtFullSizeAndAreTimed) {
  const fs::path assets = dir_ / "assets";
  const fs::path frames = dir_ / "frames";  // copied into every package
  fs::create_directories(frames);
  for (const std::uint8_t shade : {std::uint8_t{200}, std::uint8_t{150}, std::uint8_t{100}}) {
    std::vector<std::uint8_t> rows(std::size_t{1080} * 1920 * 4, shade);
    const auto png = test_support::encode_png({1080, 1920, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::move(rows)});
    std::ofstream(frames / fmt::format("f{}.png", shade), std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  const std::string always = R"("trigger":{"mode":"always"},"react":0)";
  const struct {
    const char* id;
    std::string element;
    bool full_hd;
  } effects[] = {
      {"flipbook",
       R"({"type":"vfx","kind":"flipbook","src":"frames","anchor":"world","position":[-2.5,1.5,0],)"
       R"("size":1.5,"loop":true,"fps":12,"intensity":1,)" + always + "}",
       true},
      {"crown",
       R"({"type":"vfx","kind":"plasma","anchor":"crown","size":1.2,"color":2,"beam":1.5,"light":1,)" + always + "}",
       false},
      {"storm",
       R"({"type":"vfx","kind":"clouds","anchor":"world","position":[2.5,1.5,0],"size":1.5,"color":1,)" + always + "}",
       false},
      {"orbit",
       R"({"type":"orbit","count":8,"kinds":["prism"],"radius":[12,22],"size":[0.3,0.5],"color":1,)"
       R"("color2":2,"glitch":0})",
       false},
  };
  const auto package = [&](const std::string& id, const std::string& elements) {
    fs::create_directories(assets / "worlds" / id);
    fs::copy(frames, assets / "worlds" / id / "frames");
    std::ofstream(assets / "worlds" / id / "scene.json")
        << R"({"name":"face","seed":5,"palette":["#101018","#ff9040","#3060ff"],)"
        << R"("sky":{"kind":"horizon","color":0,"color2":0},"elements":[{"type":"floor","color":0})" << elements
        << "]}";
    return headless_settings_line(fmt::format(R"({{"kind":"world","id":"{}"}})", id), assets.string()) + "\n";
  };
  const std::string base_line = package("base", "");
  const auto full_hd_base = frame_picture(base_line, kReady, testing::kFullHd);
  const auto quarter_base = frame_picture(base_line, kReady, kQuarterFrame);
  ASSERT_TRUE(full_hd_base && quarter_base);
  for (const auto& effect : effects) {
    SCOPED_TRACE(effect.id);
    const auto picture = frame_picture(package(effect.id, "," + effect.element), kReady,
                                       effect.full_hd ? testing::kFullHd : kQuarterFrame);
    ASSERT_TRUE(picture);
    const auto& base = effect.full_hd ? *full_hd_base : *quarter_base;
    EXPECT_GT(differing_pixels(base, *picture), testing::scaled_count(1000, *picture));
  }
}

// A 1080 x 1920 loop on the landscape stage fills it by its full width: its
// two halves are the stage's two halves.
TEST_F(HeadlessTest, ALoopVideoFillsTheStage) {
  const std::string loop = headless_settings_line(R"({"kind":"loop","id":"halves"})", fixture_assets());
  const auto picture = frame_picture(loop + "\n", kReady);
  ASSERT_TRUE(picture);
  for (std::uint32_t y : {0u, 540u, 1079u}) {
    EXPECT_TRUE(near_colour_at_hd(*picture, 0, y, 0x3050C0));
    EXPECT_TRUE(near_colour_at_hd(*picture, 900, y, 0x3050C0));
    EXPECT_TRUE(near_colour_at_hd(*picture, 1020, y, 0xC05030));
    EXPECT_TRUE(near_colour_at_hd(*picture, 1919, y, 0xC05030));
  }
}

// The loop and the shield both start with their first frame shown; the later
// frames of a run show each video (stage seconds) into it, at its own frame:
// 39 frames at 60 per second in, 0.65 s, then 1.25 s.
TEST_F(HeadlessTest, TheLoopAndShieldShowTheFramesOfTheirTimes) {
  const struct {
    std::uint64_t frames;
    std::uint32_t mark, shield;
  } cases[] = {{2, 0xC05030, 0xC030C0}, {40, 0x30C050, 0xC030C0}, {76, 0xF0F0F0, 0xE0E040}};
  for (const auto& c : cases) {
    Headless headless = frame_run(shielded_loop_line() + "\n");
    headless.frames = c.frames;
    const Outcome outcome = run(headless);
    ASSERT_TRUE(outcome.result) << outcome.result.error();
    EXPECT_EQ(outcome.out, kReady);
    auto picture = read_png(dir_ / "out.png");
    ASSERT_TRUE(picture) << picture.error();
    expect_loop_and_shield(*picture, c.mark, c.shield, std::to_string(c.frames) + " frames", testing::kSmall.width,
                           testing::kSmall.height);
  }
}

TEST_F(HeadlessTest, AMissingWorldAnswersItsErrorAndTheStageKeepsItsLoop) {
  const std::string lines =
      headless_settings_line(R"({"kind":"loop","id":"halves"})", fixture_assets()) + "\n" +
      headless_settings_line(R"({"kind":"world","id":"missing"})", fixture_assets()) + "\n";
  const auto picture = frame_picture(lines, {R"({"error":"world missing is not installed"})", kReady[0]});
  ASSERT_TRUE(picture);
  EXPECT_TRUE(near_colour_at_hd(*picture, 400, 540, 0x3050C0));
  EXPECT_TRUE(near_colour_at_hd(*picture, 1500, 540, 0xC05030));
}

// Pixels whose colour differs clearly between two pictures, inside a box
// given in fractions of the pictures.
std::size_t changed_pixels(const picture_decode::png::Rgba& a, const picture_decode::png::Rgba& b, float x, float y,
                           float w, float h) {
  std::size_t changed = 0;
  for (auto row = static_cast<std::uint32_t>(y * a.height); row < (y + h) * a.height; ++row)
    for (auto column = static_cast<std::uint32_t>(x * a.width); column < (x + w) * a.width; ++column) {
      const std::size_t at = (std::size_t{row} * a.width + column) * 4;
      int difference = 0;
      for (int c = 0; c < 3; ++c) difference += std::abs(a.bytes[at + c] - b.bytes[at + c]);
      if (difference > 24) ++changed;
    }
  return changed;
}

// The stage dancers as a streamer meets them: a world package whose cinematic
// scene is named "stage dancers", under an assets folder holding the cast
// (three characters of 50,000 points and 64 bones) and a dance pack of four
// takes and thousands of frames: the picture is the same world's with the
// dancers' light. With the pack cut short the run says so once and the
// stage runs on.
TEST_F(HeadlessTest, ADancersWorldLoadsItsCastAndACutPackIsReportedOnce) {
  const fs::path assets = dir_ / "assets";
  std::string scene = read_all(fs::path(fixture_assets()) / "worlds/cinematic/scene.json");
  const std::string name = R"("name": "cinematic")";
  scene.replace(scene.find(name), name.size(), R"("name": "stage dancers")");
  fs::create_directories(assets / "worlds/dancers");
  std::ofstream(assets / "worlds/dancers/scene.json", std::ios::binary) << scene;
  // The studio's layout: the shared cast inside the assets folder, which the renderer searches no higher than.
  character::testing::write_character_assets(assets, 50'000, character::testing::stage_pack_file());
  const std::string world = headless_settings_line(R"({"kind":"world","id":"dancers"})", assets.string());

  const auto plain = frame_picture(
      headless_settings_line(R"({"kind":"world","id":"cinematic"})", fixture_assets()) + "\n", kReady);
  test_support::capture_log();
  const auto danced = frame_picture(world + "\n", kReady);
  EXPECT_EQ(test_support::captured_log().find("dancers:"), std::string::npos);
  ASSERT_TRUE(plain && danced);
  EXPECT_GT(changed_pixels(*plain, *danced, 0, 0, 1, 1), testing::scaled_count(100, *danced)) << "the dancers' light";

  const fs::path pack = assets / "assets/characters/dance/dance-app.gkdl";
  fs::resize_file(pack, fs::file_size(pack) / 2);
  test_support::capture_log();
  ASSERT_TRUE(frame_picture(world + "\n", kReady));
  EXPECT_EQ(test_support::captured_log(), fmt::format("\tdancers: {}: gkdl truncated\n", pack.string()));
}

// The element instances as a streamer meets them: a world package whose
// cinematic scene has a face wearing a visor, a mesh field in each of the
// seven layouts and a runway of a cable piece and a plain piece, both
// mirrored across the lane. The frames at two clocks set and draw the scene
// and answer only ready, with no log line and no validation message. (The
// model program draws no models into the picture yet; the rows themselves
// are checked where the render library sets the same scene.)
TEST_F(HeadlessTest, MeshFieldsInEveryLayoutAndMirroredRunwayPiecesAreSetAndDrawn) {
  const fs::path world = dir_ / "assets" / "worlds" / "kit";
  fs::create_directories(world / "gear");
  const auto write_square = [&](const fs::path& path, std::uint32_t cells, std::array<std::uint8_t, 3> rgb) {
    test_support::gltf::Document doc;
    doc.image(testing::solid_png(8, 8, rgb));
    const std::string members = testing::square(doc, cells, 1);
    test_support::gltf::write(path, doc.glb(members));
  };
  write_square(world / "head.glb", 32, {200, 170, 150});
  write_square(world / "tile.glb", 2, {255, 255, 255});
  write_square(world / "gear" / "visor.glb", 2, {80, 160, 255});
  std::ofstream(world / "gear" / "gear.json") << R"([{"name": "visor", "file": "visor.glb", "covers": "eyes"}])";
  std::string elements = R"({"type":"light","kind":"sun","position":[3,10,4],"intensity":2},)"
                         R"({"type":"model","src":"head.glb","transform":{"position":[0,-2.5,-2],"scale":0.6},)"
                         R"("face":{"gear":{"manifest":"gear/gear.json","active":"visor"}}})";
  const char* layouts[] = {"ring", "grid", "sphere", "helix", "spiral", "scatter", "wall"};
  for (int k = 0; k < 7; ++k)
    elements += fmt::format(R"(,{{"type":"field","mesh":"tile.glb","layout":"{}","count":9,"radius":0.6,)"
                            R"("size":0.15,"transform":{{"position":[{},2.2,-4]}}}})",
                            layouts[k], -4.5 + 1.5 * k);
  elements += R"(,{"type":"runway","repeat":12,"pieces":[{"src":"tile.glb","mirror":true,)"
              R"("transform":{"position":[2.5,-1,-6],"scale":0.1},"cable":{"count":2,"links":8,"area":[2,1,4]}},)"
              R"({"src":"tile.glb","mirror":true,"transform":{"position":[3,-0.5,-3],"rotation":[0,30,0],"scale":0.4}}]})";
  std::ofstream(world / "scene.json")
      << R"({"name":"kit","seed":5,"palette":["#000000","#ffffff","#ff4000","#00ff80","#4080ff"],)"
         R"("camera":{"mode":"static","distance":8,"height":0,"shake":0},"elements":[)" + elements + "]}";
  const std::string line = headless_settings_line(R"({"kind":"world","id":"kit"})", (dir_ / "assets").string()) + "\n";
  for (const float seconds : {0.0f, 30.0f}) {
    test_support::capture_log();
    Headless headless = frame_run(line);
    headless.seconds = seconds;
    const Outcome outcome = run(headless);
    ASSERT_TRUE(outcome.result) << outcome.result.error();
    EXPECT_EQ(outcome.out, kReady) << seconds;
    EXPECT_EQ(test_support::captured_log(), "") << seconds;
    const auto picture = read_png(dir_ / "out.png");
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture->width, testing::kSmall.width);
    EXPECT_EQ(picture->height, testing::kSmall.height);
  }
}

// Over a world, in the 3d style, the running battle is drawn into the 3-D
// picture where the default layout puts its elements: the score words, share
// bar and names strip, the timer, the supporters' cards and, for a big gift,
// its burst over the middle of the stage.
TEST_F(HeadlessTest, OverAWorldTheBattleIsDrawnIntoThe3dPicture) {
  const std::string world = world_monitor_line() + "\n";
  std::string gift = battle_line();
  gift.insert(gift.size() - 2,
              R"(,"lastGift":{"user":"Bo","giftName":"Lion","icon":"sample:5","avatar":"sample:2","diamonds":1000})");
  const auto alone = frame_picture(world, kReady);
  const auto battle = frame_picture(world + battle_line() + "\n", kReady);
  const auto big_gift = frame_picture(world + gift + "\n", kReady);
  ASSERT_TRUE(alone && battle && big_gift);
  struct Box {
    const char* name;
    float x, y, w, h;
  };
  for (const Box& box : {Box{"score", 0.2f, 0.04f, 0.6f, 0.09f}, Box{"timer", 0.44f, 0.145f, 0.12f, 0.07f},
                         Box{"left supporters", 0.03f, 0.68f, 0.22f, 0.17f},
                         Box{"right supporters", 0.75f, 0.68f, 0.22f, 0.17f}})
    EXPECT_GT(changed_pixels(*alone, *battle, box.x, box.y, box.w, box.h), testing::scaled_count(500, *battle))
        << box.name;
  EXPECT_EQ(changed_pixels(*alone, *battle, 0.3f, 0.3f, 0.4f, 0.35f), 0u);
  EXPECT_GT(changed_pixels(*battle, *big_gift, 0.3f, 0.3f, 0.4f, 0.35f), testing::scaled_count(5000, *battle));
}

TEST_F(HeadlessTest, WithoutAShownSettingsMessageNothingIsRendered) {
  struct Case {
    const char* name;
    std::string lines;
    std::vector<std::string> replies;
  };
  const Case cases[] = {
      {"only a battle line", R"({"battle":{"active":true}})", {}},
      {"a loop background", headless_settings_line(R"({"kind":"loop","id":"sunset"})"),
       {R"({"error":"loop sunset is not installed"})"}},
      {"settings after the quit line", R"({"quit":true})" "\n" + headless_settings_line(), {}},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run(frame_run(c.lines));
    ASSERT_FALSE(outcome.result) << c.name;
    EXPECT_EQ(outcome.result.error(), "no settings message could be shown") << c.name;
    EXPECT_EQ(outcome.out, c.replies) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / "out.png")) << c.name;
  }
}

TEST_F(HeadlessTest, FrameTimesStepBackFromTheGivenSecond) {
  EXPECT_EQ(headless_frame_time(2, 0, 0.0f), 0.0f);
  EXPECT_EQ(headless_frame_time(2, 1, 0.0f), 0.0f);
  EXPECT_FLOAT_EQ(headless_frame_time(2, 0, 8.0f), 7.983333f);
  EXPECT_EQ(headless_frame_time(2, 1, 8.0f), 8.0f);
  EXPECT_EQ(headless_frame_time(1, 0, 3.5f), 3.5f);
  EXPECT_EQ(headless_frame_time(1000, 0, 1.0f), 0.0f);
}

TEST_F(HeadlessTest, ABenchOfOneFramePrintsItsTotalsAndWritesTheTable) {
  Headless bench = frame_run(headless_settings_line());
  bench.frames = 1;
  bench.bench = true;
  const Outcome outcome = run(bench);
  ASSERT_TRUE(outcome.result) << outcome.result.error();
  ASSERT_GE(outcome.out.size(), 4u);
  // The summary: p50, p95 and max are the one frame's total.
  std::string p50, p95, max;
  std::istringstream summary(outcome.out[0]);
  for (std::string word; summary >> word;) {
    if (word.starts_with("p50_ms=")) p50 = word.substr(7);
    if (word.starts_with("p95_ms=")) p95 = word.substr(7);
    if (word.starts_with("max_ms=")) max = word.substr(7);
  }
  EXPECT_TRUE(outcome.out[0].starts_with(fmt::format("\rbench frames=1 size={}x{} mean_ms=", testing::kSmall.width,
                                                     testing::kSmall.height)))
      << outcome.out[0];
  EXPECT_FALSE(p50.empty());
  EXPECT_EQ(p50, p95);
  EXPECT_EQ(p50, max);
  EXPECT_TRUE(outcome.out[1].starts_with("bench pass=cpu_ms n=1 ")) << outcome.out[1];
  EXPECT_TRUE(outcome.out[2].starts_with("bench pass=wait_ms n=1 ")) << outcome.out[2];
  EXPECT_EQ(outcome.out.back(), R"({"ready":true})");

  const std::string csv = read_all(dir_ / "out.csv");
  std::istringstream rows(csv);
  std::string header, row, extra;
  std::getline(rows, header);
  std::getline(rows, row);
  EXPECT_TRUE(header.starts_with("frame,cpu_ms,wait_ms,shadow_ms,")) << header;
  EXPECT_TRUE(row.starts_with("0,")) << row;
  EXPECT_FALSE(std::getline(rows, extra));
  EXPECT_TRUE(fs::exists(dir_ / "out.png"));
}

TEST_F(HeadlessTest, FilesThatCannotBeWrittenOrReadFailTheRun) {
  Headless missing_folder = frame_run(headless_settings_line(), "no-such-folder/out.png");
  Outcome outcome = run(missing_folder);
  ASSERT_FALSE(outcome.result);
  EXPECT_EQ(outcome.result.error(), missing_folder.out + ": No such file or directory");
  EXPECT_TRUE(outcome.out.empty());

  Headless no_lines = frame_run("");
  no_lines.lines = (dir_ / "missing.json").string();
  outcome = run(no_lines);
  ASSERT_FALSE(outcome.result);
  EXPECT_EQ(outcome.result.error(), no_lines.lines + ": No such file or directory");

  Headless not_text = frame_run("{\"quit\":true}\xff\n");
  outcome = run(not_text);
  ASSERT_FALSE(outcome.result);
  EXPECT_EQ(outcome.result.error(), not_text.lines + ": stream did not contain valid UTF-8");
}

TEST_F(HeadlessTest, ABenchWhosePictureWouldOverwriteItsTableIsRefusedAtOnce) {
  const Headless bench{(dir_ / "shot.csv").string(), (dir_ / "never-read.json").string(), 3, 8.0f, true};
  const Outcome outcome = run(bench);
  ASSERT_FALSE(outcome.result);
  EXPECT_EQ(outcome.result.error(), bench.out + ": the picture would overwrite the bench table");
  EXPECT_TRUE(outcome.out.empty());
  EXPECT_TRUE(fs::is_empty(dir_));

  // The frame mode writes no table, so the same name is fine there.
  Headless frame = frame_run(headless_settings_line(), "shot.csv");
  ASSERT_TRUE(run(frame).result);
  EXPECT_TRUE(read_png(frame.out));
}

// A world under a director whose two emitters take world colour 64: the
// director's colours come from outside, and none come in a headless run, so
// the scene's black shows until the director pins its blue palette set.
// Nothing else in the scene is blue, and no light but theirs falls on the
// white floor.
const std::string kPinnedScene =
    R"({"name":"pinned","seed":7,"palette":["#000000","#ffffff"],"camera":{"mode":"static"},"elements":[)"
    R"({"type":"world_director","face":true,"world_palette":{"source":"dmx","sets":[["#0030ff"]]}},)"
    R"({"type":"floor","color":1,"grid":0.5},)"
    R"({"type":"emitter","count":5000,"position":[0,1.5,0],"color":64,"color2":64},)"
    R"({"type":"emitter","count":5000,"position":[0,2,-4],"color":64,"color2":64}]})";

// Lit pixels whose blue is well above their red.
std::size_t blue_pixels(const picture_decode::png::Rgba& picture) {
  std::size_t n = 0;
  for (std::size_t at = 0; at + 3 < picture.bytes.size(); at += 4) {
    const int red = picture.bytes[at], blue = picture.bytes[at + 2];
    n += blue > 40 && blue > 2 * red;
  }
  return n;
}

// The system's clock whose every reading is a twentieth of a second past the
// one before: a run of forty frames spans several looks of the stage's file
// watch, each some frames of real drawing after the last. Sleeps and waits
// take the system's time.
class SteppingClock final : public base::Clock {
 public:
  Instant now() override {
    std::lock_guard lock(mutex_);
    return at_ += kSlice;
  }
  std::chrono::system_clock::time_point wall() override { return system_->wall(); }
  bool sleep_until(Instant, std::stop_token stop) override { return system_->sleep_for(kSlice, std::move(stop)); }
  bool wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable_any& changed,
                  std::optional<Instant> until, std::stop_token stop, const std::function<bool()>& done) override {
    const auto slice = until ? std::optional(system_->now() + kSlice) : std::nullopt;
    return system_->wait_until(lock, changed, slice, std::move(stop), done);
  }

 private:
  static constexpr Duration kSlice = std::chrono::milliseconds(50);
  std::shared_ptr<base::Clock> system_ = base::system_clock();
  std::mutex mutex_;
  Instant at_ = system_->now();
};

// An operator's director file, written again and again from a thread of its
// own until it goes: a write made before the scene's watch began counts as
// already there and is not read, and the watch (made when the world is
// prewarmed) looks at most every quarter second of the run's clock, so a run
// of it steps a `SteppingClock` for its frames to span several looks however
// fast the machine draws them. Each write is made aside and moved into place,
// as an editor saves: a look never finds half a file.
class DirectorFile {
 public:
  DirectorFile(fs::path path, std::string text) : path_(std::move(path)), text_(std::move(text)) {
    writer_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!ended_) {
        std::ofstream(path_.string() + ".new") << text_;
        fs::rename(path_.string() + ".new", path_);
        ending_.wait_for(lock, std::chrono::milliseconds(10), [this] { return ended_; });
      }
    });
  }
  ~DirectorFile() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    ending_.notify_all();
    writer_.join();
  }
  DirectorFile(const DirectorFile&) = delete;
  DirectorFile& operator=(const DirectorFile&) = delete;

 private:
  fs::path path_;
  std::string text_;
  std::mutex mutex_;
  std::condition_variable ending_;
  bool ended_ = false;
  std::thread writer_;
};

// An operator writes a director command into the world's folder while the
// world is drawn: it is echoed in the log and pins the world palette for the
// frames after it.
TEST_F(HeadlessTest, ADirectorCommandWrittenDuringARunPinsTheWorldPaletteOfTheLaterFrames) {
  const fs::path world = dir_ / "assets" / "worlds" / "pinned";
  fs::create_directories(world / ".engine-cmd");
  std::ofstream(world / "scene.json") << kPinnedScene;

  std::atomic<int> echoes = 0;
  const base::LogSinkId sink = base::add_log_sink([&](base::LogLevel, std::string_view line) {
    if (line == "director.cmd: wpal 0") ++echoes;
  });
  const std::string lines = headless_settings_line(R"({"kind":"world","id":"pinned"})", (dir_ / "assets").string());
  std::optional<Outcome> outcome;
  {
    const DirectorFile command(world / ".engine-cmd" / "director.cmd", "wpal 0\n");
    // Forty frames, every one at 0 s: the pinned set shows from its first frame, without a fade.
    Headless headless = frame_run(lines + "\n", "out.png", kQuarterFrame);
    headless.frames = 40;
    headless.seconds = 0.0f;
    outcome = run(headless, std::make_shared<SteppingClock>());
  }
  base::remove_log_sink(sink);

  ASSERT_TRUE(outcome->result) << outcome->result.error();
  EXPECT_EQ(outcome->out, kReady);
  EXPECT_GT(echoes, 0) << "the run ended before the command was read";
  const auto picture = read_png(dir_ / "out.png");
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_GT(blue_pixels(*picture), testing::scaled_count(2000, *picture)) << "the emitters in the pinned blue";
}

// A face world as a streamer sets it: a head whose element pack of glTF
// pieces floats two orbs, an eye and a chain round it, and flyers from the
// same pack. Frames at song times of the automatic flyers verb, and a run
// whose director turns sixteen flyers on, answer only ready, with no
// validation message and no log line but the director's echo. The director's
// run is as long as the palette one above, for its frames to span several
// looks of the watch; it has a world folder of its own, so that its watch
// starts on a folder no run wrote before.
TEST_F(HeadlessTest, AFaceWithFloatingPartsAnEyeAChainAndFlyersIsDrawnUnderTheDirectorsFlyersVerbs) {
  test_support::gltf::Document head;
  head.image(testing::solid_png(64, 64, {200, 180, 160}));
  const std::string head_members = testing::square(head, 16, 1);
  const auto write_world = [&](const std::string& id) {
    const fs::path world = dir_ / "assets" / "worlds" / id;
    fs::create_directories(world / ".engine-cmd");
    test_support::gltf::write(world / "head.glb", head.glb(head_members));
    test_support::gltf::write(world / "fx" / "orb.glb", testing::piece_glb({{"orb0", "{}"}, {"orb1", "{}"}}));
    test_support::gltf::write(world / "fx" / "eye.glb", testing::piece_glb({{"iris", "{}"}}));
    test_support::gltf::write(world / "fx" / "chain.glb", testing::piece_glb({{"link_0", "{}"}, {"link_1", "{}"}}));
    std::ofstream(world / "fx" / "elements.json")
        << R"({"pieces": [{"name": "orb", "file": "orb.glb", "kind": "fly"},)"
           R"( {"name": "eye", "file": "eye.glb", "kind": "eye"},)"
           R"( {"name": "chain", "file": "chain.glb", "kind": "chain", "pitch": 0.1}]})";
    std::ofstream(world / "scene.json")
        << R"({"name":"elements","seed":3,"palette":["#000000","#ffffff","#ff0000","#00ff00","#0000ff"],)"
           R"("camera":{"mode":"static","distance":4,"height":0},"elements":[)"
           R"({"type":"light","kind":"sun","position":[3,10,4],"intensity":2},)"
           R"({"type":"model","src":"head.glb","face":{"elements":{"manifests":["fx/elements.json"],"active":"all"}}},)"
           R"({"type":"flyers","elements":{"manifests":["fx/elements.json"]}}]})";
    return world / ".engine-cmd" / "director.cmd";
  };
  struct Run {
    const char* world;
    const char* command;  // none: the automatic verb
    float seconds;
    std::uint64_t frames;
  };
  const Run runs[] = {
      {"auto", nullptr, 0.0f, 2},
      {"auto", nullptr, 37.5f, 2},
      {"auto", nullptr, 95.0f, 2},
      {"on", "flyers on 16", 37.5f, 40},
  };
  for (const Run& r : runs) {
    const std::string what = fmt::format("{} at {} s", r.command ? r.command : "automatic", r.seconds);
    const fs::path command = write_world(r.world);
    Headless headless = frame_run(
        headless_settings_line(fmt::format(R"({{"kind":"world","id":"{}"}})", r.world), (dir_ / "assets").string()) +
        "\n");
    headless.frames = r.frames;
    headless.seconds = r.seconds;
    test_support::capture_log();
    std::optional<Outcome> outcome;
    {
      std::optional<DirectorFile> director;
      if (r.command) director.emplace(command, std::string(r.command) + "\n");
      outcome = run(headless, std::make_shared<SteppingClock>());
    }
    std::string log = test_support::captured_log();
    if (r.command) {
      const std::string echo = fmt::format("director.cmd: {}\n", r.command);
      EXPECT_TRUE(log.starts_with(echo)) << what << ": the run ended before the command was read: " << log;
      for (std::size_t at = log.find(echo); at != std::string::npos; at = log.find(echo)) log.erase(at, echo.size());
    }
    // The replies say why a world was refused (failed once, in a loaded run, with an empty log).
    ASSERT_TRUE(outcome->result) << what << ": " << outcome->result.error() << "; replies "
                                 << ::testing::PrintToString(outcome->out);
    EXPECT_EQ(outcome->out, kReady) << what;
    EXPECT_EQ(log, "") << what;
    const auto picture = read_png(dir_ / "out.png");
    ASSERT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture->width, testing::kSmall.width);
    EXPECT_EQ(picture->height, testing::kSmall.height);
  }
}

}  // namespace
}  // namespace renderer

namespace renderer {
namespace {

// A face world as a streamer sets it: a real-size ball head
// (about 100,000 triangles, cut into pieces) with its face grid and holes
// that open on kicks (the headless music has none, so they stay shut, as the
// bursts do), an OBJ wire cage with bursts and lasers, and a pair of
// modelled eyes, beside a plain scene model. Each frame answers only ready,
// with no log line and no validation message. Against the same world without
// its eyes, the eyes change their corner of the face; without the cage, the
// cage and its glow light the head and the ring round it in the cage colour.
class FaceWorldHeadless : public HeadlessTest {
 protected:
  // The head and the part every world of the test holds, made once.
  void SetUp() override {
    HeadlessTest::SetUp();
    for (const auto& [name, rgb] : {std::pair{"head.glb", std::array<std::uint8_t, 3>{200, 170, 150}},
                                    std::pair{"part.glb", std::array<std::uint8_t, 3>{120, 200, 120}}}) {
      test_support::gltf::Document doc;
      doc.image(testing::solid_png(256, 256, rgb));
      const std::string members = test_support::gltf::ball(doc, 160, 320);
      models_.emplace_back(name, doc.glb(members));
    }
  }

  // The world `id` of the face look with or without its cage and eyes.
  void write_world(const std::string& id, bool cage, bool eyes) {
    const fs::path world = dir_ / "assets" / "worlds" / id;
    fs::create_directories(world);
    for (const auto& [name, glb] : models_) test_support::gltf::write(world / name, glb);
    std::ofstream(world / "cage.obj") << test_support::gltf::front_cage_obj();
    const std::string fit = R"("iris_radius":0.07,"lids":[0.09,0.08],"color":[0.2,0.5,0.9])";
    std::string face = R"("grid":1.5,"cells":10,"color":2,"accent":3,"holes":{"kick":1,"keep_zones":["eyes"]},)"
                       R"("bursts":1,"burst_count":400,"lasers":1)";
    if (cage) face += R"(,"wire":"cage.obj","wire_width":1.5,"wire_dots":2.5,"wire_color":2,"wire_glow":2)";
    if (eyes)
      face += R"(,"eyes":{"left":{"iris":[-0.3,0.2,0.9],"inner":[-0.16,0.2],"outer":[-0.46,0.18],)" + fit +
              R"(},"right":{"iris":[0.3,0.2,0.9],"inner":[0.16,0.2],"outer":[0.46,0.18],)" + fit +
              R"(},"radius":0.15,"glance":0,"micro":0,"drift":0,"camera_lock":0,"blink":false})";
    std::ofstream(world / "scene.json")
        << R"({"name":"face","seed":3,"palette":["#000000","#ffffff","#30c0ff","#ff3060","#ffd000"],)"
           R"("camera":{"mode":"static","distance":3.2,"height":0,"shake":0},"elements":[)"
           R"({"type":"light","kind":"sun","position":[2,3,6],"intensity":2},)"
           R"({"type":"model","src":"head.glb","transform":{"position":[-1,0,0]},"face":{)" + face + R"(}},)"
           R"({"type":"model","src":"part.glb","transform":{"position":[2.6,-0.3,-0.5],"scale":0.45}}]})";
  }

  // The frame of world `id` at 2.45 s, drawn without a log line.
  picture_decode::png::Rgba picture_of(const std::string& id) {
    const std::string line = headless_settings_line(R"({"kind":"world","id":")" + id + R"("})",
                                                    (dir_ / "assets").string()) + "\n";
    test_support::capture_log();
    Headless headless = frame_run(line, id + ".png");
    headless.seconds = 2.45f;
    const Outcome outcome = run(headless);
    EXPECT_TRUE(outcome.result) << outcome.result.error();
    EXPECT_EQ(outcome.out, kReady) << id;
    EXPECT_EQ(test_support::captured_log(), "") << id;
    auto picture = read_png(dir_ / (id + ".png"));
    EXPECT_TRUE(picture) << picture.error();
    return picture ? std::move(*picture) : picture_decode::png::Rgba{};
  }

 private:
  std::vector<std::pair<std::string, test_support::gltf::Bytes>> models_;
};

// Pixels inside a box (fractions of the picture) where `a` differs from `b`:
// by more than 24 levels in all, or (`cyan`) with green and blue together
// brighter by more than 24.
std::size_t changed(const picture_decode::png::Rgba& a, const picture_decode::png::Rgba& b, float x, float y, float w,
                    float h, bool cyan = false) {
  std::size_t n = 0;
  for (auto row = static_cast<std::uint32_t>(y * a.height); row < (y + h) * a.height; ++row)
    for (auto column = static_cast<std::uint32_t>(x * a.width); column < (x + w) * a.width; ++column) {
      const std::size_t at = (std::size_t{row} * a.width + column) * 4;
      const auto c = [&](const picture_decode::png::Rgba& p, int k) { return int{p.bytes[at + k]}; };
      const int all = std::abs(c(a, 0) - c(b, 0)) + std::abs(c(a, 1) - c(b, 1)) + std::abs(c(a, 2) - c(b, 2));
      const int lift = c(a, 1) + c(a, 2) - c(b, 1) - c(b, 2);
      n += cyan ? lift > 24 : all > 24;
    }
  return n;
}

TEST_F(FaceWorldHeadless, TheCageGlowAndTheEyesAreDrawnAroundTheHead) {
  write_world("face", true, true);
  write_world("blind", true, false);
  write_world("bare", false, true);
  const auto face = picture_of("face");
  const auto blind = picture_of("blind");
  const auto bare = picture_of("bare");
  ASSERT_EQ(face.width, testing::kSmall.width);
  ASSERT_EQ(face.height, testing::kSmall.height);
  ASSERT_EQ(blind.bytes.size(), face.bytes.size());
  ASSERT_EQ(bare.bytes.size(), face.bytes.size());
  // The head stands left of the middle, about a third of the height across;
  // its eyes a little above its centre.
  EXPECT_GT(changed(face, blind, 0.26f, 0.34f, 0.15f, 0.16f), testing::scaled_count(2000, face)) << "the eyes";
  EXPECT_LT(changed(face, blind, 0.6f, 0.0f, 0.4f, 1.0f), testing::scaled_count(500, face))
      << "nothing else of the eyes";
  EXPECT_GT(changed(face, bare, 0.12f, 0.12f, 0.42f, 0.76f, true), testing::scaled_count(8000, face))
      << "the cage and its glow";
}

// A face model whose look opens its skin and lights it from inside, and a
// background grid behind the head, set from a world package: each adds
// light to the picture of the same scene without it. The inner light's run
// is at full HD (drawn smaller, the face lit from inside can come out all
// black); the grid shows as well in a small picture.
TEST_F(HeadlessTest, AFaceLitFromInsideThroughOpenSkinAndABackgroundGridAreDrawn) {
  const fs::path world = dir_ / "assets" / "worlds" / "glow";
  fs::create_directories(world);
  test_support::gltf::Document doc;
  doc.image(testing::solid_png(8, 8, {90, 80, 70}));
  test_support::gltf::write(world / "head.glb", doc.glb(testing::square(doc, 48, 1)));
  const auto picture_of = [&](const std::string& face, const std::string& grid, testing::FrameSize size) {
    std::ofstream(world / "scene.json")
        << R"({"name":"glow","seed":3,"palette":["#000000","#ffd080","#ff4000"],)"
           R"("camera":{"mode":"static","distance":6,"height":0,"shake":0},"elements":[)"
           R"({"type":"light","kind":"sun","position":[3,10,4],"intensity":1},)"
           R"({"type":"model","src":"head.glb","transform":{"position":[0,0,0],"scale":1.2},"face":)" +
               face + "}" + grid + "]}";
    const std::string line = headless_settings_line(R"({"kind":"world","id":"glow"})", (dir_ / "assets").string());
    test_support::capture_log();
    const Outcome outcome = run(frame_run(line + "\n", "out.png", size));
    EXPECT_TRUE(outcome.result) << outcome.result.error();
    EXPECT_EQ(outcome.out, kReady);
    EXPECT_EQ(test_support::captured_log(), "");
    auto picture = read_png(dir_ / "out.png");
    EXPECT_TRUE(picture) << picture.error();
    EXPECT_EQ(picture->width, size.width);
    EXPECT_EQ(picture->height, size.height);
    return std::move(*picture);
  };
  // Pixels of `a` brighter than in `b` by more than 24 levels over the three channels.
  const auto brighter = [](const picture_decode::png::Rgba& a, const picture_decode::png::Rgba& b) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.bytes.size(); i += 4) {
      const int sa = a.bytes[i] + a.bytes[i + 1] + a.bytes[i + 2];
      const int sb = b.bytes[i] + b.bytes[i + 1] + b.bytes[i + 2];
      n += sa > sb + 24 ? 1 : 0;
    }
    return n;
  };
  const std::string open = R"({"skin":0.2})";
  const std::string lit_inside = R"({"skin":0.2,"inner_rays":{"intensity":3,"floor":1,"dust_count":0}})";
  const std::string grid = R"(,{"type":"bg_grid","form":"plane","cells":[12,8],"gain":1,"floor":0.1})";
  const auto plain = picture_of(open, "", testing::kFullHd);
  EXPECT_GT(brighter(picture_of(lit_inside, "", testing::kFullHd), plain), testing::scaled_count(5000, plain))
      << "the inner light";
  const auto small_plain = picture_of(open, "", testing::kSmall);
  EXPECT_GT(brighter(picture_of(open, grid, testing::kSmall), small_plain), testing::scaled_count(5000, small_plain))
      << "the grid";
}

}  // namespace
}  // namespace renderer
