#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "api/no_key.hpp"
#include "fake_decoder.hpp"
#include "player/frame/cover.hpp"
#include "player_engine/clips/clip_preview.hpp"
#include "player_engine/clips/opener.hpp"
#include "test_support/from_program.hpp"
#include "test_support/guarded_buffer.hpp"

namespace player_engine::clip_preview {
namespace {

using namespace std::chrono_literals;
using player_engine::testing::DecoderLog;
using player_engine::testing::every;
using player_engine::testing::FakeDecoder;
using player_engine::testing::Script;
using SteadyClock = std::chrono::steady_clock;

constexpr std::uint64_t k40ms = 400'000;

std::uint64_t seq_of(const std::vector<std::uint8_t>& wire) {
  std::uint64_t seq = 0;
  for (std::size_t i = 0; i < 8; ++i) seq |= std::uint64_t{wire[i]} << (8 * i);
  return seq;
}

// Polls until a picture numbered `seq` or higher is there; its wire form.
std::vector<std::uint8_t> wait_for_picture(const ClipPreview& preview, std::uint64_t seq) {
  const auto until = SteadyClock::now() + 10s;
  while (SteadyClock::now() < until) {
    if (auto wire = preview.frame_after(0); wire && seq_of(*wire) >= seq) return *wire;
    std::this_thread::sleep_for(1ms);
  }
  return {};
}

// A preview whose opener plays the script of each named file.
struct Preview : ::testing::Test {
  std::map<std::string, Script> files;
  std::shared_ptr<DecoderLog> log = std::make_shared<DecoderLog>();
  std::vector<std::string> opened;
  std::mutex opened_mutex;
  std::shared_ptr<api::NoKeys> no_keys = std::make_shared<api::NoKeys>();
  ClipPreview preview{[this](const std::filesystem::path& clip) -> std::expected<DecoderPtr, std::string> {
    {
      std::lock_guard lock(opened_mutex);
      opened.push_back(clip.string());
    }
    auto found = files.find(clip.string());
    if (found == files.end()) return std::unexpected("cannot open " + clip.string() + ": no such file");
    return DecoderPtr(std::make_shared<FakeDecoder>(found->second, log));
  }, no_keys};

