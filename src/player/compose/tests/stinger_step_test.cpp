// The stinger step of each composed frame, with a scripted stinger player:
// into the compositor's slots on the GPU path, into byte slots blended over
// the frame on the processor path.
#include <gtest/gtest.h>

#include "composer_fakes.hpp"
#include "player/compose/composer.hpp"
#include "player/compose/studio.hpp"
#include "player/frame/output.hpp"
#include "player/frame/testing/test_frames.hpp"
#include "test_support/held_clock.hpp"

namespace {

using namespace player::frame::testing;
namespace compose = player::compose;
using player::compose::testing::FakeGpu;
using player::frame::kBgraBytes;

constexpr std::uint32_t kW = vcam_core::kOutputSize.width, kH = vcam_core::kOutputSize.height;

// Premultiplied RGBA of one colour over the whole output, `w` x `h`.
std::vector<std::uint8_t> rgba(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  return repeated(std::size_t{w} * h, px);
}

// A stinger player whose every tick writes `frame` into `slot` (when set)
// and shows it (when `show`); `present` false stands for no player.
struct ScriptedPlayer {
  bool present = true;
  std::optional<std::size_t> slot;
  std::vector<std::uint8_t> frame;
  bool show = true;
  int ticks = 0;
  std::vector<bool> taken;  // what each write reported

  compose::StingerStep step() {
    return [this](show_trans::player::Sink& sink) {
      if (!present) return false;
      ++ticks;
      if (slot) {
        taken.push_back(sink.write(*slot, frame));
        sink.show(show, *slot);
      } else {
        sink.show(false, 0);
      }
      return true;
    };
  }
};

class StingerStep : public ::testing::TestWithParam<bool> {
 protected:
  bool on_gpu() const { return GetParam(); }
  compose::Composer& make() {
    compose::ComposerOptions o;
    compose::StudioSources s;
    o.clock = test_support::HeldClock::moving();
    if (on_gpu())
      o.make_gpu = [this]() -> std::expected<std::unique_ptr<compose::GpuCompositor>, std::string> {
        return std::make_unique<FakeGpu>(gpu);
      };
    composer.emplace(std::move(o));
    studio.emplace(*composer, std::move(s));
    composer->update(compose::StingerPlayer{player.step()});
    return *composer;
  }
  std::array<std::uint8_t, 4> out_pixel() const { return pixel(composer->bgra(), kW, kW / 2, kH / 2); }
  // The NV12 output's luma at the centre.
  std::uint8_t out_luma() const { return composer->nv12()[std::size_t{kH / 2} * kW + kW / 2]; }

  std::shared_ptr<FakeGpu::Record> gpu = std::make_shared<FakeGpu::Record>();
  ScriptedPlayer player;
  std::optional<compose::Composer> composer;
  std::optional<compose::Studio> studio;  // the studio's sources in it
  const vcam_core::DecodedFrame camera = solid(kW, kH, {0, 0, 255});  // red
};

TEST_P(StingerStep, RunsOncePerComposedFrame) {
  auto& c = make();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(player.ticks, 3);
  if (!on_gpu()) return;
  // A GPU failure finishes the frame on the processor without a second step.
  gpu->fail = "boom";
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(player.ticks, 4);
}

TEST_P(StingerStep, AShownFrameCoversTheOutput) {
  auto& c = make();
  player.slot = 12;
  player.frame = rgba(kW, kH, {0, 0, 255, 255});  // opaque blue
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(player.taken, std::vector<bool>{true});
  if (on_gpu()) {
    EXPECT_EQ(gpu->stinger_size, std::pair(kW, kH));
    EXPECT_EQ(gpu->stinger[12], player.frame);
    EXPECT_TRUE(gpu->stinger_at_compose);  // written and shown before the frame was composed
  } else {
    EXPECT_EQ(studio->cpu_stinger().state(), compose::CpuStinger::State::Showing);
    EXPECT_EQ(out_pixel(), opaque({255, 0, 0}));
    EXPECT_NEAR(out_luma(), 41, 1);  // the NV12 frame made again: blue, not the red camera (82)
  }
}

TEST_P(StingerStep, ShowingOffLeavesTheOutputAsComposed) {
  auto& c = make();
  player.slot = 12;
  player.frame = rgba(kW, kH, {0, 0, 255, 255});
  player.show = false;
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  if (on_gpu()) {
    EXPECT_FALSE(gpu->stinger_shown);
  } else {
    EXPECT_EQ(out_pixel(), opaque({0, 0, 255}));
    EXPECT_NEAR(out_luma(), 82, 1);
  }
}

TEST_P(StingerStep, NoPlayerHidesTheStingerAndFreesTheProcessorSlots) {
  auto& c = make();
  player.slot = 12;
  player.frame = rgba(kW, kH, {0, 0, 255, 255});
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  player.present = false;
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  if (on_gpu()) {
    EXPECT_FALSE(gpu->stinger_shown);
    EXPECT_FALSE(gpu->stinger_at_compose);
  } else {
    EXPECT_EQ(studio->cpu_stinger().state(), compose::CpuStinger::State::NotSetUp);
    EXPECT_EQ(out_pixel(), opaque({0, 0, 255}));
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, StingerStep, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Gpu" : "Processor"; });

TEST(ProcessorStinger, AFrameOfAnotherSizeIsNotDrawn) {
  compose::ComposerOptions o;
  o.clock = test_support::HeldClock::moving();
  compose::Composer c(std::move(o));
  compose::Studio studio(c, {});
  ScriptedPlayer player;
  player.slot = 3;
  player.frame = rgba(kW / 2, kH / 2, {0, 255, 0, 255});
  c.update(compose::StingerPlayer{player.step()});
  const auto camera = solid(kW, kH, {0, 0, 255});
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_EQ(player.taken, std::vector<bool>{true});  // the processor slots take any frame
  EXPECT_EQ(studio.cpu_stinger().state(), compose::CpuStinger::State::Showing);
  EXPECT_EQ(pixel(c.bgra(), kW, kW / 2, kH / 2), opaque({0, 0, 255}));
}

TEST(ProcessorStinger, TheSinkTakesFramesOnlyOnceSetUpAndIntoItsSlots) {
  compose::CpuStinger sink;
  const std::vector<std::uint8_t> frame(16, 9);
  EXPECT_FALSE(sink.write(0, frame));
  sink.show(true, 0);
  EXPECT_EQ(sink.state(), compose::CpuStinger::State::NotSetUp);
  sink.set_up();
  EXPECT_FALSE(sink.write(14, frame));
  EXPECT_TRUE(sink.write(13, frame));
  sink.show(true, 14);
  EXPECT_EQ(sink.state(), compose::CpuStinger::State::Hidden);
  sink.show(true, 13);
  EXPECT_EQ(std::vector(sink.shown().begin(), sink.shown().end()), frame);
  sink.show(true, 2);  // an empty slot shows nothing
  EXPECT_TRUE(sink.shown().empty());
  sink.release();
  EXPECT_TRUE(sink.shown().empty());
}

}  // namespace
