// The FFmpeg file decoder on fixtures made by data/make-fixtures.sh.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_support/guarded_buffer.hpp"
#include "test_support/temp_dir.hpp"
#include "test_support/test_data.hpp"
#include "vcam_core/av_decoder.hpp"
#include "vcam_core/file_decoder.hpp"

namespace vcam_core {
namespace {

std::string fixture(const std::string& name) { return (test_support::test_data() / name).string(); }

constexpr std::uint64_t kStep = 1'000'000;  // one frame at 10 fps, in 100 ns

std::unique_ptr<AvDecoder> open_clip() {
  auto decoder = AvDecoder::open(fixture("colour-2.5s.mp4"));
  EXPECT_TRUE(decoder) << decoder.error();
  return decoder ? std::move(*decoder) : nullptr;
}

TEST(FileDecoderTest, EveryFrameComesAsPackedBgraWithItsTime) {
  auto decoder = open_clip();
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->size(), (std::pair<std::uint32_t, std::uint32_t>{64, 48}));
  EXPECT_EQ(decoder->duration_100ns(), 0u);  // the player does not use the length
  std::uint64_t expected_pts = 0;
  int frames = 0;
  while (true) {
    auto frame = decoder->next_frame();
    ASSERT_TRUE(frame) << frame.error();
    if (!*frame) break;
    const auto& f = **frame;
    EXPECT_EQ(f.pts, expected_pts);
    expected_pts += kStep;
    ++frames;
    ASSERT_EQ(f.data.size(), 64u * 48 * 4);
    EXPECT_EQ(f.format, PixelFormat::Bgra);
    EXPECT_EQ(f.lane, 0u);
    for (std::size_t at : {std::size_t{0}, f.data.size() / 2, f.data.size() - 4}) {
      EXPECT_NEAR(f.data[at], 0xC0, 4);
      EXPECT_NEAR(f.data[at + 1], 0x50, 4);
      EXPECT_NEAR(f.data[at + 2], 0x30, 4);
      EXPECT_EQ(f.data[at + 3], 255);
    }
  }
  EXPECT_EQ(frames, 25);
  auto again = decoder->next_frame();
  ASSERT_TRUE(again);
  EXPECT_FALSE(*again);
}

// A file's first frame is decoded on its own, without waiting for the frames
// a codec holds back to order B-frames, and reading then goes on from its key
// frame: every frame, its time and its bytes, as a read from a seek to 0,
// which orders them the usual way. The two reads go side by side, frame for
// frame: a portrait clip's frames take hundreds of megabytes when kept.
TEST(FileDecoderTest, TheFirstFrameAloneLeavesEveryFrameAsTheUsualReadGivesIt) {
  for (const char* name : {"colour-2.5s.mp4", "portrait-3s.mp4", "green-3s.mp4", "split-17x9.mp4"}) {
    SCOPED_TRACE(name);
    auto usual = AvDecoder::open(fixture(name));
    auto first_alone = AvDecoder::open(fixture(name));
    ASSERT_TRUE(usual) << usual.error();
    ASSERT_TRUE(first_alone) << first_alone.error();
    EXPECT_TRUE((*usual)->seek(0));
    std::size_t frames = 0;
    for (;; ++frames) {
      auto want = (*usual)->next_frame();
      auto got = (*first_alone)->next_frame();
      const bool wanted = want && *want;
      ASSERT_EQ(got && *got, wanted) << "frame " << frames;
      if (!wanted) break;
      EXPECT_EQ((*got)->pts, (*want)->pts) << "frame " << frames;
      EXPECT_TRUE((*got)->data == (*want)->data) << "frame " << frames;
      // Handed back as a player does: a new frame of a portrait clip each
      // time costs more than its decoding.
      (*usual)->recycle(std::move(**want));
      (*first_alone)->recycle(std::move(**got));
    }
    EXPECT_GE(frames, 3u);
  }
}

TEST(FileDecoderTest, SeeksGoToTheFirstFrameAtOrAfterTheTimeAndStopAtTheEnd) {
  auto decoder = open_clip();
  ASSERT_TRUE(decoder);
  struct Case {
    std::uint64_t to;
    std::optional<std::uint64_t> first;
  } cases[] = {{12 * kStep, 12 * kStep}, {12 * kStep + kStep / 2, 13 * kStep}, {0, 0},
               {30'000'000, std::nullopt},  // clamped to 2.5 s: nothing is at or after it
               {24 * kStep, 24 * kStep}};
  for (const auto& c : cases) {
    ASSERT_TRUE(decoder->seek(c.to)) << c.to;
    auto frame = decoder->next_frame();
    ASSERT_TRUE(frame) << frame.error();
    ASSERT_EQ(frame->has_value(), c.first.has_value()) << c.to;
    if (c.first) {
      EXPECT_EQ((*frame)->pts, *c.first) << c.to;
    }
  }
}

TEST(FileDecoderTest, TheNativeDecoderKnowsTheDurationAndNeedsAWholeFrame) {
  auto file = FileDecoder::open(fixture("colour-2.5s.mp4"));
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ((*file)->duration_100ns(), 25'000'000u);
  std::vector<std::uint8_t> small(64 * 48 * 4 - 1);
  auto frame = (*file)->next_frame(small);
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error(), "buffer too small: 12287 < 12288");
  // The decoder is still usable.
  small.push_back(0);
  auto whole = (*file)->next_frame(small);
  ASSERT_TRUE(whole) << whole.error();
  EXPECT_EQ(**whole, 0u);
}

