// scenewright as the studio runs it: a child process with piped input and output.
#include <gtest/gtest.h>
#include <signal.h>
#include <snappy.h>
#include <unistd.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <variant>

#include "asset_folder.hpp"
#include "base/process.hpp"
#include "battle_lines.hpp"
#include "core/scene.hpp"
#include "core/splitmix.hpp"
#include "core/world_director.hpp"
#include "core/world_override.hpp"
#include "core/world_roster.hpp"
#include "frame_sizes.hpp"
#include "headless_lines.hpp"
#include "model_files.hpp"
#include "picture_decode/png_rgba.hpp"
#include "renderer/command_line.hpp"
#include "renderer/headless.hpp"
#include "renderer/stage_pipelines.hpp"
#include "shared_headless_gpu.hpp"
#include "skinned_files.hpp"
#include "stage_video_checks.hpp"
#include "test_support/from_program.hpp"
#include "test_support/gltf_figure.hpp"
#include "test_support/log_lines.hpp"

namespace renderer {
namespace {

using testing::AssetFolder;

struct Finished {
  std::string out;
  std::optional<int> status;
};

// All the child prints on its standard output, and how it ended.
Finished finish(base::Child& child) {
  Finished finished;
  char buffer[4096];
  for (ssize_t got; (got = ::read(child.stdout_fd(), buffer, sizeof buffer)) > 0;)
    finished.out.append(buffer, static_cast<std::size_t>(got));
  finished.status = child.wait();
  return finished;
}

Finished run_with(const std::vector<std::string>& args, const std::string& input) {
  auto child = base::spawn(test_support::from_program(SCENEWRIGHT), args,
                           {base::Stdio::Pipe, base::Stdio::Pipe, base::Stdio::Null});
  EXPECT_TRUE(child);
  ::signal(SIGPIPE, SIG_IGN);  // a renderer that quits early must not end the test
  if (!input.empty()) {
    EXPECT_EQ(::write(child->stdin_fd(), input.data(), input.size()), ssize_t(input.size()));
  }
  ::close(child->take_stdin());
  return finish(*child);
}

TEST(Scenewright, UsageErrorsAreOneErrorReply) {
  const auto finished = run_with({"--bogus"}, "");
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(finished.out,
            R"({"error":"usage: scenewright [--list-displays | --headless-frame <out.png> <message-lines.json> [seconds])"
            R"( | --headless-bench <out.png> <message-lines.json> <frames> [seconds]]"})"
            "\n");
}

TEST(Scenewright, SecondsOnTheCommandLine) {
  struct Case {
    const char* seconds;
    const char* reply;
  };
  // A value that underflows to zero (or negative zero) is a number in range.
  // Accepted seconds go on to read the (missing) lines file.
  for (const Case& c : {Case{"1e-50", "l.json: No such file or directory"},
                        Case{"-1e-50", "l.json: No such file or directory"},
                        Case{"-1e-30", "seconds must be a number from 0 up"},
                        Case{"1e39", "seconds must be a number from 0 up"}}) {
    const auto finished = run_with({"--headless-frame", "o.png", "l.json", c.seconds}, "");
    EXPECT_EQ(finished.status, 1) << c.seconds;
    EXPECT_EQ(finished.out, std::string(R"({"error":")") + c.reply + "\"}\n") << c.seconds;
  }
}

TEST(Scenewright, InvalidUtf8OnTheInputBecomesOneReplacementPerMaximalSubpart) {
  const std::string input =
      "{\"battle\":{\"active\":\"a\xE2\x82" "b\"}}\n{\"battle\":{\"active\":\"\xF0\x9F\x98\"}}\n{\"quit\":true}\n";
  const auto finished = run_with({}, input);
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.out,
            "{\"error\":\"bad battle: invalid type: string \\\"a\xEF\xBF\xBD" "b\\\", expected a boolean\"}\n"
            "{\"error\":\"bad battle: invalid type: string \\\"\xEF\xBF\xBD\\\", expected a boolean\"}\n");
}

TEST(Scenewright, RefusedLinesAreAnsweredAndTheQuitLineEndsIt) {
  // The line after the quit would be refused as well: its missing reply shows it was never read.
  const std::string input = "\n   \n{}\n[1]\n{\"quit\":true}\n{\"never\":\"read\"}\n";
  const auto finished = run_with({}, input);
  EXPECT_EQ(finished.status, 0);
  EXPECT_EQ(finished.out, "{\"error\":\"unknown message\"}\n{\"error\":\"expected a JSON object\"}\n");
}

TEST(Scenewright, OverLongLinesGiveTwoReplies) {
  const auto finished = run_with({}, "{\"x\":\"" + std::string(300'000, 'a') + "\"}\n");
  EXPECT_EQ(finished.status, 0);
  EXPECT_TRUE(finished.out.starts_with("{\"error\":\"line too long\"}\n{\"error\":\"bad json: ")) << finished.out;
}

// The picture a headless run wrote.
std::expected<picture_decode::png::Rgba, std::string> picture_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return picture_decode::png::decode(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
}

using testing::FrameSize;
using testing::kFullHd;
using testing::kSmall;
using testing::scaled_count;
// The largest time the command line takes: an infinite beat.
constexpr float kLargestSeconds = std::numeric_limits<float>::max();

// Headless runs as a person would start them, on the machine's own Vulkan
// device, where the point is the program; and runs of the same lines in this
// process, on one device kept for it, where the point is what a world draws
// or refuses.
class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "scenewright-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "lines.json") << headless_settings_line() << "\n";
    gpu::testing::validation_log().take();
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    testing::fail_on_validation_messages();
  }

  // Every line of standard output: nothing but replies and bench lines belongs there.
  static std::vector<std::string> lines_of(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream printed(out);
    for (std::string line; std::getline(printed, line);) lines.push_back(line);
    return lines;
  }

  // One frame at `seconds` of the settings `lines`, drawn to out.png by scenewright.
  Finished frame(const std::string& lines, const std::string& seconds) const {
    std::filesystem::remove(dir_ / "out.png");
    std::ofstream(dir_ / "lines.json") << lines;
    return run_with({"--headless-frame", (dir_ / "out.png").string(), (dir_ / "lines.json").string(), seconds}, "");
  }

  // The same lines run in this process, drawn at `size`.
  testing::InProcessRun draw(const std::string& lines, float seconds, FrameSize size = kSmall) const {
    std::filesystem::remove(dir_ / "out.png");
    std::ofstream(dir_ / "lines.json") << lines;
    return testing::run_in_process(
        Headless{(dir_ / "out.png").string(), (dir_ / "lines.json").string(), testing::kCheckedFrames, seconds, false,
                 size.width, size.height});
  }

  // A frame at 0 s of the black stage and then `world_line`: the world is
  // refused with the reply `error` (a whole JSON line) and the run succeeds.
  void expect_refused(const std::string& world_line, const std::string& error) const {
    const auto refused = draw(headless_settings_line() + "\n" + world_line, 0.0f);
    EXPECT_TRUE(refused.result) << refused.result.error();
    EXPECT_EQ(refused.out, (std::vector<std::string>{error, R"({"ready":true})"}));
  }

  // Each frame of `lines` at these times answers only ready, draws a picture
  // of `size` and ends the run cleanly.
  void expect_drawn(const std::string& lines, std::initializer_list<float> times, FrameSize size = kSmall) const {
    for (const float seconds : times) {
      const auto drawn = draw(lines, seconds, size);
      EXPECT_TRUE(drawn.result) << seconds << ": " << drawn.result.error();
      EXPECT_EQ(drawn.out, std::vector<std::string>{R"({"ready":true})"}) << seconds;
      expect_picture(size, seconds);
    }
  }

  std::filesystem::path dir_;

 private:
  template <typename When>
  void expect_picture(FrameSize size, const When& when) const {
    const auto picture = picture_of(dir_ / "out.png");
    ASSERT_TRUE(picture) << when << ": " << picture.error();
    EXPECT_EQ(picture->width, size.width) << when;
    EXPECT_EQ(picture->height, size.height) << when;
  }
};

