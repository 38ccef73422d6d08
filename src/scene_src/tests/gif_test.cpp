// The GIF decoder and input: its messages in their order of checks, LZW with
// a growing and a full table, interlacing, transparency, disposal, delays,
// the caps on memory, hostile files, and the frame chosen by the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>

#include "scene_src/testing/gif_bytes.hpp"
#include "scene_src/gif.hpp"
#include "test_support/temp_dir.hpp"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (g++ ships no header for it): sees every allocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace scene_src::gif {
namespace {

using namespace std::chrono_literals;
using scene_src::testing::Bytes;
using scene_src::testing::GifFile;
using scene_src::testing::Rgb;

const std::vector<Rgb> kFour = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// B, G, R, A of a canvas pixel.
std::array<std::uint8_t, 4> at(const GifAnim& anim, std::size_t frame, std::uint32_t x, std::uint32_t y) {
  const auto& p = anim.frames[frame].pixels;
  const std::size_t i = (std::size_t{y} * anim.width + x) * 4;
  return {p[i], p[i + 1], p[i + 2], p[i + 3]};
}
std::array<std::uint8_t, 4> bgra(const Rgb& c) { return {c[2], c[1], c[0], 255}; }
constexpr std::array<std::uint8_t, 4> kClear = {0, 0, 0, 0};

scene_src::testing::Image whole(std::uint16_t w, std::uint16_t h, const Bytes& indices) {
  return {0, 0, w, h, scene_src::testing::lzw_plain(indices, 2)};
}

GifAnim decoded(const Bytes& bytes) {
  auto anim = decode_capped(bytes);
  EXPECT_TRUE(anim) << anim.error();
  return anim ? std::move(*anim) : GifAnim{};
}

TEST(GifDecode, EveryMessageInItsOrderOfChecks) {
  const Bytes pixel = scene_src::testing::lzw_plain({1}, 2);
  const Bytes header = GifFile(2, 2, kFour).bytes(false);
  auto with = [&](Bytes more) {
    Bytes b = header;
    b.insert(b.end(), more.begin(), more.end());
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"five bytes", {'G', 'I', 'F', '8', '9'}, kNotAGif},
      {"another signature", GifFile(1, 1, kFour).bytes(), kNotAGif},  // patched below
      {"twelve bytes", {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0}, kCutShort},
      {"width 0", GifFile(0, 5, kFour).bytes(), kTooLarge},
      {"height 4097", GifFile(5, 4097, kFour).bytes(), kTooLarge},
      {"a global table past the end", Bytes(header.begin(), header.end() - 1), kCutShort},
      {"an unknown block", with({0x99}), kDamaged},
      {"an extension without its label", with({0x21}), kCutShort},
      {"a graphic control block past the end", with({0x21, 0xF9, 4, 0, 0}), kCutShort},
      {"a comment sub-block past the end", with({0x21, 0xFE, 5, 'a', 'b'}), kCutShort},
      {"a comment without its zero length byte", with({0x21, 0xFE, 2, 'a', 'b'}), kCutShort},
      {"an image descriptor past the end", with({0x2C, 0, 0, 0, 0, 2, 0}), kCutShort},
      {"a local table past the end", with({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x81, 1, 2, 3}), kCutShort},
      {"no code size byte", with({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0}), kCutShort},
      {"no first length byte", with({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2}), kCutShort},
      {"a data sub-block past the end", with({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 4, 1}), kCutShort},
      {"no length byte after a data sub-block", with({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 1, pixel[0]}), kCutShort},
      {"no colour table, and a bad code size", GifFile(1, 1).image({0, 0, 1, 1, pixel, 12}).bytes(), kNoColours},
      {"code size 0", with({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0x3B}), kBadCodeSize},
      {"code size 12", with({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 12, 0, 0x3B}), kBadCodeSize},
      {"only extensions", GifFile(2, 2, kFour).control(5).bytes(), kNoPictures},
      {"nothing after the header", header, kNoPictures},
  };
  cases[1].bytes[4] = '8';  // "GIF88a"
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto anim = decode_capped(c.bytes);
    ASSERT_FALSE(anim);
    EXPECT_EQ(anim.error(), c.message);
  }
}

