// The effect picture: where it comes from, how it is prepared, and how a
// pulse paints it over the overlay frame.
#include "powers/effect.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>

#include "board_fixture.hpp"
#include "powers/powers.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/png_file.hpp"

namespace powers::effect {
namespace {

namespace fs = std::filesystem;
using Pixels = std::vector<std::uint8_t>;

// One blend of RGBA bytes whose colours are already multiplied by their alpha; frame is the state
// before the call and out the state after it.
struct PaintCase {
  const char* name;
  Pixels frame;
  Pixels picture;
  float opacity;
  Pixels out;
};

class Painting : public ::testing::TestWithParam<PaintCase> {};

TEST_P(Painting, BlendsSourceOverScaledByTheOpacity) {
  Pixels frame = GetParam().frame;
  paint(frame, GetParam().picture, GetParam().opacity);
  EXPECT_EQ(frame, GetParam().out);
}

// At opacity 0.5 the scale is 128 of 256, so {100, 50, 25, 128} becomes {50, 25, 12, 64}, cut down
// and not rounded. Over opaque white at full opacity, alpha 128 keeps 127 of the frame: 100 + 127
// = 227, 50 + 127 = 177, 25 + 127 = 152. When the lengths differ, only the pixels both have are
// blended.
INSTANTIATE_TEST_SUITE_P(
    Pixels, Painting,
    ::testing::Values(
        PaintCase{"half_over_transparent", {0, 0, 0, 0}, {100, 50, 25, 128}, 0.5f, {50, 25, 12, 64}},
        PaintCase{"opaque_at_one_copies", {9, 9, 9, 255}, {10, 20, 30, 255}, 1.0f, {10, 20, 30, 255}},
        PaintCase{"two_is_one", {9, 9, 9, 255}, {10, 20, 30, 255}, 2.0f, {10, 20, 30, 255}},
        PaintCase{"negative_is_zero", {9, 9, 9, 255}, {10, 20, 30, 255}, -1.0f, {9, 9, 9, 255}},
        PaintCase{"transparent_pixel_skipped", {9, 9, 9, 255}, {200, 0, 0, 0}, 1.0f, {9, 9, 9, 255}},
        PaintCase{"over_opaque_frame", {255, 255, 255, 255}, {100, 50, 25, 128}, 1.0f, {227, 177, 152, 255}},
        PaintCase{"frame_longer", {0, 0, 0, 0, 7, 7, 7, 7}, {100, 50, 25, 128}, 0.5f, {50, 25, 12, 64, 7, 7, 7, 7}},
        PaintCase{"picture_longer", {0, 0, 0, 0}, {100, 50, 25, 128, 1, 1, 1, 1}, 0.5f, {50, 25, 12, 64}}),
    [](const auto& info) { return std::string(info.param.name); });

// The blend written out with divisions, one pixel at a time.
Pixels blended(Pixels frame, const Pixels& picture, float opacity) {
  // The scale runs from 0 to 256, not 255, so that the shift by 8 gives back the exact value at
  // full opacity; with 255, a 255 would come out as 254.
  const std::uint32_t o = static_cast<std::uint32_t>(std::clamp(opacity, 0.0f, 1.0f) * 256);
  for (std::size_t i = 0; i + 4 <= std::min(frame.size(), picture.size()); i += 4) {
    // Without this skip a transparent pixel that still has colour, such as {200, 0, 0, 0}, would
    // add that colour to the frame.
    if (picture[i + 3] == 0) continue;
    const std::uint32_t alpha = (o * picture[i + 3]) >> 8;
    // Alpha goes through the same formula as the colours. The cap at 255 matters for noise, where
    // a colour can be above its alpha and the sum would wrap in a byte.
    for (std::size_t c = i; c < i + 4; ++c)
      frame[c] = static_cast<std::uint8_t>(
          std::min<std::uint32_t>(255, ((o * picture[c]) >> 8) + frame[c] * (255 - alpha) / 255));
  }
  return frame;
}

Pixels noise(std::size_t size, std::uint32_t seed) {
  Pixels bytes(size);
  for (auto& b : bytes) {
    // Unsigned arithmetic wraps by definition, so a seed gives the same bytes on each run and a
    // failure can be repeated. The top byte is used because the low bits of such a generator
    // repeat soon.
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return bytes;
}

// Long rows go through the many-pixel path: every pixel, transparent ones
// and colours above their alpha included, still follows the blend.
TEST(Painting, LongRowsFollowTheBlendEverywhere) {
  // 1003 is odd, so a path that takes pixels in groups of 2, 4, 8 or 16 has some left over at the
  // end of the row.
  const Pixels frame = noise(4 * 1003, 1);
  Pixels picture = noise(4 * 1003, 2);
  // Starts at the first alpha byte and steps 12 bytes, so every third pixel is transparent but
  // keeps its random colour.
  for (std::size_t i = 3; i < picture.size(); i += 4 * 3) picture[i] = 0;
  for (const float opacity : {0.3f, 0.8f, 1.0f}) {
    Pixels painted = frame;
    paint(painted, picture, opacity);
    EXPECT_EQ(painted, blended(frame, picture, opacity)) << opacity;
  }
}

TEST(Pulse, FadesInBeatsAndFadesOut) {
  const board::Pulse pulse{10'000, 2000};
  struct Moment {
    std::uint64_t at;
    float opacity;
  };
  // The values fit a beat of 0.8 + 0.2 * cos with a period of 500 ms, times the fades. At 75 ms
  // the beat is 0.918 and the fade 75 / 150, giving 0.459; with 250 ms left it is 0.6 * 250 / 400
  // = 0.375.
  for (const auto& [at, opacity] : std::initializer_list<Moment>{
           {9'999, 0.0f},      // before its start
           {10'000, 0.0f},     // t = 0: nothing yet
           {10'075, 0.4588f},  // half faded in, beat 0.918
           {10'250, 0.6f},     // full, the beat's low
           {10'500, 1.0f},     // full, the beat's high
           {11'750, 0.375f},   // 250 ms left of the 400 ms fade, beat low
           {12'000, 0.0f},     // ended
       })
    EXPECT_NEAR(pulse_opacity(pulse, at), opacity, 1e-3) << at;
}

// A PNG of the effect picture's folder, made with libpng's writer.
void write_png(const fs::path& file, std::uint32_t width, std::uint32_t height, int colour, Pixels first) {
  const std::size_t channels = colour == PNG_COLOR_TYPE_RGB ? 3 : colour == PNG_COLOR_TYPE_RGBA ? 4 : 1;
  Pixels rows(std::size_t{width} * height * channels, 0);
  // The given bytes fill the start of the first row and the rest stays 0. They must not be longer
  // than the whole picture, since the copy does not check.
  std::copy(first.begin(), first.end(), rows.begin());
  const auto png = test_support::encode_png(test_support::PngPicture(width, height, colour, 8, std::move(rows)));
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

class Picture : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  test_support::LogLines log;
};

TEST_F(Picture, RgbTakesItsBrightestChannelAsAlpha) {
  // The brightest of 10, 20 and 30 becomes the alpha, so no colour is above it and the pixel
  // already counts as premultiplied. Black turns fully transparent.
  write_png(dir.path() / "rave.png", kWidth, kHeight, PNG_COLOR_TYPE_RGB, {10, 20, 30, 0, 0, 0});
  const auto picture = load(dir.path());
  ASSERT_TRUE(picture) << log.take();
  ASSERT_EQ(picture->size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_EQ(Pixels(picture->begin(), picture->begin() + 8), (Pixels{10, 20, 30, 30, 0, 0, 0, 0}));
}

TEST_F(Picture, RgbaIsPremultipliedTruncating) {
  // 200 * 128 / 255 is 100.4 and is kept as 100; the alpha itself does not change.
  write_png(dir.path() / "rave.png", kWidth, kHeight, PNG_COLOR_TYPE_RGBA, {200, 100, 50, 128});
  const auto picture = read_picture(dir.path() / "rave.png");
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(Pixels(picture->begin(), picture->begin() + 4), (Pixels{100, 50, 25, 128}));
}

TEST_F(Picture, AWrongPictureIsReportedAndLeftOut) {
  struct Wrong {
    std::uint32_t width, height;
    int colour;
    std::string reason;
  };
  for (const auto& [width, height, colour, reason] : {
           Wrong{1920, 1080, PNG_COLOR_TYPE_RGB, "1920x1080, not 1080x1920"},
           Wrong{kWidth, kHeight, PNG_COLOR_TYPE_GRAY, "color type Grayscale"},
       }) {
    // Each picture is wrong in one way only, so the logged reason is certain: the first has its
    // sides swapped, the second has the right size but is grey.
    write_png(dir.path() / "rave.png", width, height, colour, {});
    EXPECT_FALSE(load(dir.path()));
    EXPECT_EQ(log.take(), "power effect " + (dir.path() / "rave.png").string() + " not loaded: " + reason + "\n");
  }
  EXPECT_FALSE(load(dir.path() / "none"));
  EXPECT_EQ(log.take(),
            "power effect " + (dir.path() / "none" / "rave.png").string() + " not loaded: No such file or directory\n");
}

TEST_F(Picture, TheEnvironmentFolderIsTheOnlyOneTried) {
  const fs::path data = dir.path() / "data";
  write_png(data / "show" / "fx" / "rave.png", 1, 1, PNG_COLOR_TYPE_RGB, {});
  const fs::path empty = dir.path() / "empty";
  // The environment's folder wins although it holds nothing and the data folder has a picture.
  // Without it the data folder comes first, and "bare", which was never made, falls through to the
  // resources. The choice does not look at the picture, which is just 1x1 here.
  EXPECT_EQ(folder(empty.c_str(), data, dir.path() / "resources"), empty);
  EXPECT_EQ(folder(nullptr, data, dir.path() / "resources"), data / "show" / "fx");
  EXPECT_EQ(folder(nullptr, dir.path() / "bare", dir.path() / "resources"), dir.path() / "resources" / "show" / "fx");
  EXPECT_EQ(folder(nullptr, std::nullopt, std::nullopt), std::nullopt);
}

class PulseOnTheFrame : public testing::BoardTest {};

// A power with only a sound pulses the picture over a portrait frame, frame
// by frame, until the step finds it over; then its end is announced.
TEST_F(PulseOnTheFrame, PaintsUntilTheEndThenAnnounces) {
  // The clip is not there, so the sound alone lets this power start, and its visual is a pulse
  // instead of a clip or card.
  store(
      R"([{"id":"p","name":"P","kind":"clip","clip":"none","sound":"horn","ms":1000,"at":[0,0],"size":1,"entry":"none"}])");
  ASSERT_EQ(fire_from(state, "p", Source::FrontEnd), std::nullopt);
  EXPECT_EQ(states().back(), R"({"id":"p","playing":true,"ends_ms":1000,"sound":"horn"})");

  const Pixels picture(std::size_t{kWidth} * kHeight * 4, 200);  // opaque grey, premultiplied
  const std::uint64_t start = links->now_ms();
  std::vector<int> painted;
  // Thirteen ticks, of which those at 0 to 900 ms have a visual. At 100 ms the opacity is 100 /
  // 150 * 0.862 = 0.574, a scale of 147, and 147 * 200 / 256 gives 114.
  for (std::uint64_t now = start; now <= start + 1200; now += 100) {
    const auto step = tick(state, now);
    // tick only hands back the state of the power that ended; sending it is the caller's part. The
    // two states counted below show that this happens once, even though the loop goes on after the
    // end.
    if (step.stopped) announce(*links, *step.stopped);
    if (!step.visual) continue;
    Pixels frame(picture.size(), 0);
    paint(frame, picture, pulse_opacity(std::get<board::Pulse>(*step.visual), now));
    EXPECT_EQ(frame[4 * (std::size_t{kWidth} * kHeight - 1)], frame[0]);  // the whole frame
    painted.push_back(frame[0]);
  }
  // In over 150 ms, beating, out over the last 400 ms.
  EXPECT_EQ(painted, (std::vector<int>{0, 114, 127, 127, 171, 200, 171, 95, 63, 42}));
  EXPECT_EQ(states().back(), R"({"id":"p","playing":false,"ends_ms":0,"sound":"horn"})");
  EXPECT_EQ(states().size(), 2u);
}

}  // namespace
}  // namespace powers::effect