// The settings line that shows the world package `id` of `assets`.
std::string world_line(const AssetFolder& assets, const std::string& id) {
  return headless_settings_line(R"({"kind":"world","id":")" + id + R"("})", assets.root().string()) + "\n";
}

TEST_F(HeadlessRun, AFrameOfTheSettingsBecomesAFullHdPicture) {
  const auto out = dir_ / "out.png";
  const auto finished = run_with({"--headless-frame", out.string(), (dir_ / "lines.json").string()}, "");
  EXPECT_EQ(finished.status, 0) << finished.out;
  EXPECT_EQ(lines_of(finished.out), std::vector<std::string>{R"({"ready":true})"});

  const auto picture = picture_of(out);
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->width, 1920u);
  EXPECT_EQ(picture->height, 1080u);
  // No background, no nickname and an empty overlay: an opaque black stage.
  EXPECT_EQ(picture->bytes[0], 0);
  EXPECT_EQ(picture->bytes[3], 255);
  EXPECT_EQ(picture->bytes[(1080 * 1920 / 2 + 960) * 4 + 1], 0);
}

// World packages that would read outside their folder, or make billions of
// samples, are refused before anything is read or allocated, and the run ends
// without a picture: scenewright reports that nothing could be shown and ends
// with status 1.
TEST_F(HeadlessRun, WorldsThatLeaveTheirPackageOrAskForBillionsOfSamplesAreRefused) {
  const struct {
    const char* id;
    std::string elements;
    std::string reply;
  } cases[] = {
      {"gear", R"({"type":"model","src":"m.glb","face":{"gear":{"manifest":"../../x"}}})",
       R"({"error":"world gear points outside its package: ../../x"})"},
      {"elements", R"({"type":"model","src":"m.glb","face":{"elements":{"manifests":["ok.json","/etc/x"]}}})",
       R"({"error":"world elements points outside its package: /etc/x"})"},
      {"count", R"({"type":"field","mesh":"cube","layout":"ring","count":4000000000,"radius":1,"size":1})",
       R"({"error":"world count scene.json: elements[0]: count 4000000000 takes the scene past 1048576 samples"})"},
  };
  AssetFolder assets;
  for (const auto& c : cases) {
    assets.world(c.id, R"({"name":"w","palette":["#000000","#ffffff"],"elements":[)" + c.elements + "]}");
    const auto refused = draw(world_line(assets, c.id), 0.0f);
    ASSERT_FALSE(refused.result) << c.id;
    EXPECT_EQ(refused.result.error(), "no settings message could be shown") << c.id;
    EXPECT_EQ(refused.out, std::vector<std::string>{c.reply}) << c.id;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.png")) << c.id;
  }

  const auto finished = frame(world_line(assets, cases[0].id), "0");
  EXPECT_EQ(finished.status, 1);
  EXPECT_EQ(lines_of(finished.out),
            (std::vector<std::string>{cases[0].reply, R"({"error":"no settings message could be shown"})"}));
}

// A running battle over a world in the 3d style:
// the timer and the two scores are lit 3-D letters where the default layout
// puts them, and a frame at another song time poses them differently (the
// melody lights another letter). Both pictures are kept in the test's
// folder for a look.
TEST_F(HeadlessRun, TheBattleWordsAreLit3dLetters) {
  const std::string lines = world_monitor_line() + "\n" + battle_line() + "\n";
  std::vector<picture_decode::png::Rgba> pictures;
  for (const float seconds : {8.0f, 8.45f}) {
    const auto drawn = draw(lines, seconds);
    EXPECT_TRUE(drawn.result) << seconds << ": " << drawn.result.error();
    EXPECT_EQ(drawn.out, std::vector<std::string>{R"({"ready":true})"}) << seconds;
    auto picture = picture_of(dir_ / "out.png");
    ASSERT_TRUE(picture) << picture.error();
    std::filesystem::copy_file(dir_ / "out.png",
                               std::filesystem::path(::testing::TempDir()) / fmt::format("battle-words-{}.png", seconds),
                               std::filesystem::copy_options::overwrite_existing);
    pictures.push_back(std::move(*picture));
  }
  // Bright pixels of a box given in fractions of the picture, and those that
  // differ between the two pictures.
  auto count = [](const picture_decode::png::Rgba& a, const picture_decode::png::Rgba* b, float x, float y, float w,
                  float h) {
    std::size_t n = 0;
    for (auto row = static_cast<std::uint32_t>(y * a.height); row < (y + h) * a.height; ++row)
      for (auto column = static_cast<std::uint32_t>(x * a.width); column < (x + w) * a.width; ++column) {
        const std::size_t at = (std::size_t{row} * a.width + column) * 4;
        if (!b) {
          n += std::max({a.bytes[at], a.bytes[at + 1], a.bytes[at + 2]}) > 160;
          continue;
        }
        int difference = 0;
        for (int c = 0; c < 3; ++c) difference += std::abs(a.bytes[at + c] - b->bytes[at + c]);
        n += difference > 24;
      }
    return n;
  };
  struct Box {
    const char* name;
    float x, y, w, h;
  };
  const Box left{"left score", 0.2f, 0.04f, 0.3f, 0.09f}, right{"right score", 0.5f, 0.04f, 0.3f, 0.09f},
      timer{"timer", 0.44f, 0.145f, 0.12f, 0.07f};
  for (const auto& picture : pictures)
    for (const Box& box : {left, right, timer})
      EXPECT_GT(count(picture, nullptr, box.x, box.y, box.w, box.h), scaled_count(300, picture)) << box.name;
  for (const Box& box : {left, right})
    EXPECT_GT(count(pictures[0], &pictures[1], box.x, box.y, box.w, box.h), scaled_count(100, pictures[0]))
        << box.name << " poses";
}

// The bench mode as the command line asks for it, run in this process: the
// program's own start in bench mode is the pipeline cache test's below.
TEST_F(HeadlessRun, ABenchPrintsItsSummaryAndColumnsAndWritesTheTable) {
  const auto out = dir_ / "bench.png";
  const auto mode = parse_command_line({"--headless-bench", out.string(), (dir_ / "lines.json").string(), "3"});
  ASSERT_TRUE(mode && std::holds_alternative<Headless>(*mode));
  const auto finished = testing::run_in_process(std::get<Headless>(*mode));
  EXPECT_TRUE(finished.result) << finished.result.error();
  const auto& lines = finished.out;
  ASSERT_GE(lines.size(), 4u) << ::testing::PrintToString(lines);
  EXPECT_TRUE(lines[0].starts_with("\rbench frames=3 size=1920x1080 mean_ms=")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("bench pass=cpu_ms n=3 p50=")) << lines[1];
  EXPECT_TRUE(lines[2].starts_with("bench pass=wait_ms n=3 p50=")) << lines[2];
  EXPECT_EQ(lines.back(), R"({"ready":true})");

  std::ifstream csv(dir_ / "bench.csv");
  std::vector<std::string> rows;
  for (std::string row; std::getline(csv, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_TRUE(rows[1].starts_with("0,"));
  EXPECT_TRUE(rows[3].starts_with("2,"));
  EXPECT_TRUE(std::filesystem::exists(out));
}

// The user's cache folder (XDG_CACHE_HOME) of the children started while one lives.
class CacheHome {
 public:
  explicit CacheHome(const std::filesystem::path& dir) {
    if (const char* before = std::getenv("XDG_CACHE_HOME")) before_ = before;
    ::setenv("XDG_CACHE_HOME", dir.c_str(), 1);
  }
  ~CacheHome() {
    if (before_) ::setenv("XDG_CACHE_HOME", before_->c_str(), 1);
    else ::unsetenv("XDG_CACHE_HOME");
  }
  CacheHome(const CacheHome&) = delete;
  CacheHome& operator=(const CacheHome&) = delete;

 private:
  std::optional<std::string> before_;
};

// The stage's pipeline cache across starts: the first start leaves the file
// in the user's cache folder, the next one loads it, and one that finds a
// broken file starts without it (the file's own checks are the GPU layer's).
TEST_F(HeadlessRun, EachStartLoadsThePipelineCacheTheStartBeforeLeft) {
  const CacheHome cache(dir_ / "cache");
  const std::filesystem::path file = stage_pipelines_file();
  ASSERT_EQ(file, dir_ / "cache" / "scenewright" / "pipelines");
  const auto start_line = [&] {
    const auto finished =
        run_with({"--headless-bench", (dir_ / "bench.png").string(), (dir_ / "lines.json").string(), "1"}, "");
    EXPECT_EQ(finished.status, 0) << finished.out;
    for (const std::string& line : lines_of(finished.out))
      if (line.starts_with("bench start_ms=")) return line;
    ADD_FAILURE() << "no start line in\n" << finished.out;
    return std::string();
  };
  EXPECT_TRUE(start_line().ends_with(" pipeline_cache=missing"));
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_TRUE(start_line().ends_with(" pipeline_cache=loaded"));
  std::ofstream(file, std::ios::trunc) << "not a cache";
  EXPECT_TRUE(start_line().ends_with(" pipeline_cache=broken"));
}

// A world whose background grid swaps with the stage in seeded segments and
// whose runway plans its effect channels, prism and eyes among them.
std::string swapping_grid_scene(const std::string& swap_bars) {
  return R"({"name":"grid","palette":["#000000","#ffffff"],"elements":[)"
         R"({"type":"bg_grid","mode":"swap","swap_bars":)" + swap_bars + R"(,"swap_share":0.5},)"
         R"({"type":"runway","director":{"enabled":true,"list":["moments","grid","prism","eyes","camera"]}}]})";
}

TEST_F(HeadlessRun, ABackgroundGridsSwapBarsAreCheckedAndALateFrameIsDrawn) {
  testing::AssetFolder assets;
  assets.world("reversed", swapping_grid_scene("[3, 2]"));
  assets.world("sound", swapping_grid_scene("[8, 32]"));

  // Over a black stage the refused world draws nothing.
  expect_refused(world_line(assets, "reversed"),
                 R"({"error":"world reversed scene.json: elements[0]: bg_grid swap_bars must be )"
                 R"([min, max] with 0 < min <= max"})");
  const auto black = picture_of(dir_ / "out.png");
  ASSERT_TRUE(black) << black.error();
  for (std::size_t i = 0; i < black->bytes.size(); i += 4)
    ASSERT_EQ(black->bytes[i] | black->bytes[i + 1] | black->bytes[i + 2], 0) << "pixel " << i / 4;

  // At the start and about three hours into a show.
  expect_drawn(world_line(assets, "sound"), {0.0f, 10800.0f});
}

// A 1080 x 1920 BC1 clip file at 1 fps, frame i one solid RGB565 colour.
std::string portrait_clip(const std::vector<std::uint16_t>& colours, std::uint32_t version = 1) {
  constexpr std::uint32_t kWidth = 1080, kHeight = 1920;
  const auto le = [](std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  std::string file = "SHOWCLIP";
  le(file, version, 4);
  le(file, kWidth, 4);
  le(file, kHeight, 4);
  const float fps = 1.0f;
  file.append(reinterpret_cast<const char*>(&fps), 4);
  le(file, colours.size(), 4);
  le(file, 1, 4);  // BC1
  le(file, 0, 8);  // the table's offset, set below
  std::string table;
  for (const std::uint16_t colour : colours) {
    std::string block;
    le(block, colour, 2);
    le(block, colour, 2);
    le(block, 0, 4);
    std::string blocks;
    for (std::uint32_t i = 0; i < kWidth / 4 * (kHeight / 4); ++i) blocks += block;
    std::string packed;
    snappy::Compress(blocks.data(), blocks.size(), &packed);
    le(table, file.size(), 8);
    le(table, packed.size(), 4);
    file += packed;
  }
  const std::uint64_t table_offset = file.size();
  for (int i = 0; i < 8; ++i) file[32 + i] = static_cast<char>(table_offset >> (8 * i));
  return file + table;
}

// A world whose scene is one clip layer: frame 0 red, frame 1 green. The
// stage shows the frame of the song time; an unfinished clip file refuses
// the world with the clip reader's message.
TEST_F(HeadlessRun, AClipLayerShowsTheFrameOfTheSongTime) {
  testing::AssetFolder assets;
  const std::string scene = R"({"name":"clip","palette":["#000000","#ffffff"],)"
                            R"("elements":[{"type":"clip","src":"show.showclip","loop":true}]})";
  assets.world("clip", scene);
  assets.write("worlds/clip/show.showclip", portrait_clip({0xF800, 0x07E0}));
  struct Case {
    float seconds;
    int channel;  // the one lit: 0 red, 1 green
  };
  for (const Case& c : {Case{0.5f, 0}, Case{1.5f, 1}}) {
    const auto drawn = draw(world_line(assets, "clip"), c.seconds);
    EXPECT_TRUE(drawn.result) << c.seconds << ": " << drawn.result.error();
    EXPECT_EQ(drawn.out, std::vector<std::string>{R"({"ready":true})"}) << c.seconds;
    const auto picture = picture_of(dir_ / "out.png");
    ASSERT_TRUE(picture) << picture.error();
    ASSERT_EQ(picture->width, kSmall.width);
    ASSERT_EQ(picture->height, kSmall.height);
    const std::size_t centre = (std::size_t{kSmall.height / 2} * kSmall.width + kSmall.width / 2) * 4;
    for (int channel = 0; channel < 3; ++channel) {
      if (channel == c.channel) {
        EXPECT_GT(picture->bytes[centre + channel], 200) << c.seconds << " channel " << channel;
      } else {
        EXPECT_LT(picture->bytes[centre + channel], 40) << c.seconds << " channel " << channel;
      }
    }
  }

  assets.world("unfinished", scene);
  const auto unfinished = assets.write("worlds/unfinished/show.showclip", portrait_clip({0xF800}, 0));
  // Refused by the prewarm and by the scene switch; the stage stays black.
  const auto refused = draw(headless_settings_line() + "\n" + world_line(assets, "unfinished"), 0.0f);
  EXPECT_TRUE(refused.result) << refused.result.error();
  EXPECT_EQ(refused.out,
            (std::vector<std::string>{
                R"({"error":"world unfinished prewarm: clip: )" + unfinished.string() + R"(: not a finished clip file"})",
                R"({"error":"world unfinished: )" + unfinished.string() + R"(: not a finished clip file"})",
                R"({"ready":true})"}));
}

// The phone-size loop behind the stage with a shield over it, as the studio
// asks for a frame: each song time shows both videos from their first frame
// (a video's time begins with the first frame shown), in their colours. The
// loop and shield's run at full HD.
TEST_F(HeadlessRun, ALoopAndAShieldPlayBehindAndOverTheStage) {
  for (const float seconds : {0.5f, 8.0f}) {
    const auto drawn = draw(shielded_loop_line() + "\n", seconds, kFullHd);
    EXPECT_TRUE(drawn.result) << seconds << ": " << drawn.result.error();
    EXPECT_EQ(drawn.out, std::vector<std::string>{R"({"ready":true})"}) << seconds;
    const auto picture = picture_of(dir_ / "out.png");
    ASSERT_TRUE(picture) << picture.error();
    expect_loop_and_shield(*picture, 0xC05030, 0xC030C0, std::to_string(seconds));
  }
}

// A world whose world director runs a prism field, a fractal tunnel and a
// backdrop set over its own world palette and breaks.
std::string directed_scene(const std::string& change_bars) {
  return R"({"name":"directed","palette":["#000000","#ffffff","#ff0000","#00ff00","#0000ff","#ffff00","#00ffff"],)"
         R"("elements":[{"type":"world_director","change_bars":)" + change_bars +
         R"(,"sets":[{"name":"sparks","members":["vfx:sparkles"]}],"world_palette":{"sets":[["#ff2bd6","#00e5ff"]]},)"
         R"("break":{"enabled":true}},{"type":"prism_field"},{"type":"fractal_tunnel"},)"
         R"({"type":"vfx","name":"sparkles","kind":"plasma"}]})";
}

TEST_F(HeadlessRun, AWorldDirectorsBarsAreCheckedAndFramesLateInAShowAreDrawn) {
  testing::AssetFolder assets;
  assets.world("zero", directed_scene("[0, 8]"));
  assets.world("sound", directed_scene("[4, 8]"));

  expect_refused(world_line(assets, "zero"),
                 R"({"error":"world zero scene.json: elements[0]: world_director.change_bars: )"
                 R"(need 0 < min <= max, got [0, 8]"})");

  // At the start, three hours in and at the largest time the command line
  // takes.
  expect_drawn(world_line(assets, "sound"), {0.0f, 10800.0f, kLargestSeconds});
}

