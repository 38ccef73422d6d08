// Scene items as the scene drawing opens them: an image, a GIF and a looping
// video from their properties give pictures at frame time, the GIF and the
// video moving on with the clock; hostile files are refused with their messages.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <thread>

#include "scene_src/testing/gif_bytes.hpp"
#include "json/parse.hpp"
#include "scene_src/gif.hpp"
#include "scene_src/image.hpp"
#include "scene_src/open.hpp"
#include "test_support/png_file.hpp"
#include "test_support/temp_dir.hpp"
#include "video_clip.hpp"
#include "test_support/held_clock.hpp"

namespace scene_src {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

class SceneItems : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const Bytes& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path.string();
  }
  std::expected<std::unique_ptr<SceneInput>, std::string> open(std::string_view kind, const std::string& path,
                                                               const Openers& openers = {}) {
    json::Object props;
    props.set("path", path);
    return open_input(kind, json::Value(std::move(props)), openers);
  }
  test_support::TempDir dir_;
};

TEST_F(SceneItems, AnImageAGifAndALoopingVideoGivePicturesAtFrameTime) {
  // A 1081 x 1920 PNG, half-transparent red: the input holds B, G, R, A.
  std::vector<std::uint8_t> rgba(std::size_t{1081} * 1920 * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 3] = 128;
  auto image = open("image", write("a.png", test_support::encode_png({1081, 1920, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba})));
  ASSERT_TRUE(image) << image.error();
  // A 1080 x 1920 GIF of two frames, 100 ms each.
  scene_src::testing::GifFile gif_file(1080, 1920, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}});
  for (std::uint8_t colour : {0, 2})
    gif_file.control(10).image({0, 0, 1080, 1920, scene_src::testing::lzw(Bytes(std::size_t{1080} * 1920, colour), 2)});
  auto gif = open("gif", write("a.gif", gif_file.bytes()));
  ASSERT_TRUE(gif) << gif.error();
  // A 1080 x 1920 video of 15 frames, on a held clock.
  const auto clip = dir_ / "a.mp4";
  ASSERT_TRUE(test::make_clip(clip, 1080, 1920, 0.5));
  Openers openers;
  openers.video.clock = test_support::HeldClock::moving();
  auto video = open("video", clip.string(), openers);
  ASSERT_TRUE(video) << video.error();

  const Instant frame_time = Instant{} + 50s;
  const auto picture = (*image)->latest(frame_time);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->seq, 1u);
  EXPECT_EQ((*image)->size(), (std::pair<std::uint32_t, std::uint32_t>{1081, 1920}));
  EXPECT_EQ(std::vector<std::uint8_t>(picture->pixels.begin(), picture->pixels.begin() + 4), (Bytes{0, 0, 200, 128}));
  EXPECT_EQ((*image)->latest(frame_time + 1s)->seq, 1u);

  const auto first = (*gif)->latest(frame_time);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pixels[2], 255);  // red, as B, G, R, A
  EXPECT_EQ(first->h, 1920u);
  const auto second = (*gif)->latest(frame_time + 150ms);
  EXPECT_EQ(second->seq, 2u);
  EXPECT_EQ(second->pixels[0], 255);  // blue

  // The video's thread paces on the held clock; the sequence passing the
  // number of frames shows it looped.
  const auto end = std::chrono::steady_clock::now() + 20s;
  std::uint64_t seen = 0;
  while (seen <= 16 && std::chrono::steady_clock::now() < end) {
    if (const auto view = (*video)->latest(frame_time)) {
      EXPECT_EQ(view->pixels.size(), std::size_t{1080} * 1920 * 4);
      seen = view->seq;
    }
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_GT(seen, 16u);
  EXPECT_FALSE((*video)->gone());
}

TEST_F(SceneItems, HostilePicturesAndGifsAreRefusedWithTheirMessages) {
  const Bytes png = test_support::encode_png({64, 64, PNG_COLOR_TYPE_RGB, 8, Bytes(64 * 64 * 3, 90)});
  struct Case {
    const char* kind;
    const char* name;
    Bytes bytes;
    const char* error;
  } cases[] = {
      {"image", "cut.png", Bytes(png.begin(), png.begin() + png.size() / 2), image::kCannotShow},
      {"image", "empty.png", {}, image::kCannotShow},
      {"image", "gif.png", scene_src::testing::GifFile(1, 1, {{1, 2, 3}, {4, 5, 6}}).image({0, 0, 1, 1, scene_src::testing::lzw({0}, 2)}).bytes(),
       image::kCannotShow},
      {"gif", "png.gif", png, gif::kNotAGif},
      {"gif", "huge.gif", scene_src::testing::GifFile(5000, 10, {{1, 2, 3}, {4, 5, 6}}).bytes(), gif::kTooLarge},
      {"gif", "cut.gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0}, gif::kCutShort},
      {"gif", "junk.gif", scene_src::testing::GifFile(1, 1, {{1, 2, 3}, {4, 5, 6}}).raw({0x00}).bytes(), gif::kDamaged},
  };
  for (const Case& c : cases) {
    auto input = open(c.kind, write(c.name, c.bytes));
    ASSERT_FALSE(input) << c.name;
    EXPECT_EQ(input.error(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace scene_src
