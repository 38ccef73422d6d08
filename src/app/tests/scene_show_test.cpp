// A scene on the camera as a new user puts one there: the main window's page
// stores a picture of odd width, puts the show mode on (its Show scene goes
// live), adds the picture to that scene and plays a 1080 x 1920 clip; a
// reader of the camera sees the picture where the item lies and the clip
// around it, and the picture where it was moved to once the page saves the
// move. On the GPU and on the processor.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/base64.hpp"
#include "camcore/client.hpp"
#include "json/json.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"
#include "test_support/png_file.hpp"

namespace {

using namespace app_test;

// Left half of the clip R 0x30, G 0x50, B 0xC0, right half R 0xC0, G 0x50,
// B 0x30 (libs/vcam-core/tests/data/make-fixtures.sh).
constexpr const char* kClip = "portrait-3s.mp4";

struct Colour {
  int r, g, b;
};
constexpr Colour kClipLeft{0x30, 0x50, 0xC0};
constexpr Colour kClipRight{0xC0, 0x50, 0x30};
constexpr Colour kPicture{0xD0, 0xB0, 0x40};

// Where the picture's item lies, in fractions of the output (x, y, w, h):
// the picture's own shape, first clear of the Show scene's labels, then moved
// to the top right over them.
constexpr std::array<double, 4> kFirstPlace{0.25, 0.45, 0.5, 0.5};
constexpr std::array<double, 4> kMovedPlace{0.45, 0.02, 0.5, 0.5};

// A flat picture of odd width, near the output's own size.
std::vector<std::uint8_t> flat_picture(std::uint32_t width, std::uint32_t height, Colour colour) {
  std::vector<std::uint8_t> rows;
  rows.reserve(std::size_t{width} * height * 3);
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) {
    rows.push_back(static_cast<std::uint8_t>(colour.r));
    rows.push_back(static_cast<std::uint8_t>(colour.g));
    rows.push_back(static_cast<std::uint8_t>(colour.b));
  }
  return test_support::encode_png({width, height, PNG_COLOR_TYPE_RGB, 8, std::move(rows)});
}

// A point of the output by fractions of its sides, and the colour expected there.
struct Spot {
  double x, y;
  Colour colour;
};

// Inside each place of the item, near its corners and at its centre; the clip
// around it on every side, and where the item lay before it moved.
const std::vector<Spot> kFirstSpots = {
    {0.29, 0.49, kPicture},  {0.71, 0.49, kPicture}, {0.5, 0.7, kPicture},
    {0.29, 0.91, kPicture},  {0.71, 0.91, kPicture}, {0.12, 0.7, kClipLeft},
    {0.88, 0.7, kClipRight}, {0.4, 0.3, kClipLeft},  {0.6, 0.3, kClipRight},
    {0.4, 0.98, kClipLeft},  {0.6, 0.98, kClipRight},
};
const std::vector<Spot> kMovedSpots = {
    {0.49, 0.06, kPicture},  {0.91, 0.06, kPicture}, {0.7, 0.27, kPicture},
    {0.49, 0.48, kPicture},  {0.91, 0.48, kPicture}, {0.2, 0.3, kClipLeft},
    {0.98, 0.3, kClipRight}, {0.3, 0.7, kClipLeft},  {0.7, 0.7, kClipRight},
    {0.4, 0.95, kClipLeft},  {0.6, 0.95, kClipRight},
};

const std::uint8_t* pixel(const camcore::SharedSurface& picture, const Spot& spot) {
  const auto x = static_cast<long>(spot.x * picture.width());
  const auto y = static_cast<long>(spot.y * picture.height());
  return picture.data() + y * picture.stride() + x * 4;
}

bool near(const std::uint8_t* bgr, const Colour& colour) {
  return std::abs(bgr[0] - colour.b) <= 12 && std::abs(bgr[1] - colour.g) <= 12 && std::abs(bgr[2] - colour.r) <= 12;
}

bool shows(const camcore::SharedSurface& picture, const std::vector<Spot>& spots) {
  for (const Spot& spot : spots)
    if (!near(pixel(picture, spot), spot.colour)) return false;
  return true;
}

// What each spot showed, for a failure's message.
std::string seen(const camcore::SharedSurface& picture, const std::vector<Spot>& spots) {
  std::string text = fmt::format("{} x {}:", picture.width(), picture.height());
  for (const Spot& spot : spots) {
    const std::uint8_t* bgr = pixel(picture, spot);
    text += fmt::format(" ({}, {}) R {:02X} G {:02X} B {:02X} for {:02X}{:02X}{:02X};", spot.x, spot.y, bgr[2], bgr[1],
                        bgr[0], spot.colour.r, spot.colour.g, spot.colour.b);
  }
  return text;
}