// A streamer's world package whose director cuts between three worlds at
// every four bars, each world lit in a colour of its own (the sky's slots
// black): the stage draws the world the director picks at the frame's time,
// in every quarter of the picture, and none of the others.
TEST_F(HeadlessRun, TheWorldTheDirectorPicksIsTheOnlyWorldDrawn) {
  const std::string text =
      R"({"name":"picked","seed":5,"palette":["#000000","#000000","#000000","#ff2000","#20ff00","#2040ff"],)"
      R"("camera":{"mode":"static","distance":8,"height":1,"shake":0},"elements":[)"
      R"({"type":"world_director","seed":1,"change_bars":[4,4],"face":false,"travel":false,"transition_bars":0,)"
      R"("cooldown":0,"variation":0,"transform":0},)"
      R"({"type":"fractal_tunnel","colors":[3,3,3]},{"type":"prism_field","colors":[4,4,4]},)"
      R"({"type":"march_world","colors":[5,5,5,5],"colors_b":[5,5,5,5],"size":3}]})";
  testing::AssetFolder assets;
  assets.world("picked", text);
  const auto scene = core::scene::read_scene(text);
  ASSERT_TRUE(scene) << scene.error().message;
  namespace wd = core::world_director;
  const auto& director = std::get<wd::WorldDirector>(scene->elements[0]);
  const wd::Roster roster = wd::Roster::of(*scene, director);
  const std::uint64_t seed = core::keyed_hash(scene->seed, director.seed);

  // The program's clock runs at 100 beats a minute: beats 40 and 56, in two segments.
  std::vector<std::uint64_t> picks;
  for (const float seconds : {24.0f, 33.6f}) {
    const wd::WorldPick pick = wd::now(director, seed, roster, wd::Override{}, seconds * 100.0f / 60.0f);
    ASSERT_EQ(pick.kind, wd::SegmentKind::World) << seconds;
    picks.push_back(pick.index);
    const auto drawn = draw(world_line(assets, "picked"), seconds);
    EXPECT_TRUE(drawn.result) << seconds << ": " << drawn.result.error();
    EXPECT_EQ(drawn.out, std::vector<std::string>{R"({"ready":true})"}) << seconds;
    const auto picture = picture_of(dir_ / "out.png");
    ASSERT_TRUE(picture) << seconds << ": " << picture.error();
    ASSERT_EQ(picture->width, kSmall.width);
    ASSERT_EQ(picture->height, kSmall.height);
    // Per quarter of the picture, the pixels each world's colour leads.
    const std::size_t width = picture->width, height = picture->height;
    std::array<std::array<std::size_t, 3>, 4> led{};
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* p = &picture->bytes[(y * width + x) * 4];
        for (std::size_t c = 0; c < 3; ++c) {
          const int v = p[c], a = p[(c + 1) % 3], b = p[(c + 2) % 3];
          if (v > 40 && v > 2 * std::max(a, b)) ++led[(y >= height / 2) * 2 + (x >= width / 2)][c];
        }
      }
    }
    // A hundredth of a quarter.
    const std::size_t share = width / 2 * (height / 2) / 100;
    for (std::size_t quarter = 0; quarter < 4; ++quarter) {
      for (std::size_t world = 0; world < 3; ++world) {
        if (world == pick.index)
          EXPECT_GT(led[quarter][world], share) << seconds << ": the pick in quarter " << quarter;
        else
          EXPECT_EQ(led[quarter][world], 0u) << seconds << ": world " << world << " in quarter " << quarter;
      }
    }
  }
  EXPECT_NE(picks[0], picks[1]) << "the second time is in another segment, of another world";
}