TEST(FileDecoderTest, FilesThatCannotBeOpenedSayWhy) {
  const test_support::TempDir dir;
  const auto pipe = (dir / "pipe.mp4").string();  // no writer: refused, not waited on
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto missing = fixture("missing.mp4");
  const auto tone = fixture("tone.wav");
  const auto folder = test_support::test_data().string();
  struct Case {
    std::filesystem::path path;
    std::string message;  // the whole message, or its beginning when it ends in "…"
  } cases[] = {
      {missing, "cannot open " + missing + ": file not found or not readable: " + missing},
      {folder, "cannot open " + folder + ": file not found or not readable: " + folder},
      {pipe, "cannot open " + pipe + ": file not found or not readable: " + pipe},
      {tone, "cannot open " + tone + ": no video track in " + tone},
      {fixture("truncated-header.mp4"),
       "cannot open " + fixture("truncated-header.mp4") + ": no video track in " + fixture("truncated-header.mp4")},
      {fixture("make-fixtures.sh"), "cannot open " + fixture("make-fixtures.sh") + ": cannot read media: …"},
      {std::string("clip\0.mp4", 9), "nul byte found in provided data at position: 4"},
  };
  for (const auto& c : cases) {
    auto decoder = AvDecoder::open(c.path);
    ASSERT_FALSE(decoder) << c.path;
    if (c.message.ends_with("…")) {
      EXPECT_TRUE(decoder.error().starts_with(c.message.substr(0, c.message.size() - 3))) << decoder.error();
    } else {
      EXPECT_EQ(decoder.error(), c.message);
    }
  }
}

TEST(FileDecoderTest, AFrameGivenBackIsDecodedIntoAgain) {
  auto decoder = open_clip();
  ASSERT_TRUE(decoder);
  auto first = decoder->next_frame();
  ASSERT_TRUE(first && *first);
  const std::uint8_t* buffer = (*first)->data.data();
  std::vector<std::uint8_t> first_pixels = (*first)->data;
  decoder->recycle(std::move(**first));

  auto second = decoder->next_frame();
  ASSERT_TRUE(second && *second);
  EXPECT_EQ((*second)->data.data(), buffer);
  EXPECT_EQ((*second)->data.size(), 64u * 48 * 4);
  EXPECT_EQ((*second)->pts, kStep);

  // Rewound, the first picture comes back whole in the reused buffer.
  decoder->recycle(std::move(**second));
  ASSERT_TRUE(decoder->seek(0));
  auto again = decoder->next_frame();
  ASSERT_TRUE(again && *again);
  EXPECT_EQ((*again)->data.data(), buffer);
  EXPECT_EQ((*again)->data, first_pixels);

  vcam_core::DecodedFrame wrong_size;
  wrong_size.data.resize(16);
  decoder->recycle(std::move(wrong_size));
  auto next = decoder->next_frame();
  ASSERT_TRUE(next && *next);
  EXPECT_EQ((*next)->data.size(), 64u * 48 * 4);
}

TEST(FileDecoderTest, ATruncatedFileEndsEarlyOrFailsAndStaysUsable) {
  auto decoder = AvDecoder::open(fixture("truncated.mp4"));
  ASSERT_TRUE(decoder) << decoder.error();
  // Either way is clean: an error, or an early end.
  int frames = 0;
  for (int i = 0; i < 100; ++i) {
    auto frame = (*decoder)->next_frame();
    if (!frame) {
      EXPECT_TRUE(frame.error().starts_with("decode failed: ")) << frame.error();
      break;
    }
    if (!*frame) break;
    ++frames;
  }
  EXPECT_LT(frames, 25);
  ASSERT_TRUE((*decoder)->seek(0));
  auto first = (*decoder)->next_frame();
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(*first);
  EXPECT_EQ((*first)->pts, 0u);
}

// The split clips of make-fixtures.sh: the left half (columns below width / 2)
// B 0xC0, G 0x50, R 0x30, the rest B 0x30, G 0x50, R 0xC0.
struct SplitClip {
  const char* file;
  std::uint32_t width, height;
};