// Reads the camera until ten frames show the spots, at most 60 s; empty when
// they did, else what the last other frame showed.
std::string await_frames_showing(camcore::SourceReader& reader, Studio& studio, const std::vector<Spot>& spots) {
  int showing = 0;
  std::string last_seen = "no frame";
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (showing < 10 && std::chrono::steady_clock::now() < until && studio.running()) {
    auto frame = reader.next(100ms);
    if (!frame) return "camera reader: " + frame.error();
    if (!*frame) continue;
    const camcore::SharedSurface& picture = *(*frame)->surface;
    if (shows(picture, spots))
      ++showing;
    else
      last_seen = seen(picture, spots);
  }
  return showing == 10 ? "" : last_seen;
}

std::string place_text(const std::array<double, 4>& place) {
  return fmt::format("x: {}, y: {}, w: {}, h: {}", place[0], place[1], place[2], place[3]);
}

// Stores the picture, puts the show mode on, adds the picture to its scene and plays the clip.
std::string show_script(const std::vector<std::uint8_t>& png, const fs::path& clip) {
  return fmt::format(R"(
const bytes = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const path = await zarnell.invoke("scenes_media_add", bytes("{}"), {{headers: {{"x-name": "badge.png"}}}});
const mode = await zarnell.invoke("show_mode_set", {{mode: "solo"}});
const list = await zarnell.invoke("scenes_load");
const show = list.find((scene) => scene.name === "Show");
show.items.push({{id: "badge", kind: "image", {}, props: {{path}}}});
const saved = await zarnell.invoke("scenes_save", {{scenes: list}});
const played = await zarnell.invoke("player_play", {{path: {}, looping: true}});
return {{mode: mode.mode, saved, played}};
)",
                     base::base64_encode(png), place_text(kFirstPlace), json::to_text(json::Value(clip.string())));
}

// Moves the picture's item in the saved list, as the editor saves a drag.
std::string move_script() {
  return fmt::format(R"(
const list = await zarnell.invoke("scenes_load");
const badge = list.find((scene) => scene.name === "Show").items.find((item) => item.id === "badge");
Object.assign(badge, {{{}}});
return await zarnell.invoke("scenes_save", {{scenes: list}});
)",
                     place_text(kMovedPlace));
}

// The page's objects come back with their keys in any order.
std::string sorted(const std::string& text) {
  const auto value = json::parse(text, {json::KeyOrder::Ascending});
  return value ? json::to_text(*value) : "not JSON: " + text;
}

// How the studio composes: on the GPU (the software Vulkan driver, which the
// studio takes only when asked), or on the processor when no Vulkan driver
// can be found.
struct ComposePath {
  const char* name;
  std::vector<std::string> env;
  bool on_gpu;
};

class SceneShow : public ::testing::TestWithParam<ComposePath> {};

TEST_P(SceneShow, APictureInTheLiveSceneLiesOverThePlayingClipAndFollowsAMove) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio(std::string("scene-show-") + GetParam().name);
  const fs::path clip = studio.add_clip(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / kClip);
  std::vector<std::string> env = studio.page_driver_env();
  env.insert(env.end(), GetParam().env.begin(), GetParam().env.end());
  studio.start(env);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  ASSERT_TRUE(wait_for([&] { return camhost::device_answers(studio.camera_socket(), 500ms); }, 30s))
      << studio.log_text();
  auto reader = camcore::SourceReader::connect(studio.camera_socket());
  ASSERT_TRUE(reader) << reader.error();

  const auto shown = studio.run_page_script(show_script(flat_picture(1081, 1921, kPicture), clip));
  ASSERT_TRUE(shown) << studio.log_text();
  EXPECT_EQ(sorted(*shown), sorted(R"({"mode":"solo","saved":null,"played":null})")) << studio.log_text();
  const std::string first = await_frames_showing(*reader, studio, kFirstSpots);
  EXPECT_EQ(first, "") << studio.log_text();

  fs::remove(studio.home() / "page-answer.json");
  const auto moved = studio.run_page_script(move_script());
  ASSERT_TRUE(moved) << studio.log_text();
  EXPECT_EQ(*moved, "null");
  const std::string after_move = await_frames_showing(*reader, studio, kMovedSpots);
  EXPECT_EQ(after_move, "") << studio.log_text();

  const bool fell_back = studio.log_text().find("using the CPU") != std::string::npos;
  EXPECT_EQ(fell_back, !GetParam().on_gpu) << studio.log_text();
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SceneShow,
                         ::testing::Values(ComposePath{"Gpu", {"ZZ_GPU_SOFTWARE=1"}, true},
                                           ComposePath{"Processor",
                                                       {"ZZ_GPU_SOFTWARE=1", "VK_DRIVER_FILES=/nonexistent/none.json"},
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
