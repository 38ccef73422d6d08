// Video posters on keys: WebP decoding, keying, the centred square, box
// averaging, and the poster cache with its no-key rule and its size limit.
#include <gtest/gtest.h>
#include <webp/encode.h>

#include "api/job.hpp"
#include "api/no_key.hpp"
#include "player/frame/green_key.hpp"
#include "streamdeck/face.hpp"
#include "streamdeck/poster_cache.hpp"
#include "test_support/cost.hpp"
#include "test_support/solid_pixels.hpp"

namespace streamdeck {
namespace {

using face::Pixels;

// A lossless WebP of `width` x `height` from RGBA pixels (alpha kept only when `alpha`).
std::vector<std::uint8_t> webp(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba,
                               bool alpha) {
  // The encoder allocates this buffer, so it has to be copied into the vector before WebPFree
  // releases it.
  std::uint8_t* out = nullptr;
  std::size_t size = 0;
  if (alpha) {
    size = WebPEncodeLosslessRGBA(rgba.data(), static_cast<int>(width), static_cast<int>(height),
                                  static_cast<int>(width * 4), &out);
  } else {
    // Drops every fourth byte: an 8 x 8 picture goes from 256 bytes of RGBA to 192 of RGB, and the
    // row stride passed below shrinks from 4 to 3 bytes a pixel.
    std::vector<std::uint8_t> rgb(rgba.size() / 4 * 3);
    for (std::size_t i = 0, o = 0; i < rgba.size(); i += 4, o += 3) std::copy_n(&rgba[i], 3, &rgb[o]);
    size = WebPEncodeLosslessRGB(rgb.data(), static_cast<int>(width), static_cast<int>(height),
                                 static_cast<int>(width * 3), &out);
  }
  std::vector<std::uint8_t> bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

std::vector<std::uint8_t> solid(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> colour) {
  // Widened before the multiplication, so the pixel count is not computed in 32 bits.
  return test_support::solid_pixels(colour, std::size_t{width} * height);
}

// Here n is the side of the square face in pixels; x and y must be below it. Pixels lie row by
// row, 3 bytes each: (1, 1) with n = 4 starts at byte 15.
std::array<std::uint8_t, 3> pixel(const Pixels& face, std::uint32_t n, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = &face[(std::size_t{y} * n + x) * 3];
  return {p[0], p[1], p[2]};
}

constexpr std::array<std::uint8_t, 4> kScreenGreen{20, 220, 30, 255};

TEST(Poster, KeyedGreenFallsToTheBackgroundUnkeyedStays) {
  // One solid colour, so averaging 8 x 8 down to 4 x 4 changes nothing and a single pixel speaks
  // for the face.
  const auto bytes = webp(8, 8, solid(8, 8, kScreenGreen), false);
  const auto keyed = face::poster(bytes, 4, true);
  ASSERT_TRUE(keyed);
  const auto key = player::frame::key_pixel(20, 220, 30);
  // Expected blend over the background 24, 24, 28; adding 127 before dividing by 255 rounds to the
  // nearest value. Green uses key.green because keying alters that channel too.
  const auto blend = [&](std::uint8_t c, std::uint8_t bg) {
    return static_cast<std::uint8_t>((c * key.alpha + bg * (255 - key.alpha) + 127) / 255);
  };
  EXPECT_EQ(pixel(*keyed, 4, 1, 1), (std::array{blend(20, 24), blend(key.green, 24), blend(30, 28)}));
  // The blend above would match for any alpha, even one that keys nothing, so this bound proves
  // the green really is removed.
  EXPECT_LT(key.alpha, 64) << "screen green is keyed out";

  const auto plain = face::poster(bytes, 4, false);
  ASSERT_TRUE(plain);
  EXPECT_EQ(pixel(*plain, 4, 1, 1), (std::array<std::uint8_t, 3>{20, 220, 30}));
}

TEST(Poster, AlphaBlendsOverTheDarkBackground) {
  const auto bytes = webp(2, 2, solid(2, 2, {200, 100, 50, 128}), true);
  const auto face = face::poster(bytes, 2, false);
  ASSERT_TRUE(face);
  // Works out to 112, 62 and 39; red, for example, is (25600 + 3048 + 127) / 255 = 112.8,
  // truncated.
  EXPECT_EQ(pixel(*face, 2, 0, 0), (std::array<std::uint8_t, 3>{(200 * 128 + 24 * 127 + 127) / 255,
                                                                  (100 * 128 + 24 * 127 + 127) / 255,
                                                                  (50 * 128 + 28 * 127 + 127) / 255}));
}

TEST(Poster, CentredSquareBoxAveragedOrRepeated) {
  // 7 x 3: the centred 3 x 3 square starts at column 2; columns are 10, 20, 30, ...
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t y = 0; y < 3; ++y)
    for (std::uint32_t x = 0; x < 7; ++x) rgba.insert(rgba.end(), {static_cast<std::uint8_t>(10 * (x + 1)), 0, 0, 255});
  const auto bytes = webp(7, 3, rgba, false);
  const auto same = face::poster(bytes, 3, false);
  ASSERT_TRUE(same);
  // Source columns 2 to 4 hold 30, 40 and 50, so the first and last output columns show both edges
  // of the crop: (7 - 3) / 2 = 2 columns are cut on each side.
  EXPECT_EQ(pixel(*same, 3, 0, 0)[0], 30);
  EXPECT_EQ(pixel(*same, 3, 2, 2)[0], 50);

  const auto enlarged = face::poster(bytes, 6, false);  // each poster pixel twice
  ASSERT_TRUE(enlarged);
  EXPECT_EQ(pixel(*enlarged, 6, 0, 0)[0], 30);
  EXPECT_EQ(pixel(*enlarged, 6, 1, 0)[0], 30);
  EXPECT_EQ(pixel(*enlarged, 6, 2, 0)[0], 40);

  const auto shrunk = face::poster(bytes, 1, false);  // the truncated mean of 30, 40, 50
  ASSERT_TRUE(shrunk);
  EXPECT_EQ(pixel(*shrunk, 1, 0, 0)[0], 40);
}

TEST(Poster, NotAWebpGivesNothing) {
  // The container signature is right but no image chunk follows, so recognising the signature is
  // not enough to accept the file.
  const std::vector<std::uint8_t> junk = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  EXPECT_FALSE(face::poster(junk, 72, true));
  EXPECT_FALSE(face::poster({}, 72, true));
}

// A lossless WebP header claiming width x height, followed by a few bytes of
// nothing: 38 bytes that once cost gigabytes to decode.
std::vector<std::uint8_t> webp_claiming(std::uint32_t width, std::uint32_t height) {
  // The sizes agree with the final 38 bytes, so only the dimensions are out of the ordinary: 30 is
  // what follows the first 8 bytes, 18 what follows the 20 bytes of RIFF and chunk headers.
  std::vector<std::uint8_t> bytes{'R', 'I', 'F', 'F', 30, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 18, 0, 0, 0,
                                  0x2f};
  // The format stores each side less one in 14 bits, width lowest. A width of 4097 is stored as
  // 4096, and a side of 1 as 0. Sides must be from 1 to 16384 or the fields would overlap.
  const std::uint32_t bits = (width - 1) | (height - 1) << 14;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  bytes.resize(38, 0);
  return bytes;
}

TEST(Poster, AHeaderOverTheCapIsRefusedBeforeDecoding) {
  ASSERT_EQ(webp_claiming(16383, 16383).size(), 38u);
  // The first pair would need about a gigabyte as RGBA. The other two hold few pixels but have one
  // side just over 4096, so the cap has to apply to each side and not to the area.
  for (const auto& [width, height] : {std::pair{16383u, 16383u}, std::pair{4097u, 1u}, std::pair{1u, 4097u}}) {
    // Starts as true, so the check fails unless the call really ran and gave nothing.
    bool drawn = true;
    const auto cost = test_support::cost_of([&] { drawn = face::poster(webp_claiming(width, height), 72, true).has_value(); });
    EXPECT_FALSE(drawn) << width << " x " << height;
    EXPECT_LT(cost.time, std::chrono::seconds(1));
    EXPECT_LT(cost.peak_growth_bytes, 16u << 20);
  }
}

TEST(CachedPoster, ARealSizePortraitPosterFillsTheKey) {
  const auto bytes = webp(1080, 1920, solid(1080, 1920, {200, 50, 50, 255}), false);
  const PosterHook hook = [&](const std::string&) { return std::optional(bytes); };
  FaceCache cache;
  // The unkeyed hook is left empty, which cached_poster has to accept.
  const auto face = cached_poster(cache, hook, {}, "portrait", 96);
  ASSERT_TRUE(face);
  EXPECT_EQ(face->size(), 96u * 96u * 3u);
}

TEST(CachedPoster, NoPosterIsTriedAgainAndAFullCacheIsEmptied) {
  FaceCache cache;
  int asked = 0;
  const auto bytes = webp(4, 4, solid(4, 4, {200, 50, 50, 255}), false);
  const PosterHook none = [&](const std::string&) -> std::optional<std::vector<std::uint8_t>> {
    ++asked;
    return std::nullopt;
  };
  EXPECT_FALSE(cached_poster(cache, none, {}, "clip", 72));
  EXPECT_FALSE(cached_poster(cache, none, {}, "clip", 72));
  // Both calls reached the hook: a missing poster is not remembered, so one that turns up later
  // can still be shown.
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(cache.empty());

  const PosterHook some = [&](const std::string&) -> std::optional<std::vector<std::uint8_t>> {
    ++asked;
    return bytes;
  };
  // Fills the cache to its limit with 256 different ids; none of these additions may empty it.
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(cached_poster(cache, some, {}, "v" + std::to_string(i), 8));
  EXPECT_EQ(cache.size(), 256U);
  asked = 0;
  EXPECT_TRUE(cached_poster(cache, some, {}, "v3", 8));
  EXPECT_EQ(asked, 0) << "served from the cache";
  // The 257th poster clears the whole cache before it is stored, rather than pushing out a single
  // entry, so it is the only one left.
  EXPECT_TRUE(cached_poster(cache, some, {}, "new", 8));
  EXPECT_EQ(cache.size(), 1U);
  EXPECT_TRUE(cache.contains("new"));
}

TEST(CachedPoster, AClipInTheNoKeySetIsDrawnWithoutKeying) {
  const auto bytes = webp(4, 4, solid(4, 4, kScreenGreen), false);
  const PosterHook hook = [&](const std::string&) { return std::optional(bytes); };
  FaceCache cache;
  api::Job job;
  job.id = "greenclip";
  job.noKey = true;
  api::NoKeys keys;
  // Only the set knows of the clip's flag; the poster code learns of it through the hook below.
  keys.note(job);
  const UnkeyedHook unkeyed = [&keys](const std::filesystem::path& clip) { return keys.contains(clip); };
  const auto face = cached_poster(cache, hook, unkeyed, "greenclip", 4);
  ASSERT_TRUE(face);
  EXPECT_EQ(pixel(*face, 4, 0, 0), (std::array<std::uint8_t, 3>{20, 220, 30}));
  // Same bytes, same cache and same size under another id, so only the no-key set can account for
  // the different pixel.
  const auto keyed = cached_poster(cache, hook, unkeyed, "otherclip", 4);
  ASSERT_TRUE(keyed);
  EXPECT_NE(pixel(*keyed, 4, 0, 0), (std::array<std::uint8_t, 3>{20, 220, 30}));
}

}  // namespace
}  // namespace streamdeck
