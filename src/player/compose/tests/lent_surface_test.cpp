// Processor frames drawn straight into a surface the camera sink lends, and
// NV12 frames made only when something takes them: every buffer a reader
// sees holds the same bytes as when the frame went through the Composer's
// own buffers.
#include <gtest/gtest.h>

#include <cstring>

#include "player/compose/composer.hpp"
#include "player/compose/studio.hpp"
#include "player/compose/preview.hpp"
#include "player/frame/output.hpp"
#include "player/transition/transition.hpp"
#include "player/frame/testing/test_frames.hpp"
#include "test_support/held_clock.hpp"

namespace {

using namespace player::frame::testing;
namespace compose = player::compose;
using player::frame::kBgraBytes;
using player::frame::kNv12Bytes;
using player::frame::kRowBytes;

constexpr std::uint32_t kHeight = vcam_core::kOutputSize.height;
constexpr std::size_t kStride = kRowBytes + 32;

// A sink's surface: padded rows, counted loans.
struct FakeSurface {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kStride * kHeight, 0xA5);
  int loans = 0;
  compose::PixelLender lender() {
    return [this] {
      ++loans;
      return vcam_core::SurfacePixels{this, bytes, kStride};
    };
  }
  // The frame in it, rows packed.
  std::vector<std::uint8_t> frame() const {
    std::vector<std::uint8_t> packed(kBgraBytes);
    for (std::uint32_t y = 0; y < kHeight; ++y)
      std::memcpy(packed.data() + y * kRowBytes, bytes.data() + y * kStride, kRowBytes);
    return packed;
  }
};

struct Inputs {
  vcam_core::DecodedFrame camera = coords(1281, 719);
  vcam_core::DecodedFrame clip = solid(641, 361, {51, 217, 0});
};

class LentSurface : public ::testing::Test {
 protected:
  // A Composer as the compose loop sets it up, and one that keeps the old
  // ways: every frame in its own buffers, the NV12 frame always made.
  LentSurface() {
    options.clock = clock;
    lending.emplace(options);
    lending_studio.emplace(*lending, compose::StudioSources{});
    plain.emplace(options);
    plain_studio.emplace(*plain, compose::StudioSources{});
  }
  std::expected<bool, std::string> compose_both(bool want_bgra = true, bool want_preview = true) {
    compose::Frame request{&in.camera, &in.clip, 200, want_bgra, want_preview};
    auto made = plain->compose(request);
    EXPECT_EQ(made, true);
    request.flags = lending_flags;
    request.lender = surface.lender();
    return lending->compose(request);
  }

  const std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving();
  compose::ComposerOptions options;
  compose::LoopFlags lending_flags{.sink_takes_surfaces = true, .nv12_on_demand = true};
  FakeSurface surface;
  Inputs in;
  std::optional<compose::Composer> lending, plain;
  std::optional<compose::Studio> lending_studio, plain_studio;  // the studio's sources in each
};

TEST_F(LentSurface, AFrameDrawnIntoTheSurfaceIsTheBytesPathFrameAndItsNv12IsMadeWhenAsked) {
  ASSERT_EQ(compose_both(), true);
  EXPECT_EQ(surface.loans, 1);
  EXPECT_EQ(lending->lent_surface(), &surface);
  EXPECT_EQ(surface.frame(), plain->bgra());
  for (std::uint32_t y = 0; y < kHeight; y += 97)  // the padding stays as the sink left it
    EXPECT_EQ(surface.bytes[y * kStride + kRowBytes], 0xA5) << y;
  EXPECT_EQ(lending->preview(), plain->preview());
  EXPECT_TRUE(lending->bgra().empty());  // the Composer's own buffer was not written
  EXPECT_TRUE(lending->nv12().empty());  // nothing took the NV12 frame yet

  lending->ensure_nv12();
  EXPECT_EQ(lending->nv12(), plain->nv12());
  lending->ensure_bgra();
  EXPECT_EQ(lending->bgra(), plain->bgra());
  EXPECT_EQ(lending->lent_surface(), nullptr);  // the frame is in the Composer's buffer now
}

TEST_F(LentSurface, TheNv12FrameIsMadeWithTheFrameWhenTheJpegPreviewIsDueOrTheOutputIsNv12) {
  struct Case {
    const char* name;
    bool jpeg_due, want_bgra;
    bool lends;
  };
  for (const Case& c : {Case{"JPEG preview due", true, true, true}, Case{"NV12 output", false, false, false}}) {
    lending.emplace(options);
    lending_studio.emplace(*lending, compose::StudioSources{});
    lending_flags.jpeg_preview_due = c.jpeg_due;
    ASSERT_EQ(compose_both(c.want_bgra), true) << c.name;
    EXPECT_EQ(lending->lent_surface() != nullptr, c.lends) << c.name;
    ASSERT_EQ(lending->nv12().size(), kNv12Bytes) << c.name;
    EXPECT_EQ(lending->nv12(), plain->nv12()) << c.name;
  }
}

// A stinger or a transition reworks the frame in the Composer's BGRA buffer
// after it is drawn: no surface is asked for, and every output is as before.
TEST_F(LentSurface, AShownStingerOrARunningTransitionKeepsTheFrameInTheComposersBuffers) {
  std::vector<std::uint8_t> stinger(kBgraBytes);
  for (std::size_t i = 0; i < stinger.size(); i += 4) stinger[i] = 60, stinger[i + 3] = 120;  // premultiplied
  const compose::StingerStep show_stinger = [&](show_trans::player::Sink& sink) {
    (void)sink.write(0, stinger);
    sink.show(true, 0);
    return true;
  };
  const std::vector<std::uint8_t> old_nv12(kNv12Bytes, 40), old_bgra(kBgraBytes, 90);
  auto fade = [&] {
    return player::transition::Running(1000, player::transition::Kind::Fade, old_nv12, old_bgra,
                                       clock->now() - std::chrono::milliseconds(250));
  };
  for (const bool with_stinger : {true, false}) {
    const char* name = with_stinger ? "stinger" : "transition";
    if (with_stinger) {
      for (auto* c : {&*lending, &*plain}) c->update(compose::StingerPlayer{show_stinger});
    } else {
      lending->set_transition(fade());
      plain->set_transition(fade());
    }
    surface.loans = 0;
    ASSERT_EQ(compose_both(), true) << name;
    EXPECT_EQ(surface.loans, 0) << name;
    EXPECT_EQ(lending->lent_surface(), nullptr) << name;
    EXPECT_EQ(lending->bgra(), plain->bgra()) << name;
    EXPECT_EQ(lending->preview(), plain->preview()) << name;
    lending->ensure_nv12();
    EXPECT_EQ(lending->nv12(), plain->nv12()) << name;
    for (auto* c : {&*lending, &*plain}) {
      c->update(compose::StingerPlayer{});
      c->set_transition(std::nullopt);
    }
  }
}

}  // namespace