// A world whose runway plans every effect channel, prism and eyes among
// them, with its palettes rotating.
std::string channel_plan_scene(const std::string& list) {
  return R"({"name":"channels","palette":["#000000","#ffffff","#ff2bd6"],"elements":[)"
         R"({"type":"runway","palettes":{"enabled":true,"fade_beats":2},"director":{"enabled":true,"list":)" + list +
         R"(,"keys":{"eyes":{"cooldown_bars":[8,8]},"camera":{"weight":3}},"palettes":{"enabled":true}}}]})";
}

TEST_F(HeadlessRun, ARunwaysChannelPlanIsReadAndFramesLateInAShowAreDrawn) {
  testing::AssetFolder assets;
  assets.world("typo", channel_plan_scene(R"(["moments","sparkles"])"));
  assets.world("planned", channel_plan_scene(
                              R"(["moments","grid","glitch","skin","lasers","glasses","bursts","aura","orbit",)"
                              R"("particles","inner_rays","inner_burst","gear","model_off","space_glitch",)"
                              R"("hover_fx","camera","prism","eyes"])"));

  expect_refused(world_line(assets, "typo"),
                 R"({"error":"world typo scene.json: unknown variant `sparkles`, expected one of `moments`, `grid`, )"
                 R"(`glitch`, `skin`, `lasers`, `glasses`, `bursts`, `aura`, `orbit`, `particles`, `inner_rays`, )"
                 R"(`inner_burst`, `gear`, `model_off`, `space_glitch`, `hover_fx`, `camera`, `prism`, `eyes`"})");

  // At the start, three hours in and at the largest time the command line
  // takes (an infinite beat).
  expect_drawn(world_line(assets, "planned"), {0.0f, 10800.0f, kLargestSeconds});
}

// A world whose light follows the low-mid band and whose runway runs every
// effect channel, the face moments' schedule among them.
std::string face_moments_scene(const std::string& band) {
  return R"({"name":"moments","palette":["#000000","#ffffff","#ff2bd6"],"elements":[)"
         R"({"type":"light","kind":"point","position":[0,2,3],"audio":{"band":")" + band + R"("}},)"
         R"({"type":"runway","director":{"enabled":true}}]})";
}

TEST_F(HeadlessRun, ALightFollowingTheLowMidsAndARunwaysChannelsAreDrawnLateInAShow) {
  testing::AssetFolder assets;
  assets.world("misnamed", face_moments_scene("low_mid"));
  assets.world("lit", face_moments_scene("lowmid"));

  expect_refused(world_line(assets, "misnamed"),
                 R"({"error":"world misnamed scene.json: unknown variant `low_mid`, expected one of `sub`, `bass`, )"
                 R"(`lowmid`, `mid`, `high`"})");

  // At the start, three hours in and at the largest time the command line
  // takes (an infinite beat).
  expect_drawn(world_line(assets, "lit"), {0.0f, 10800.0f, kLargestSeconds});
}