TEST(GifDecode, RealSizeAnimationsThroughAGrowingAndAFullCodeTable) {
  // 256 colours, indices from a small random walk so that the strings
  // repeat: the table grows to 12-bit codes and fills up many times.
  std::vector<Rgb> palette(256);
  for (unsigned i = 0; i < 256; ++i) palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7};
  struct Case {
    std::uint16_t w, h;
    bool clear_when_full;  // else the encoder codes on with the full table
  } cases[] = {{1080, 1920, true}, {1079, 1919, false}};
  for (const Case& c : cases) {
    const std::uint16_t w = c.w, h = c.h;
    SCOPED_TRACE(::testing::Message() << w << " x " << h);
    std::mt19937 random(w);
    Bytes indices(std::size_t{w} * h);
    std::uint8_t value = 0;
    for (auto& index : indices) index = value = static_cast<std::uint8_t>(value + random() % 3);
    const Bytes data = scene_src::testing::lzw(indices, 8, c.clear_when_full);
    GifFile file(w, h, palette);
    file.control(4).image({0, 0, w, h, data, 8});
    file.control(4).image({0, 0, w, h, data, 8, {}, true});  // the same codes as interlaced rows
    const GifAnim anim = decoded(file.bytes());
    ASSERT_EQ(anim.frames.size(), 2u);
    Bytes expected(indices.size() * 4);
    for (std::size_t i = 0; i < indices.size(); ++i) {
      const auto p = bgra(palette[indices[i]]);
      std::copy(p.begin(), p.end(), expected.begin() + i * 4);
    }
    EXPECT_TRUE(anim.frames[0].pixels == expected);
    // Interlaced: decoded row i lands on canvas row rows[i].
    const auto rows = interlaced_rows(h, true);
    std::size_t wrong_rows = 0;
    for (std::uint32_t i = 0; i < h; ++i)
      wrong_rows += !std::equal(expected.begin() + std::size_t{i} * w * 4, expected.begin() + std::size_t{i + 1} * w * 4,
                                anim.frames[1].pixels.begin() + std::size_t{rows[i]} * w * 4);
    EXPECT_EQ(wrong_rows, 0u);
  }
}