class FileDecoderGuardTest : public ::testing::TestWithParam<SplitClip> {};

void expect_pixel(const std::uint8_t* px, std::uint8_t b, std::uint8_t r, const std::string& where) {
  EXPECT_NEAR(px[0], b, 6) << where;
  EXPECT_NEAR(px[1], 0x50, 6) << where;
  EXPECT_NEAR(px[2], r, 6) << where;
  EXPECT_EQ(px[3], 255) << where;
}

// Each frame goes into a buffer of exactly width x height x 4 bytes followed
// by an inaccessible page: a byte written past the frame ends the test
// program, in every build. The first and last pixel of a few rows show that
// the rows are packed and complete.
TEST_P(FileDecoderGuardTest, FramesOfEveryWidthStayInsideTheCallersBuffer) {
  const SplitClip& clip = GetParam();
  auto file = FileDecoder::open(fixture(clip.file));
  ASSERT_TRUE(file) << file.error();
  ASSERT_EQ((*file)->width(), clip.width);
  ASSERT_EQ((*file)->height(), clip.height);
  test_support::GuardedBuffer frame((*file)->frame_bytes());
  int frames = 0;
  while (true) {
    auto time = (*file)->next_frame(frame.span());
    ASSERT_TRUE(time) << time.error();
    if (!*time) break;
    ++frames;
    for (std::uint32_t y : {0u, clip.height / 2, clip.height - 1}) {
      const std::uint8_t* row = frame.data() + std::size_t{y} * clip.width * 4;
      if (clip.width > 1) expect_pixel(row, 0xC0, 0x30, fmt::format("left of row {}", y));
      expect_pixel(row + (clip.width - 1) * 4, 0x30, 0xC0, fmt::format("right of row {}", y));
    }
  }
  EXPECT_EQ(frames, 3);
}

// The colour of one NV12 sample as BGRA, by the BT.601 limited-range matrix
// these clips use.
std::array<std::uint8_t, 4> nv12_to_bgra(std::uint8_t y, std::uint8_t cb, std::uint8_t cr) {
  const double l = 1.164 * (y - 16.0), u = cb - 128.0, v = cr - 128.0;
  const auto channel = [](double c) { return static_cast<std::uint8_t>(std::clamp(c + 0.5, 0.0, 255.0)); };
  return {channel(l + 2.018 * u), channel(l - 0.391 * u - 0.813 * v), channel(l + 1.596 * v), 255};
}

// NV12 frames in the same guarded buffer: the luma rows and then the CbCr rows
// (half size, rounded up) fill it exactly, and both planes show the two halves.
TEST_P(FileDecoderGuardTest, Nv12FramesHoldBothPlanesPackedInsideTheCallersBuffer) {
  const SplitClip& clip = GetParam();
  auto file = FileDecoder::open(fixture(clip.file), FrameLayout::Nv12);
  ASSERT_TRUE(file) << file.error();
  EXPECT_FALSE((*file)->bt709());
  EXPECT_FALSE((*file)->full_range());
  const std::uint32_t chroma_width = (clip.width + 1) / 2, chroma_height = (clip.height + 1) / 2;
  ASSERT_EQ((*file)->frame_bytes(), std::uint64_t{clip.width} * clip.height + 2ull * chroma_width * chroma_height);
  test_support::GuardedBuffer frame((*file)->frame_bytes());
  auto time = (*file)->next_frame(frame.span());
  ASSERT_TRUE(time) << time.error();
  ASSERT_TRUE(*time);
  const std::uint8_t* chroma = frame.data() + std::size_t{clip.width} * clip.height;
  for (std::uint32_t y : {0u, clip.height / 2, clip.height - 1}) {
    for (std::uint32_t x : {0u, clip.width - 1}) {
      if (x == 0 && clip.width == 1) continue;  // one column is the right half
      const std::uint8_t* pair = chroma + (std::size_t{y / 2} * chroma_width + x / 2) * 2;
      const auto bgra = nv12_to_bgra(frame.data()[std::size_t{y} * clip.width + x], pair[0], pair[1]);
      const bool left = x < clip.width / 2;
      expect_pixel(bgra.data(), left ? 0xC0 : 0x30, left ? 0x30 : 0xC0, fmt::format("NV12 at {}, {}", x, y));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileDecoderGuardTest,
                         ::testing::Values(SplitClip{"split-1080x1920.mp4", 1080, 1920},
                                           SplitClip{"split-540x960.mp4", 540, 960},
                                           SplitClip{"split-1x1.mp4", 1, 1}, SplitClip{"split-17x9.mp4", 17, 9},
                                           SplitClip{"split-1920x1080.mp4", 1920, 1080}),
                         [](const auto& info) {
                           return fmt::format("W{}xH{}", info.param.width, info.param.height);
                         });

}  // namespace
}  // namespace vcam_core
