// Sample portraits: which links name one, and their pixels, which are exact.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <set>
#include <string>

#include "stage_overlay/sample.hpp"

namespace stage_overlay::sample {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

// Fixes how a sample link is read and which pixels its portrait has. A link is first turned into a
// number from 1 to 12, and the portrait is then drawn at the wanted size from that number alone.
// Links that name no sample and sizes out of range give an empty optional, so the tests
// dereference a portrait just where both are valid. Colours are checked at single points at size
// 100 and compared exactly, so a change in geometry or rounding shows up here.
TEST(SampleNumber, OnlyExactLinksFromOneToTwelve) {
  struct Case {
    std::string link;
    std::optional<unsigned> number;
  };
  const Case cases[] = {
      {"sample:1", 1},   {"sample:12", 12}, {"sample:+3", 3},    {"sample:007", 7},     {"sample:+7", 7},
      {"sample:0", {}},  {"sample:13", {}}, {"sample:", {}},     {"sample:+", {}},      {"sample:-3", {}},
      {"sample:-", {}},  {"Sample:3", {}},  {"SAMPLE:3", {}},    {"sample:007x", {}},   {"sample: 3", {}},
      {"sample:3 ", {}}, {"sample:++3", {}}, {"sampl", {}},      {"", {}},              {"pic:sample:3", {}},
      {"sample:18446744073709551616", {}},  // one past 64 bits
      {"sample:99999999999999999999999", {}},
      {"sample:18446744073709551615", {}},  // fits, but is no sample
  };
  for (const Case& c : cases) EXPECT_EQ(sample_number(c.link), c.number) << c.link;
}

// Rows follow one another from the top, four bytes a pixel: (50, 42) at size 100 begins at byte
// (42 * 100 + 50) * 4 = 17000. The position is not checked, so x and y must be below size.
Pixel pixel(const std::vector<std::uint8_t>& rgba, int size, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * size + x) * 4;
  return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}

TEST(SamplePhoto, SizesOutsideOneTo1024AndOtherLinksGiveNothing) {
  // The two extremes of the type join the near misses 0, -1 and 1025, so the size has to be
  // refused before it is multiplied.
  constexpr auto kLowest = std::numeric_limits<std::int32_t>::min(), kHighest = std::numeric_limits<std::int32_t>::max();
  for (const int size : {0, -1, 1025, kLowest, kHighest})
    EXPECT_FALSE(sample_photo("sample:1", size)) << size;
  EXPECT_FALSE(sample_photo("sample:13", 64));
  EXPECT_FALSE(sample_photo("avatar.png", 64));
  EXPECT_EQ(sample_photo("sample:1", 1)->size(), 4u);
  // The largest size allowed: 1024 * 1024 * 4 bytes.
  EXPECT_EQ(sample_photo("sample:12", 1024)->size(), 4'194'304u);
}

// At size 100 a pixel is one design unit: pixel (x, y) is sampled at (x + 0.5, y + 0.5).
TEST(SamplePhoto, ShapesTakeTheirColoursExactly) {
  // The tables repeat with different lengths, 6, 4, 3 and 4, which is what keeps twelve portraits
  // apart. Their order matters, as a sample picks its entries by its position.
  constexpr std::array<Pixel, 6> backgrounds{
      {{40, 60, 150, 255}, {150, 40, 60, 255}, {30, 120, 90, 255}, {120, 90, 30, 255}, {90, 30, 120, 255},
       {20, 100, 130, 255}}};
  constexpr std::array<Pixel, 4> faces{
      {{240, 215, 190, 255}, {210, 170, 130, 255}, {160, 115, 80, 255}, {110, 75, 50, 255}}};
  constexpr std::array<Pixel, 3> hair{{{40, 28, 20, 255}, {200, 160, 90, 255}, {20, 20, 24, 255}}};
  constexpr std::array<Pixel, 4> bodies{
      {{230, 230, 235, 255}, {240, 120, 60, 255}, {60, 70, 90, 255}, {200, 60, 120, 255}}};
  constexpr Pixel eye{30, 25, 25, 255};
  for (unsigned n = 1; n <= kSamples; ++n) {
    // Sample 7 has i = 6 and so takes background 0, face 2, hair 0 and body 6 / 2 % 4 = 3.
    const unsigned i = n - 1;
    const auto photo = *sample_photo("sample:" + std::to_string(n), 100);
    SCOPED_TRACE(n);
    EXPECT_EQ(pixel(photo, 100, 0, 0), backgrounds[i % 6]);  // + 0.25 of brightening, truncated
    EXPECT_EQ(pixel(photo, 100, 50, 42), faces[i % 4]);
    // Both eyes lie within the face, so finding their colour also shows that they are painted
    // after it.
    EXPECT_EQ(pixel(photo, 100, 42, 41), eye);
    EXPECT_EQ(pixel(photo, 100, 56, 41), eye);
    EXPECT_EQ(pixel(photo, 100, 50, 16), hair[i % 3]);
    // The body changes with every second sample: 1 and 2 share the first, 3 and 4 the second, and
    // sample 9 is back at the first.
    EXPECT_EQ(pixel(photo, 100, 50, 95), bodies[(i / 2) % 4]);
  }
  // The background brightens by half a unit per unit downwards: 40 + 99.5 / 2 at the bottom-left.
  EXPECT_EQ(pixel(*sample_photo("sample:1", 100), 100, 0, 99), (Pixel{89, 109, 199, 255}));
}

// Six apart means the same entry in the tables of 6 and 3, but faces 0 and 2 and bodies 0 and 3,
// so these two are told apart by face and body.
TEST(SamplePhoto, OneAndSevenShareBackgroundAndHairButNotFaceOrBody) {
  const auto one = *sample_photo("sample:1", 100), seven = *sample_photo("sample:7", 100);
  EXPECT_EQ(pixel(one, 100, 0, 0), pixel(seven, 100, 0, 0));
  EXPECT_EQ(pixel(one, 100, 50, 16), pixel(seven, 100, 50, 16));
  EXPECT_NE(pixel(one, 100, 50, 42), pixel(seven, 100, 50, 42));
  EXPECT_NE(pixel(one, 100, 50, 95), pixel(seven, 100, 50, 95));
}

TEST(SamplePhoto, TwelveDifferentOpaquePortraits) {
  std::set<std::vector<std::uint8_t>> seen;
  for (unsigned n = 1; n <= kSamples; ++n) {
    const auto photo = *sample_photo("sample:" + std::to_string(n), 33);  // an odd size
    // Visits the fourth byte of each pixel: a portrait has no transparent or half-covered pixel,
    // not even at the edges of its shapes.
    for (std::size_t a = 3; a < photo.size(); a += 4) ASSERT_EQ(photo[a], 255) << n;
    seen.insert(photo);
  }
  // The set drops equal buffers, so reaching the full count means that no two portraits are the
  // same.
  EXPECT_EQ(seen.size(), kSamples);
  // "+" and leading zeros name the same sample.
  EXPECT_EQ(sample_photo("sample:+007", 33), sample_photo("sample:7", 33));
}

}  // namespace
}  // namespace stage_overlay::sample