TEST(GifDecode, InterlacedRowsLandInTheirPassOrder) {
  EXPECT_EQ(interlaced_rows(10, true), (std::vector<std::uint32_t>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
  EXPECT_EQ(interlaced_rows(3, false), (std::vector<std::uint32_t>{0, 1, 2}));
  // Decoded row i is drawn in colour i: canvas row 8 shows the second row decoded.
  std::vector<Rgb> palette(16);
  for (unsigned i = 0; i < 16; ++i) palette[i] = {static_cast<std::uint8_t>(i * 10), 0, 0};
  Bytes indices(10);
  for (std::uint8_t i = 0; i < 10; ++i) indices[i] = i;
  scene_src::testing::Image image{0, 0, 1, 10, scene_src::testing::lzw_plain(indices, 4), 4};
  image.interlaced = true;
  const GifAnim anim = decoded(GifFile(1, 10, palette).image(image).bytes());
  const std::uint32_t order[] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  for (std::uint8_t i = 0; i < 10; ++i) EXPECT_EQ(at(anim, 0, 0, order[i]), bgra(palette[i])) << int(i);
}

TEST(GifDecode, DisposalTransparencyAndShortData) {
  // Frame 0 fills the 4 x 4 canvas with colour 0. Frame 1 (disposal 3)
  // draws colour 1 at (1, 1) 2 x 2; frame 2 starts from frame 0 again and
  // (disposal 2) draws colour 2 over a rectangle sticking out at the bottom
  // right; frame 3 sees that part cleared. Frame 4 draws colour 3 with
  // index 3 transparent over the top row, and short data over row 1.
  GifFile file(4, 4, kFour);
  file.image(whole(4, 4, Bytes(16, 0)));
  file.control(10, 3).image({1, 1, 2, 2, scene_src::testing::lzw_plain(Bytes(4, 1), 2)});
  file.control(10, 2).image({2, 2, 5, 5, scene_src::testing::lzw_plain(Bytes(25, 2), 2)});
  file.control(10, 0, 3).image({0, 0, 4, 1, scene_src::testing::lzw_plain({3, 1, 3, 1}, 2)});
  // Three indices of a 4 x 2 image, then the data ends without an end code.
  file.image({0, 1, 4, 2, scene_src::testing::lzw_plain({2, 2, 2}, 2, false)});
  const GifAnim anim = decoded(file.bytes());
  ASSERT_EQ(anim.frames.size(), 5u);
  const auto red = bgra(kFour[0]), green = bgra(kFour[1]), blue = bgra(kFour[2]);
  EXPECT_EQ(at(anim, 1, 1, 1), green);                         // drawn
  EXPECT_EQ(at(anim, 2, 1, 1), red);                           // restored before frame 2
  EXPECT_EQ(at(anim, 2, 3, 3), blue);                          // clipped to the canvas
  EXPECT_EQ(at(anim, 3, 3, 3), kClear);                        // cleared by disposal 2
  EXPECT_EQ(at(anim, 3, 1, 2), red);                           // outside the rectangle
  EXPECT_EQ(at(anim, 3, 0, 0), red);                           // transparent index: not drawn
  EXPECT_EQ(at(anim, 3, 1, 0), green);
  EXPECT_EQ(at(anim, 4, 0, 1), blue);                          // the three decoded indices
  EXPECT_EQ(at(anim, 4, 2, 1), blue);
  EXPECT_EQ(at(anim, 4, 3, 1), red);                           // the rest as it was
  EXPECT_EQ(at(anim, 4, 2, 2), kClear);
  for (const auto& frame : anim.frames) EXPECT_EQ(frame.pixels.size(), 4u * 4 * 4);
}

TEST(GifDecode, FirstFrameTransparencyAndIndicesPastThePaletteStayClear) {
  const GifAnim anim =
      decoded(GifFile(3, 1, {{1, 2, 3}, {4, 5, 6}}).control(0, 0, 1).image({0, 0, 3, 1, scene_src::testing::lzw_plain({0, 1, 2}, 2)})
                  .bytes());
  EXPECT_EQ(at(anim, 0, 0, 0), bgra({1, 2, 3}));
  EXPECT_EQ(at(anim, 0, 1, 0), kClear);  // transparent
  EXPECT_EQ(at(anim, 0, 2, 0), kClear);  // index 2 of a 2-entry palette
}

TEST(GifDecode, DelaysAndAMissingTrailer) {
  GifFile file(1, 1, kFour);
  file.image(whole(1, 1, {0}));                  // no graphic control: 100 ms
  file.control(0).image(whole(1, 1, {0}));       // 0: 100 ms
  file.control(1).image(whole(1, 1, {0}));       // 1: 100 ms
  file.control(2).image(whole(1, 1, {0}));       // 2: 20 ms
  file.raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 1, 0, 0});  // a loop count
  file.control(300).image(whole(1, 1, {0}));     // 3 s, and the file ends right after it
  const GifAnim anim = decoded(file.bytes(false));
  std::vector<std::uint32_t> delays;
  for (const auto& frame : anim.frames) delays.push_back(frame.delay);
  EXPECT_EQ(delays, (std::vector<std::uint32_t>{100, 100, 100, 20, 3000}));
}

TEST(GifDecode, StoredFramesAreCappedBeforeEachImage) {
  // Each 1 x 1 image stores a whole 4096 x 4096 canvas: 64 MiB.
  GifFile file(4096, 4096, kFour);
  for (int i = 0; i < 4; ++i) file.image(whole(1, 1, {0}));
  EXPECT_EQ(decoded(file.bytes()).frames.size(), 4u);
  file.image(whole(1, 1, {0}));
  const auto five = decode_capped(file.bytes());
  ASSERT_FALSE(five);
  EXPECT_EQ(five.error(), kTooManyFrames);
}