// A runway whose pieces name model files of the package is expanded when
// the world is set, so the stage loads the pieces' models in piece order; a
// first runway without pieces adds none, and its world draws.
TEST_F(HeadlessRun, ARunwaysPiecesLoadAsModelsAndARunwayWithoutPiecesDraws) {
  testing::AssetFolder assets;
  assets.world("kit", R"({"name":"kit","palette":["#000000","#ffffff"],"elements":[{"type":"field","mesh":"cube",)"
                      R"("layout":"ring","count":4,"radius":2,"size":0.5,"color":1},{"type":"runway","pieces":[)"
                      R"({"src":"a.glb","transform":{"position":[0,0,-2]}},{"src":"b.glb","deconstruct":true}]}]})");
  // Model files that cannot be read: the first piece's is the one asked for.
  assets.write("worlds/kit/a.glb", "");
  assets.write("worlds/kit/b.glb", "");
  assets.world("bare", R"({"name":"bare","seed":3,"palette":["#000000","#ff8000","#30c0ff"],"elements":[)"
                       R"({"type":"field","mesh":"cube","layout":"ring","count":10,"radius":2,"size":0.5,"color":1},)"
                       R"({"type":"runway"},{"type":"runway","pieces":[{"src":"missing.glb"}]}]})");

  // Both the prewarm and the scene set stop at A's file, before B's.
  const std::string a = (assets.root() / "worlds/kit/a.glb").string();
  const auto refused = draw(headless_settings_line() + "\n" + world_line(assets, "kit"), 0.0f);
  EXPECT_TRUE(refused.result) << refused.result.error();
  EXPECT_EQ(refused.out,
            (std::vector<std::string>{
                R"({"error":"world kit prewarm: kit: )" + a + R"(: empty file"})",
                R"({"error":"world kit: )" + a + R"(: empty file"})", R"({"ready":true})"}));

  expect_drawn(world_line(assets, "bare"), {0.0f, 7.5f});
}

// A world whose classic scene places a GLB of about 100,000 triangles with a
// 2048 x 2048 and an odd-width texture on the left and a glTF text file with
// its buffer and picture beside it on the right; another world's model names
// a buffer outside its folder.
TEST_F(HeadlessRun, RealSizeModelsAreDrawnAndAModelLeavingItsFolderIsRefused) {
  AssetFolder assets;
  test_support::gltf::Document big;
  big.image(testing::solid_png(2048, 2048, {255, 40, 40}));
  big.image(testing::solid_png(1021, 33, {40, 255, 40}));
  const std::string big_members = testing::square(big, 224, 2);
  test_support::gltf::write(assets.root() / "worlds/models/big.glb", big.glb(big_members));
  test_support::gltf::Document small;
  const std::string small_members = testing::square(small, 4, 1) + R"(, "images": [{"uri": "small.png"}])";
  const std::string bin = "small.bin";
  test_support::gltf::write(assets.root() / "worlds/models/side/small.bin", small.buffer());
  test_support::gltf::write(assets.root() / "worlds/models/side/small.png", testing::solid_png(64, 64, {40, 40, 255}));
  assets.write("worlds/models/side/small.gltf", small.json(small_members, &bin));
  assets.world("models", R"({"name":"models","palette":["#000000","#ffffff"],)"
                         R"("camera":{"mode":"static","distance":6,"height":0},"elements":[)"
                         R"({"type":"model","src":"big.glb","transform":{"position":[-1.5,0,0]}},)"
                         R"({"type":"model","src":"side/small.gltf","transform":{"position":[1.5,0,0]}}]})");

  // The models' run at full HD: drawn smaller, the GLB's strips of its two
  // textures, a pixel or two wide here, blend into one colour.
  expect_drawn(world_line(assets, "models"), {0.0f}, kFullHd);
  const auto picture = picture_of(dir_ / "out.png");
  ASSERT_TRUE(picture) << picture.error();
  // Pixels of each colour on each half of the picture.
  const std::size_t width = picture->width, height = picture->height;
  std::array<std::array<std::size_t, 3>, 2> seen{};
  for (std::size_t y = 0; y < height; ++y)
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* p = &picture->bytes[(y * width + x) * 4];
      for (std::size_t c = 0; c < 3; ++c)
        if (p[c] > 120 && p[c] > 2 * p[(c + 1) % 3] && p[c] > 2 * p[(c + 2) % 3]) ++seen[x < width / 2 ? 0 : 1][c];
    }
  const std::size_t part = scaled_count(5000, *picture);
  EXPECT_GT(seen[0][0], part) << "the GLB's red half";
  EXPECT_GT(seen[0][1], part) << "the GLB's green half";
  EXPECT_GT(seen[1][2], part) << "the glTF's blue square";
  EXPECT_EQ(seen[0][2] + seen[1][0] + seen[1][1], 0u) << "each model on its own side";

  test_support::gltf::Document escaping;
  const std::string outside = "../outside.bin";
  const std::string escaping_members = testing::square(escaping, 1, 1);
  test_support::gltf::write(assets.root() / "worlds/outside.bin", escaping.buffer());
  assets.write("worlds/escape/m.gltf", escaping.json(escaping_members, &outside));
  assets.world("escape", R"({"name":"escape","palette":["#000000","#ffffff"],"elements":[)"
                         R"({"type":"model","src":"m.gltf"}]})");
  const auto refused = draw(headless_settings_line() + "\n" + world_line(assets, "escape"), 0.0f);
  EXPECT_TRUE(refused.result) << refused.result.error();
  const auto& lines = refused.out;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), R"({"ready":true})");
  const std::string error = R"({"error":"world escape: )" + (assets.root() / "worlds/escape/m.gltf").string() + ": ";
  EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& line) {
    return line.starts_with(error) && line.find("refused a file outside the model's folder") != std::string::npos;
  })) << ::testing::PrintToString(lines);
}

// A world whose classic scene places a skinned GLB of 29,929 vertices and
// 64 joints with a 300-frame character clip retargeted onto it; another
// world's clip was made on a character of another bone count.
TEST_F(HeadlessRun, AModelWithACharacterClipIsDrawnAndAClipOfAnotherSkeletonIsRefused) {
  AssetFolder assets;
  const auto bones = testing::figure_bones(47);
  test_support::gltf::Document doc;
  const std::string members = testing::skinned_figure(doc, 172, bones);
  test_support::gltf::write(assets.root() / "worlds/dance/hero.glb", doc.glb(members));
  const auto write_bytes = [&](const std::string& relative, const character::testing::Bytes& bytes) {
    assets.write(relative, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  write_bytes("worlds/dance/hero.gkch", testing::figure_character(bones));
  write_bytes("worlds/dance/dance.gkan", testing::figure_clip(bones.size(), 300).bytes());
  write_bytes("worlds/dance/small.gkan", testing::figure_clip(12, 300).bytes());
  const auto scene = [](const std::string& name, const std::string& clip) {
    return R"({"name":")" + name + R"(","palette":["#000000","#ffffff"],)"
           R"("camera":{"mode":"static","distance":6,"height":0},"elements":[)"
           R"({"type":"model","src":"hero.glb","motion":")" + clip + R"(","motion_skel":"hero.gkch"}]})";
  };
  assets.world("dance", scene("dance", "dance.gkan"));

  expect_drawn(world_line(assets, "dance"), {0.0f, 4.5f});
  const auto picture = picture_of(dir_ / "out.png");
  ASSERT_TRUE(picture) << picture.error();
  std::size_t lit = 0;
  for (std::size_t i = 0; i < picture->bytes.size(); i += 4) lit += picture->bytes[i] > 100 ? 1 : 0;
  // The stage is black but for the model: a square of side 2 in the unit sphere, 6 units away.
  EXPECT_GT(lit, scaled_count(20000, *picture)) << "the glowing square";

  std::filesystem::create_directories(assets.root() / "worlds/small");
  std::filesystem::copy_file(assets.root() / "worlds/dance/hero.glb", assets.root() / "worlds/small/hero.glb");
  write_bytes("worlds/small/hero.gkch", testing::figure_character(bones));
  write_bytes("worlds/small/small.gkan", testing::figure_clip(12, 300).bytes());
  assets.world("small", scene("small", "small.gkan"));
  const auto refused = draw(headless_settings_line() + "\n" + world_line(assets, "small"), 0.0f);
  EXPECT_TRUE(refused.result) << refused.result.error();
  const auto& lines = refused.out;
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), R"({"ready":true})");
  const std::string error = R"({"error":"world small: )" + (assets.root() / "worlds/small/small.gkan").string() +
                            R"(: clip has 12 bones, skeleton 65"})";
  EXPECT_NE(std::ranges::find(lines, error), lines.end()) << ::testing::PrintToString(lines);
}