  std::vector<std::uint8_t> wait_for(std::uint64_t seq) { return wait_for_picture(preview, seq); }
};

TEST_F(Preview, PicturesAreNumberedAndOnlyANewerOneIsGiven) {
  EXPECT_FALSE(preview.frame_after(0));  // before any play
  files["/clips/a.mp4"] = every(k40ms, 3);
  ASSERT_TRUE(preview.play("/clips/a.mp4"));
  const auto first = wait_for(1);
  ASSERT_EQ(first.size(), kWireBytes);
  const auto last = wait_for(3);  // the clip ends after its third picture and keeps it
  ASSERT_EQ(seq_of(last), 3u);
  EXPECT_FALSE(preview.frame_after(3));
  EXPECT_EQ(seq_of(*preview.frame_after(2)), 3u);
  EXPECT_EQ(log->recycled.load(), 3);

  // A second play joins the first thread first; numbering goes on.
  files["/clips/b.mp4"] = every(k40ms, 1);
  ASSERT_TRUE(preview.play("/clips/b.mp4"));
  EXPECT_EQ(seq_of(wait_for(4)), 4u);

  preview.stop();
  EXPECT_FALSE(preview.frame_after(0));
}

TEST_F(Preview, AFileThatCannotBeOpenedIsTheAnswerAndLeavesNoPicture) {
  const auto played = preview.play("/clips/missing.mp4");
  ASSERT_FALSE(played);
  EXPECT_EQ(played.error(), "cannot open /clips/missing.mp4: no such file");
  EXPECT_FALSE(preview.frame_after(0));
}

TEST_F(Preview, PicturesFollowTheClipsTimeStampsFromItsFirstFrame) {
  files["/clips/a.mp4"] = every(k40ms, 4, 10'000'000);  // the first stamp is 1 s
  const auto start = SteadyClock::now();
  ASSERT_TRUE(preview.play("/clips/a.mp4"));
  // A busy machine may make the poll miss a picture in between; what counts is
  // when the first and the last arrive.
  ASSERT_GE(seq_of(wait_for(1)), 1u);
  const auto first_arrival = SteadyClock::now() - start;
  ASSERT_EQ(seq_of(wait_for(4)), 4u);
  const auto last_arrival = SteadyClock::now() - start;
  EXPECT_LT(first_arrival, 500ms);  // at once, not after the first stamp's second
  EXPECT_GE(last_arrival, 115ms);   // three steps of 40 ms
}

TEST_F(Preview, StopEndsAWaitingPreviewPromptlyAndEmptiesThePicture) {
  files["/clips/slow.mp4"] = every(100'000'000, 2);  // 10 s apart
  ASSERT_TRUE(preview.play("/clips/slow.mp4"));
  ASSERT_EQ(seq_of(wait_for(1)), 1u);
  const auto before = SteadyClock::now();
  preview.stop();
  EXPECT_LT(SteadyClock::now() - before, 1s);
  EXPECT_FALSE(preview.frame_after(0));
  EXPECT_TRUE(log->dropped.load());
}

// What a stream of the pictures reads: each new picture as it is drawn, and
// the number of the preview playing, until it reaches its end or is stopped.
TEST_F(Preview, AReaderWaitsForEachPictureAndLearnsWhenThePreviewIsOver) {
  EXPECT_EQ(preview.playing(), 0u);
  EXPECT_FALSE(preview.next_frame(0, 1ms));
  files["/clips/a.mp4"] = every(k40ms, 2);
  ASSERT_TRUE(preview.play("/clips/a.mp4"));
  const std::uint64_t first = preview.playing();
  EXPECT_NE(first, 0u);
  std::uint64_t seen = 0;
  while (seen < 2) {
    const auto wire = preview.next_frame(seen, 10s);
    ASSERT_TRUE(wire);
    ASSERT_EQ(wire->size(), kWireBytes);
    seen = seq_of(*wire);
  }
  EXPECT_EQ(seen, 2u);
  // At the clip's end the preview is over and its last picture stays.
  const auto until = SteadyClock::now() + 10s;
  while (preview.playing() != 0 && SteadyClock::now() < until) (void)preview.next_frame(seen, 100ms);
  EXPECT_EQ(preview.playing(), 0u);
  EXPECT_EQ(seq_of(*preview.frame_after(0)), 2u);

  // A stop wakes a reader waiting for a picture that would come much later.
  files["/clips/slow.mp4"] = every(100'000'000, 2);  // 10 s apart
  ASSERT_TRUE(preview.play("/clips/slow.mp4"));
  const std::uint64_t second = preview.playing();
  EXPECT_GT(second, first);
  ASSERT_EQ(seq_of(*preview.next_frame(seen, 10s)), 3u);
  std::thread stopper([&] { preview.stop(); });  // before the reader waits or while it does
  const auto before = SteadyClock::now();
  EXPECT_FALSE(preview.next_frame(3, 30s));
  EXPECT_LT(SteadyClock::now() - before, 10s);
  stopper.join();
  EXPECT_EQ(preview.playing(), 0u);
}

TEST_F(Preview, GreenIsKeyedAwayUnlessTheClipsJobAskedForNoKeying) {
  const Script green{.pts = {0}, .bgra = std::array<std::uint8_t, 4>{0, 255, 0, 255}};
  files["/clips/keyed.mp4"] = green;
  files["/clips/job-9.mp4"] = green;
  api::Job unkeyed;
  unkeyed.id = "job-9";
  unkeyed.noKey = true;
  no_keys->note(unkeyed);
  for (const auto& [name, alpha] : {std::pair("/clips/keyed.mp4", 0), std::pair("/clips/job-9.mp4", 255)}) {
    const std::uint64_t seen = preview.frame_after(0) ? seq_of(*preview.frame_after(0)) : 0;
    ASSERT_TRUE(preview.play(name));
    const auto wire = wait_for(seen + 1);
    ASSERT_EQ(wire.size(), kWireBytes) << name;
    const std::size_t middle = 8 + (std::size_t{240} * kPreviewWidth + 135) * 4;
    EXPECT_EQ(wire[middle + 3], alpha) << name;
    if (alpha == 255) {  // RGBA: still green
      EXPECT_EQ(std::vector<int>(wire.begin() + middle, wire.begin() + middle + 3), (std::vector<int>{0, 255, 0}))
          << name;
    }
  }
  no_keys->forget();
}

// The preview's road on real clips of every width (the split clips of
// libs/vcam-core/tests/data/make-fixtures.sh, three frames each, left half
// R 0x30, G 0x50, B 0xC0 and right half R 0xC0, G 0x50, B 0x30): the
// player's opener, its decoder, and each picture drawn into a buffer whose end
// touches an inaccessible page, so a byte written past it ends the test
// program in every build. The running preview shows the same last picture.
class RealClipPreview : public ::testing::TestWithParam<const char*> {};

void expect_rgba(const std::uint8_t* px, std::uint8_t r, std::uint8_t b, const char* where) {
  EXPECT_NEAR(px[0], r, 6) << where;
  EXPECT_NEAR(px[1], 0x50, 6) << where;
  EXPECT_NEAR(px[2], b, 6) << where;
  EXPECT_EQ(px[3], 255) << where;
}

TEST_P(RealClipPreview, EveryWidthIsDrawnInsideThePicture) {
  const std::filesystem::path clip = std::filesystem::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / GetParam();
  auto decoder = open_decoder(clip);
  ASSERT_TRUE(decoder) << decoder.error();
  const auto [width, height] = (*decoder)->size();
  test_support::GuardedBuffer picture(kPreviewBytes);
  int frames = 0;
  while (true) {
    auto next = (*decoder)->next_frame();
    ASSERT_TRUE(next) << next.error();
    if (!*next) break;
    ++frames;
    ASSERT_EQ((*next)->data.size(), std::size_t{width} * height * 4);
    ASSERT_TRUE(player::frame::key_cover_rgba(picture.span(), kPreviewWidth, kPreviewHeight, **next, true));
    for (std::uint32_t y : {0u, kPreviewHeight - 1}) {
      const std::uint8_t* row = picture.data() + std::size_t{y} * kPreviewWidth * 4;
      if (width > 1) expect_rgba(row, 0x30, 0xC0, "left");
      expect_rgba(row + (kPreviewWidth - 1) * 4, 0xC0, 0x30, "right");
    }
  }
  EXPECT_EQ(frames, 3);

  ClipPreview preview(open_decoder);
  ASSERT_TRUE(preview.play(clip));
  const auto wire = wait_for_picture(preview, 3);
  ASSERT_EQ(wire.size(), kWireBytes);
  EXPECT_TRUE(std::equal(wire.begin() + 8, wire.end(), picture.data()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RealClipPreview,
                         ::testing::Values("split-1080x1920.mp4", "split-540x960.mp4", "split-1x1.mp4",
                                           "split-17x9.mp4", "split-1920x1080.mp4"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                           return name;
                         });

}  // namespace
}  // namespace player_engine::clip_preview