TEST(GifDecode, TinyFramesAreCappedByTheirNumber) {
  // Each frame's bookkeeping outweighs a 1 x 1 canvas: 65,536 frames pass,
  // one more fails as too big once opened.
  GifFile file(1, 1, kFour);
  const Bytes image = GifFile(1, 1, kFour).image(whole(1, 1, {1})).bytes(false);
  const Bytes one_image(image.begin() + 13 + 12, image.end());  // after the header and the colour table
  for (int i = 0; i < 65'536; ++i) file.raw(one_image);
  EXPECT_EQ(decoded(file.bytes()).frames.size(), 65'536u);
  file.raw(one_image);
  const auto more = decode_capped(file.bytes());
  ASSERT_FALSE(more);
  EXPECT_EQ(more.error(), kTooManyFrames);
}

TEST(GifDecode, AHugeImageRectangleCostsNoMoreThanTheCanvas) {
  // A 65,535 x 65,535 rectangle in a 10 x 10 GIF whose data covers its first
  // ten rows: only the canvas part is drawn, and no buffer of the
  // rectangle's size is ever made.
  Bytes indices(std::size_t{65'535} * 10, 1);
  for (std::size_t row = 0; row < 10; ++row) indices[row * 65'535] = 2;  // column 0 blue
  const Bytes file = GifFile(10, 10, kFour).image({0, 0, 65'535, 65'535, scene_src::testing::lzw(indices, 2)}).bytes();
#if defined(__SANITIZE_ADDRESS__)
  static std::atomic<std::size_t> largest{0};
  __sanitizer_install_malloc_and_free_hooks(
      [](const volatile void*, std::size_t size) {
        for (std::size_t seen = largest; size > seen && !largest.compare_exchange_weak(seen, size);) {
        }
      },
      nullptr);
#endif
  const GifAnim anim = decoded(file);
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
  EXPECT_LT(largest.load(), std::size_t{1} << 20);
#endif
  ASSERT_EQ(anim.frames.size(), 1u);
  for (std::uint32_t y = 0; y < 10; ++y) {
    EXPECT_EQ(at(anim, 0, 0, y), bgra(kFour[2]));
    EXPECT_EQ(at(anim, 0, 9, y), bgra(kFour[1]));
  }
}

TEST(GifDecode, CutAndScrambledFilesNeverReadOutOfBounds) {
  std::vector<Rgb> palette(8, Rgb{9, 9, 9});
  Bytes indices(40 * 30);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(i * 7 % 8);
  scene_src::testing::Image image{3, 2, 40, 30, scene_src::testing::lzw(indices, 3), 3};
  image.interlaced = true;
  const Bytes good = GifFile(37, 29, palette).control(3, 2, 5).image(image).control(0, 3).image(image).bytes();
  ASSERT_TRUE(decode_capped(good));
  for (std::size_t keep = 0; keep < good.size(); ++keep) (void)decode_capped(std::span(good).first(keep));
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    Bytes bad = good;
    for (int flips = 1 + random() % 4; flips > 0; --flips) bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
    if (const auto anim = decode_capped(bad)) {
      for (const auto& frame : anim->frames) ASSERT_EQ(frame.pixels.size(), std::size_t{anim->width} * anim->height * 4);
    }
  }
}

class GifInputTest : public ::testing::Test {
 protected:
  std::unique_ptr<GifInput> open(const Bytes& bytes) {
    const auto path = dir_ / "anim.gif";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto input = GifInput::open(path);
    EXPECT_TRUE(input) << input.error();
    return input ? std::move(*input) : nullptr;
  }
  test_support::TempDir dir_;
};

TEST_F(GifInputTest, TheFrameFollowsTheTimeSinceTheFirstCall) {
  GifFile file(2, 1, kFour);
  for (std::uint8_t i = 0; i < 3; ++i) file.control(10 * (i + 1)).image(whole(2, 1, {i, i}));
  auto input = open(file.bytes());
  ASSERT_TRUE(input);
  EXPECT_EQ(input->size(), (std::pair<std::uint32_t, std::uint32_t>{2, 1}));
  EXPECT_FALSE(input->gone());
  EXPECT_EQ(input->vram(), 0u);
  const Instant t0 = Instant{} + 5s;
  struct Step {
    std::chrono::milliseconds at;
    std::uint8_t colour;
    std::uint64_t seq;
  } steps[] = {{0ms, 0, 1},   {99ms, 0, 1},  {250ms, 1, 2}, {299ms, 1, 2},
               {300ms, 2, 3}, {650ms, 0, 4}, {900ms, 2, 5}, {905ms, 2, 5}};
  for (const Step& s : steps) {
    const auto view = input->latest(t0 + s.at);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->seq, s.seq) << s.at.count();
    EXPECT_EQ(view->pixels[2], kFour[s.colour][0]) << s.at.count();
    EXPECT_EQ(view->w, 2u);
    EXPECT_EQ(view->stride, 8u);
  }
  // Earlier than the first call counts as no time at all.
  const auto early = input->latest(t0 - 1s);
  EXPECT_EQ(early->pixels[2], kFour[0][0]);
  EXPECT_EQ(early->seq, 6u);
}

TEST_F(GifInputTest, OneFrameKeepsSequenceOne) {
  auto input = open(GifFile(1, 1, kFour).image(whole(1, 1, {2})).bytes());
  ASSERT_TRUE(input);
  for (auto t : {0s, 1s, 100s}) EXPECT_EQ(input->latest(Instant{} + t)->seq, 1u);
}

}  // namespace
}  // namespace scene_src::gif