// Built-in cubes seen through `camera`.
std::string cubes_scene(const std::string& camera) {
  return R"({"name":"cubes","seed":3,"palette":["#000000","#ff8000","#30c0ff"],"camera":)" + camera +
         R"(,"elements":[{"type":"field","mesh":"cube","layout":"ring","count":10,"radius":2,"size":0.5,"color":1},)"
         R"({"type":"field","mesh":"cube","layout":"grid","count":16,"radius":3,"size":0.3,"color":2}]})";
}

TEST_F(HeadlessRun, ACutCameraMovesTheSameOnEveryRunAndADeepTwistIsRefused) {
  testing::AssetFolder assets;
  assets.world("crane", cubes_scene(R"({"mode":"crane","move_beats":8})"));
  assets.world("still", cubes_scene(R"({"mode":"static"})"));
  assets.world("deep", R"({"name":"deep","palette":["#000000","#ff8000","#30c0ff","#ffffff","#808080"],)"
                       R"("elements":[{"type":"field","mesh":"cube","layout":"ring","count":4,"radius":2,)"
                       R"("size":0.5,"color":1},{"type":"march_world",)"
                       R"("drives":[{"to":"twist","every":1,"moves":"5R"}]}]})");

  // Beat 22.8, most of the way through the third cut.
  auto picture_at = [&](const std::string& world) {
    const auto drawn = draw(world_line(assets, world), 13.7f);
    EXPECT_TRUE(drawn.result) << world << ": " << drawn.result.error();
    EXPECT_EQ(drawn.out, std::vector<std::string>{R"({"ready":true})"}) << world;
    auto picture = picture_of(dir_ / "out.png");
    if (!picture) {
      ADD_FAILURE() << world << ": " << picture.error();
      return std::vector<std::uint8_t>{};
    }
    EXPECT_EQ(picture->width, kSmall.width);
    EXPECT_EQ(picture->height, kSmall.height);
    return picture->bytes;
  };
  const auto crane = picture_at("crane");
  EXPECT_TRUE(crane == picture_at("crane"));
  EXPECT_FALSE(crane == picture_at("still"));

  expect_refused(world_line(assets, "deep"),
                 R"({"error":"world deep scene.json: elements[1]: march_world: drive to twist: )"
                 R"(move 5R: depth 5 is outside 1..4"})");
}

// A world of the three world kinds and, after them, `extra` elements.
std::string worlds_scene(const std::string& prism, const std::string& extra = "") {
  return R"({"name":"worlds","palette":["#000000","#ff2bd6","#00e5ff","#ffd000","#30c0ff","#ff8000","#ffffff"],)"
         R"("elements":[{"type":"prism_field",)" + prism + R"(},{"type":"fractal_tunnel","held":{"quiet":0.5}},)"
         R"({"type":"march_world","drives":[{"to":"twist","every":2,"moves":"R U'"}]})" + extra + "]}";
}

TEST_F(HeadlessRun, WorldAndVfxChecksRefuseTheirPackagesAndSoundWorldsAreDrawnLateInAShow) {
  testing::AssetFolder assets;
  assets.world("slow", worlds_scene(R"("glitch":{"amount":0.5,"rate":0.2})"));
  assets.world("atlas", worlds_scene(R"("glitch":{"amount":0.5})", R"(,{"type":"vfx","name":"smoke","cols":4})"));
  assets.world("sound", worlds_scene(R"("look":3,"glitch":{"amount":0.5,"rate":0.25},"quality":0.5)"));

  expect_refused(world_line(assets, "slow"),
                 R"({"error":"world slow scene.json: elements[0]: prism_field: glitch offset 0..4, split 0..1, )"
                 R"(blocks 0..1, rate 0.25..1, quiet span > 0, quiet_size 0..1"})");
  expect_refused(world_line(assets, "atlas"),
                 R"({"error":"world atlas scene.json: elements[3]: vfx: a flipbook needs src )"
                 R"json((atlas PNG or a folder of PNG frames)"})json");
  // At the start and about three hours into a show.
  expect_drawn(world_line(assets, "sound"), {0.0f, 10800.0f});
}

// A run whose standard error goes to `err`, as the renderer's log lines do.
Finished run_logged(const std::vector<std::string>& args, const std::filesystem::path& err) {
  std::vector<std::string> shell{"-c", R"(err=$1; shift; exec "$@" 2>"$err")", "sh", err.string(),
                                 test_support::from_program(SCENEWRIGHT)};
  shell.insert(shell.end(), args.begin(), args.end());
  auto child = base::spawn("/bin/sh", shell, {base::Stdio::Null, base::Stdio::Pipe, base::Stdio::Null});
  EXPECT_TRUE(child);
  return finish(*child);
}

std::string subjects_scene(const std::string& subjects) {
  return R"({"name":"swap","palette":["#000000","#ffffff"],"post":{"pipeline":"cinematic"},)"
         R"("elements":[{"type":"model","src":"face.glb"}],"subjects":)" + subjects + "}";
}

// A cinematic world on a face GLB of about 100,000 triangles whose scene
// lists two subjects, one with a ".points.bin" of 50,000 points beside its
// model and one sampled from its model: setting the scene warms the point
// cache on a thread, both directions of each pair, and the run ends with its
// ready reply once the thread is joined. Another world's subject names a JSON
// file that holds no point list.
TEST_F(HeadlessRun, SettingASceneWithSubjectsBuildsTheirMorphsOnAJoinedThread) {
  AssetFolder assets;
  for (const char* world : {"swap", "broken"}) {
    const std::filesystem::path folder = assets.root() / "worlds" / world;
    test_support::gltf::Document face;
    face.image(testing::solid_png(4, 4, {200, 200, 200}));
    const std::string face_members = testing::square(face, 224, 1);
    test_support::gltf::write(folder / "face.glb", face.glb(face_members));
    test_support::gltf::Document alt;
    alt.image(testing::solid_png(4, 4, {200, 40, 40}));
    const std::string alt_members = testing::square(alt, 8, 1);
    test_support::gltf::write(folder / "alt.glb", alt.glb(alt_members));
    test_support::gltf::write(folder / "cat.glb", alt.glb(alt_members));
  }
  std::vector<float> records;
  for (int i = 0; i < 50'000; ++i) {
    const float t = static_cast<float>(i) * 0.001f;
    records.insert(records.end(), {std::sin(t), std::cos(t), 0.1f * t, 0, 0, 0});
  }
  test_support::gltf::write(assets.root() / "worlds/swap/alt.glb.points.bin",
                            std::string_view(reinterpret_cast<const char*>(records.data()), records.size() * 4));
  assets.write("worlds/broken/none.json", R"({"name":"no points here"})");
  assets.world("swap", subjects_scene(R"([{"id":"alt","src":"alt.glb"},{"id":"cat","src":"cat.glb"}])"));
  assets.world("broken", subjects_scene(R"([{"id":"cat","src":"cat.glb","points":"none.json"}])"));

  test_support::capture_log();
  const auto sound = draw(world_line(assets, "swap"), 0.0f);
  EXPECT_TRUE(sound.result) << sound.result.error();
  EXPECT_EQ(sound.out, std::vector<std::string>{R"({"ready":true})"});
  const std::string log = test_support::captured_log();
  EXPECT_EQ(log.find("swap points:"), std::string::npos) << log;

  // scenewright's log lines go to its standard error.
  const auto err = dir_ / "err.txt";
  const auto log_of = [&] {
    std::ifstream in(err);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  std::ofstream(dir_ / "lines.json") << world_line(assets, "broken");
  const auto broken = run_logged({"--headless-frame", (dir_ / "out.png").string(), (dir_ / "lines.json").string(), "0"}, err);
  EXPECT_EQ(lines_of(broken.out), std::vector<std::string>{R"({"ready":true})"});
  const std::string none = (assets.root() / "worlds/broken/none.json").string();
  EXPECT_NE(log_of().find("swap points: " + none + ": points: expected an array"), std::string::npos) << log_of();
}

// A cinematic world of a fractal tunnel and a real-size face model (about
// 100,000 triangles) with an eyes swarm: setting it builds the pipeline set
// with the eight base meshes, and every frame answers only ready.
TEST_F(HeadlessRun, AFractalTunnelAndAFaceWithAnEyesSwarmAreSetWithoutAnError) {
  testing::AssetFolder assets;
  test_support::gltf::Document face;
  face.image(testing::solid_png(256, 256, {200, 170, 150}));
  const std::string members = testing::square(face, 224, 1);
  test_support::gltf::write(assets.root() / "worlds/tunnel/face.glb", face.glb(members));
  const std::string fit = R"("iris_radius":0.012,"inner":[0,0],"outer":[0,0],"lids":[0,0],"color":[0.3,0.4,0.5])";
  assets.world("tunnel", R"({"name":"tunnel","palette":["#000000","#ff2bd6","#00e5ff","#ffd000","#30c0ff","#ff8000",)"
                         R"("#ffffff"],"elements":[)"
                         R"({"type":"fractal_tunnel"},{"type":"model","src":"face.glb","face":{"eyes":{)"
                         R"("left":{"iris":[-0.3,0.1,0.05],)" + fit + R"(},"right":{"iris":[0.3,0.1,0.05],)" + fit +
                         R"(}},"swarm":{"enabled":true,"tris":4000}}}]})");
  expect_drawn(world_line(assets, "tunnel"), {0.0f, 30.0f});
}

// A cinematic world of every kind the element builder makes: a black floor
// with grid lines (its cells stay dark under the lights), two worlds, a
// tunnel, an attractor emitter, a particle cloud and three lights.
// `geometry` and `particles` leave those elements out.
std::string document_world(bool geometry, bool particles) {
  std::string elements = R"({"type":"floor","color":0,"grid":0.5},)"
                         R"({"type":"light","kind":"sun","position":[3,10,4],"shadow":true,"intensity":2},)"
                         R"({"type":"light","kind":"point","position":[-3,2,-4],"color":3},)"
                         R"({"type":"light","kind":"spot","position":[0,6,2],"target":[0,0,-6],"color":2})";
  if (geometry)
    elements += R"(,{"type":"world","kind":"terrain","seed":3,"transform":{"position":[-6,0,-22]}},)"
                R"({"type":"world","kind":"crystals","seed":5,"transform":{"position":[6,0,-18]}},)"
                R"({"type":"tunnel","sides":6,"radius":3,"spacing":1,"speed":1})";
  if (particles)
    elements += R"(,{"type":"emitter","count":3000,"mode":"attractor","position":[0,2,-4],"color":2},)"
                R"({"type":"particles","count":1500,"spread":4,"speed":1,"size":0.1,"color":4})";
  return R"({"name":"document","seed":7,"palette":["#000000","#ffffff","#ff8000","#4080ff","#40ff80"],)"
         R"("camera":{"mode":"static"},"elements":[)" + elements + "]}";
}

// The floor's grid lines stay thin against its cells at this size.
constexpr FrameSize kDocumentWorldSize{640, 360};

TEST_F(HeadlessRun, ACinematicWorldDrawsItsFloorGeometryAndParticleLight) {
  AssetFolder assets;
  assets.world("whole", document_world(true, true));
  assets.world("bare", document_world(false, true));
  assets.world("dark", document_world(true, false));
  std::map<std::string, picture_decode::png::Rgba> pictures;
  for (const char* id : {"whole", "bare", "dark"}) {
    expect_drawn(world_line(assets, id), {2.0f}, kDocumentWorldSize);
    auto picture = picture_of(dir_ / "out.png");
    ASSERT_TRUE(picture) << picture.error();
    pictures.emplace(id, std::move(*picture));
  }
  // Pixels of rows [from, to) (fractions of the height) brighter than
  // `level`, or differing from `other` by more than 24 levels in all.
  auto count = [](const picture_decode::png::Rgba& a, const picture_decode::png::Rgba* other, float from, float to,
                  int level = 0) {
    std::size_t n = 0;
    for (auto row = static_cast<std::uint32_t>(from * a.height); row < to * a.height; ++row)
      for (std::uint32_t column = 0; column < a.width; ++column) {
        const std::size_t at = (std::size_t{row} * a.width + column) * 4;
        int value = 0;
        for (int c = 0; c < 3; ++c) value += other ? std::abs(a.bytes[at + c] - other->bytes[at + c]) : a.bytes[at + c];
        n += other ? value > 24 : value > level * 3;
      }
    return n;
  };
  const auto& whole = pictures.at("whole");
  // The floor's grid: thin lit lines between dark cells in the bottom rows.
  const std::size_t floor_rows = std::size_t{whole.width} * whole.height / 5;
  const std::size_t lines = count(whole, nullptr, 0.8f, 1.0f, 60);
  EXPECT_GT(lines, floor_rows / 1000);
  EXPECT_LT(lines, floor_rows / 20);
  // The worlds and the tunnel, and the particles' light, each change a good
  // part of the picture.
  const std::size_t all = std::size_t{whole.width} * whole.height;
  EXPECT_GT(count(whole, &pictures.at("bare"), 0.0f, 1.0f), all / 100) << "worlds and tunnel";
  EXPECT_GT(count(whole, &pictures.at("dark"), 0.0f, 1.0f), all / 100) << "particle light";
}

// A face world as a streamer sets it: a head with a wire cage, lasers,
// bursts, a gear set whose visor carries laser emitters and an element pack
// of glTF pieces (floating and a chain), and flyers from the same pack.
TEST_F(HeadlessRun, AFaceWorldWithCageGearElementsAndFlyersIsSet) {
  AssetFolder assets;
  test_support::gltf::Document head;
  head.image(testing::solid_png(64, 64, {200, 180, 160}));
  const std::string head_members = testing::square(head, 16, 1);
  test_support::gltf::write(assets.root() / "worlds/face/head.glb", head.glb(head_members));
  std::string cage;
  for (int i = 0; i < 24; ++i)
    cage += fmt::format("v {} {} {}\n", std::cos(i * 0.2618), std::sin(i * 0.2618), 0.2 * (i % 2));
  for (int i = 0; i < 24; ++i) cage += fmt::format("f {} {} {}\n", i + 1, (i + 1) % 24 + 1, (i + 2) % 24 + 1);
  assets.write("worlds/face/cage.obj", cage);
  test_support::gltf::write(
      assets.root() / "worlds/face/gear/visor.glb",
      testing::piece_glb({{"lens_l", R"({"laser_emitter": true})"}, {"lens_r", R"({"laser_emitter": true})"}}));
  assets.write("worlds/face/gear/gear.json", R"([{"name": "visor", "file": "visor.glb", "covers": "eyes"}])");
  test_support::gltf::write(assets.root() / "worlds/face/fx/orb.glb",
                            testing::piece_glb({{"orb0", "{}"}, {"orb1", "{}"}}));
  test_support::gltf::write(assets.root() / "worlds/face/fx/chain.glb",
                            testing::piece_glb({{"link_0", "{}"}, {"link_1", "{}"}, {"link_2", "{}"}}));
  assets.write("worlds/face/fx/elements.json",
               R"({"pieces": [{"file": "orb.glb", "kind": "fly", "tris": 10},)"
               R"( {"name": "chain", "kind": "chain", "pitch": 0.1, "pivot": [0, 0.5, 0]}]})");
  assets.world("face", R"({"name":"face","palette":["#000000","#ffffff","#ff0000","#00ff00","#0000ff"],)"
                       R"("camera":{"mode":"static","distance":4,"height":0},"elements":[)"
                       R"({"type":"model","src":"head.glb","face":{"wire":"cage.obj","wire_segments":2,)"
                       R"("lasers":1,"bursts":1,"burst_count":400,"inner_light":1,)"
                       R"("gear":{"manifest":"gear/gear.json"},"elements":{"manifests":["fx/elements.json"]}}},)"
                       R"({"type":"flyers","elements":{"manifests":["fx/elements.json"]}}]})");
  expect_drawn(world_line(assets, "face"), {0.0f, 2.5f});
}

// A face world worn and flown as a streamer would see it at full HD: a
// head wearing a visor from the start and a floating orb, and flyers of the
// same pack in the centre lane; beside it the bare head and the worn head
// without flyers. The visor and the orb change the middle of the picture,
// the flyers its upper half.
TEST_F(HeadlessRun, WornGearElementsAndFlyersShowInTheFullHdFrame) {
  AssetFolder assets;
  test_support::gltf::Document head;
  head.image(testing::solid_png(64, 64, {200, 180, 160}));
  const std::string head_members = testing::square(head, 16, 1);
  const std::string gear = R"("gear":{"manifest":"gear/gear.json","active":"visor"},)"
                           R"("elements":{"manifests":["fx/elements.json"],"active":"all","size":2})";
  const std::string flyers = R"(,{"type":"flyers","lanes":[0,0,1],"elements":{"manifests":["fx/elements.json"],)"
                             R"("active":"all"}})";
  const struct {
    const char* id;
    std::string face;
    std::string more;
  } worlds[] = {{"bare", "", ""}, {"worn", gear, ""}, {"flying", gear, flyers}};
  for (const auto& world : worlds) {
    const std::string folder = std::string("worlds/") + world.id;
    test_support::gltf::write(assets.root() / folder / "head.glb", head.glb(head_members));
    test_support::gltf::write(assets.root() / folder / "gear/visor.glb",
                              testing::piece_glb({{"lens_l", "{}"}, {"lens_r", "{}"}}, 0.3f));
    assets.write(folder + "/gear/gear.json", R"([{"name": "visor", "file": "visor.glb", "covers": "eyes"}])");
    test_support::gltf::write(assets.root() / folder / "fx/orb.glb", testing::piece_glb({{"orb0", "{}"}}));
    assets.write(folder + "/fx/elements.json", R"({"pieces": [{"name": "orb", "file": "orb.glb", "kind": "fly"}]})");
    assets.world(world.id, std::string(R"({"name":")") + world.id +
                               R"(","palette":["#000000","#ffffff","#ff0000","#00ff00","#0000ff"],)"
                               R"("camera":{"mode":"static","distance":4,"height":0},"elements":[)"
                               R"({"type":"light","kind":"sun","position":[3,10,4],"intensity":2},)"
                               R"({"type":"model","src":"head.glb","face":{)" + world.face + "}}" + world.more +
                               "]}");
  }
  // The worn gear and flyers' run at full HD.
  std::map<std::string, picture_decode::png::Rgba> pictures;
  for (const auto& world : worlds) {
    expect_drawn(world_line(assets, world.id), {8.0f}, kFullHd);
    auto picture = picture_of(dir_ / "out.png");
    ASSERT_TRUE(picture) << picture.error();
    pictures.emplace(world.id, std::move(*picture));
  }
  // Pixels of the box [x0, x1) x [y0, y1) (fractions of the picture) that
  // differ between `a` and `b` by more than 24 levels in all.
  const auto changed = [](const picture_decode::png::Rgba& a, const picture_decode::png::Rgba& b, float x0, float x1,
                          float y0, float y1) {
    std::size_t n = 0;
    for (auto y = static_cast<std::uint32_t>(y0 * a.height); y < y1 * a.height; ++y)
      for (auto x = static_cast<std::uint32_t>(x0 * a.width); x < x1 * a.width; ++x) {
        const std::size_t at = (std::size_t{y} * a.width + x) * 4;
        int d = 0;
        for (int c = 0; c < 3; ++c) d += std::abs(a.bytes[at + c] - b.bytes[at + c]);
        n += d > 24;
      }
    return n;
  };
  const auto& bare = pictures.at("bare");
  const auto& worn = pictures.at("worn");
  const auto& flying = pictures.at("flying");
  EXPECT_GT(changed(worn, bare, 1.0f / 3, 2.0f / 3, 1.0f / 4, 3.0f / 4), 600u) << "the visor and the orb";
  EXPECT_GT(changed(flying, worn, 0.0f, 1.0f, 0.0f, 0.5f), 200u) << "the flyers";
}

// Skinned characters move as a streamer would see them: a
// figure whose clip swings its upper half to +62 degrees at 0.5 s and to
// -62 at 1.5 s is drawn in both poses, and neither is the figure standing
// still; a character clip made on another skeleton moves its model too.
TEST_F(HeadlessRun, SkinnedCharactersMoveThroughTheirClips) {
  AssetFolder assets;
  const auto figure_world = [&](const std::string& id, const std::string& clip) {
    test_support::gltf::write_swinging_figure(assets.root() / ("worlds/" + id) / "figure.glb");
    assets.world(id, R"({"name":")" + id + R"(","palette":["#000000","#ffffff","#ff4010"],)"
                     R"("camera":{"mode":"static","distance":2.8,"height":0},"elements":[)"
                     R"({"type":"light","kind":"sun","position":[1,2,6],"intensity":5},)"
                     R"({"type":"model","src":"figure.glb","color":2,"glow":0.8)" + clip + "}]}");
  };
  figure_world("swing", R"(,"clip":"swing")");
  const auto drawn_picture = [&]() {
    auto picture = picture_of(dir_ / "out.png");
    EXPECT_TRUE(picture) << picture.error();
    return picture.value_or(picture_decode::png::Rgba{});
  };
  expect_drawn(world_line(assets, "swing"), {1.5f});
  const picture_decode::png::Rgba left = drawn_picture();
  expect_drawn(world_line(assets, "swing"), {0.5f});
  const picture_decode::png::Rgba right = drawn_picture();
  ASSERT_EQ(left.bytes.size(), right.bytes.size());
  // Pixels whose colour differs by more than 24 levels in all.
  const auto changed = [](const picture_decode::png::Rgba& a, const picture_decode::png::Rgba& b) {
    std::size_t n = 0;
    for (std::size_t at = 0; at + 3 < a.bytes.size(); at += 4) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(a.bytes[at + c] - b.bytes[at + c]);
      n += d > 24;
    }
    return n;
  };
  // The upper half of the figure sweeps a good share of the middle of the picture.
  EXPECT_GT(changed(left, right), scaled_count(20000, left)) << "two times of the clip, two poses";

  const auto bones = testing::figure_bones(0);
  test_support::gltf::Document doc;
  const std::string members = testing::skinned_figure(doc, 24, bones);
  test_support::gltf::write(assets.root() / "worlds/dance/hero.glb", doc.glb(members));
  const auto write_bytes = [&](const std::string& relative, const character::testing::Bytes& bytes) {
    assets.write(relative, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  };
  write_bytes("worlds/dance/hero.gkch", testing::figure_character(bones));
  write_bytes("worlds/dance/dance.gkan", testing::figure_clip(bones.size(), 300).bytes());
  const auto dance_world = [&](const std::string& id, const std::string& motion) {
    assets.world(id, R"({"name":")" + id + R"(","palette":["#000000","#ffffff"],)"
                     R"("camera":{"mode":"static","distance":6,"height":0},"elements":[)"
                     R"({"type":"light","kind":"sun","position":[1,2,6],"intensity":2},)"
                     R"({"type":"model","src":"hero.glb")" + motion + "}]}");
  };
  dance_world("dance", R"(,"motion":"dance.gkan","motion_skel":"hero.gkch")");
  dance_world("pose", "");
  std::filesystem::copy_file(assets.root() / "worlds/dance/hero.glb", assets.root() / "worlds/pose/hero.glb");
  // What changes between two times of the world, by the model's clip and by
  // everything else, counted as in a full-HD picture.
  const auto change_between = [&](const std::string& id) {
    expect_drawn(world_line(assets, id), {1.0f});
    const picture_decode::png::Rgba first = drawn_picture();
    expect_drawn(world_line(assets, id), {3.0f});
    return changed(first, drawn_picture()) * 1000 / std::max<std::size_t>(scaled_count(1000, first), 1);
  };
  const std::size_t still = change_between("pose");
  EXPECT_GT(change_between("dance"), still + 2000) << "the character clip moves the model";
}

}  // namespace
}  // namespace renderer
