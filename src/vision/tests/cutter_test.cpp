/*
 * Checks how raw masks become what is shown: blending with the held mask, averaging into alpha
 * bytes, and the timing of offers, hold and fade. A scripted body stands in for the net and
 * answers on the worker's thread, so the tests poll until a result or an input has arrived. The
 * Cutter's own clock is the time passed to each step, so holds and fades are tested without
 * waiting for them. Script and worker share one state behind a mutex.
 */
#include "vision/person/cutter.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "eventually.hpp"
#include "frames.hpp"
#include "start_values.hpp"
#include "vision/person/mask.hpp"

namespace {

using namespace std::chrono_literals;
using player::look::Look;
using vision::person::alpha_of;
using vision::person::blend;
using vision::person::CutInput;
using vision::person::CutResult;
using vision::person::Cutter;
using vision::person::CutWorker;
using vision::person::Instant;
using vision::person::Mask;
using vcam_core::FrameSize;
using vision::testing::eventually;

using vision::testing::t0;

// A cut body that answers every picture with a uniform mask (of the input's
// mask size unless told another) and keeps the inputs it saw.
class ScriptedCut {
 public:
  // Holds for all later pictures until the next call. Leaving out the size also undoes an earlier
  // one.
  void answer(float value, std::optional<FrameSize> size = std::nullopt) {
    std::lock_guard lock(state_->mutex);
    state_->value = value;
    state_->size = size;
  }
  std::vector<CutInput> inputs() const {
    // Returns a copy made under the lock, because the worker may append at any moment.
    std::lock_guard lock(state_->mutex);
    return state_->inputs;
  }

  CutWorker::SetUp set_up() const {
    // The body shares ownership of the state, so it may outlive the ScriptedCut that made it, as
    // it does with the temporary one in the last test.
    return [state = state_] {
      return CutWorker::Body([state](CutInput input) {
        std::lock_guard lock(state->mutex);
        // Must come before the input is moved into the list below.
        const FrameSize size = state->size.value_or(input.mask);
        state->inputs.push_back(std::move(input));
        return CutResult{std::vector<float>(std::size_t{size.width} * size.height, state->value), size};
      });
    };
  }

 private:
  struct State {
    mutable std::mutex mutex;
    float value = 1.0f;
    std::optional<FrameSize> size;
    std::vector<CutInput> inputs;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST(MaskBlend, SmallChangesAreIgnoredLargeOnesTakenWhole) {
  struct Case {
    float old_value, new_value, blended;
  };
  // A change of up to 0.03 is ignored and one of 0.30 or more is taken whole. Between them the
  // mask moves six tenths of the way: 0.50 + 0.6 x 0.20 = 0.62, and 0.90 - 0.6 x 0.10 = 0.84.
  for (const Case c : {Case{0.50f, 0.52f, 0.50f}, Case{0.50f, 0.70f, 0.62f}, Case{0.50f, 0.95f, 0.95f},
                       Case{0.50f, 0.53f, 0.50f}, Case{0.50f, 0.20f, 0.20f}, Case{0.90f, 0.80f, 0.84f}}) {
    EXPECT_NEAR(blend(c.old_value, c.new_value), c.blended, 1e-6) << c.old_value << " then " << c.new_value;
  }
}

TEST(MaskAlpha, TheMeanCountsOnlyNeighboursInsideTheMask) {
  const std::vector<float> ones(5 * 4, 1.0f);
  EXPECT_EQ(alpha_of(ones, 5, 4), std::vector<std::uint8_t>(5 * 4, 255));
  // A single 1 in the top-left corner: shared by 4 at the corner, 6 on the
  // edges beside it and 9 inside.
  std::vector<float> corner(5 * 4, 0.0f);
  corner[0] = 1.0f;
  const auto alpha = alpha_of(corner, 5, 4);
  EXPECT_EQ(alpha[0], 64);      // 63.75
  EXPECT_EQ(alpha[1], 43);      // 42.5, half away from zero
  EXPECT_EQ(alpha[5], 43);
  EXPECT_EQ(alpha[5 + 1], 28);  // 28.3
  // Two columns from the corner, out of reach of a 3 x 3 mean.
  EXPECT_EQ(alpha[2], 0);
}

class CutterTest : public ::testing::Test {
 protected:
  CutterTest() { cutter.set_on(true); }

  // Steps at `at` (offering the frame once) until the Cutter gives a mask
  // whose first alpha byte is `alpha`.
  std::optional<Mask> deliver(Instant at, std::uint8_t alpha) {
    // The time stays fixed while polling, so the mask cannot begin to fade and no second offer is
    // made however long the worker takes.
    std::optional<Mask> mask = cutter.step(&frame, look, at);
    const bool arrived = eventually([&] {
      mask = cutter.step(nullptr, look, at);
      // The held mask may be given until the new result arrives, so the alpha value is what tells
      // them apart.
      return mask && mask->alpha[0] == alpha;
    });
    return arrived ? mask : std::nullopt;
  }

  ScriptedCut script;
  std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>();
  // Declared after the script and the threads because it is built from both.
  Cutter cutter{script.set_up(), threads};
  vcam_core::DecodedFrame frame = vision::testing::black_camera(1920, 1080);
  Look look;
};

TEST_F(CutterTest, ResultsAreSmoothedAgainstTheHeldMask) {
  script.answer(0.50f);
  ASSERT_TRUE(deliver(t0, 128));  // 127.5
  script.answer(0.70f);
  // The 40 ms step is past the offer interval; an earlier one would not send the second picture.
  const auto mask = deliver(t0 + 40ms, 158);  // 0.62 x 255 = 158.1
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->size, (FrameSize{256, 144}));
  EXPECT_EQ(mask->alpha.size(), 256u * 144);
  EXPECT_EQ(mask->alpha.back(), 158);
}

TEST_F(CutterTest, AResultOfANewSizeReplacesWithoutBlending) {
  script.answer(0.50f);
  ASSERT_TRUE(deliver(t0, 128));
  script.answer(0.52f, FrameSize{128, 72});
  // Blending would have ignored the change of 0.02 and kept 128, so 133 shows that the held mask
  // was replaced.
  const auto mask = deliver(t0 + 40ms, 133);  // 132.6: taken whole
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->size, (FrameSize{128, 72}));
  EXPECT_EQ(mask->alpha.size(), 128u * 72);
}

TEST_F(CutterTest, OffersAtMostEvery33Milliseconds) {
  cutter.step(&frame, look, t0);
  EXPECT_EQ(cutter.last_offer(), t0);
  cutter.step(&frame, look, t0 + 20ms);
  EXPECT_EQ(cutter.last_offer(), t0);
  cutter.step(&frame, look, t0 + 40ms);
  EXPECT_EQ(cutter.last_offer(), t0 + 40ms);
  // No frame, or one too small to letterbox: no offer.
  cutter.step(nullptr, look, t0 + 80ms);
  // Scaled to a height of 256, a width of 1 pixel shrinks to 0.24. Its time is well past the
  // interval, so only the shape can stop the offer.
  const vcam_core::DecodedFrame sliver = vision::testing::black_camera(1, 1080);
  cutter.step(&sliver, look, t0 + 90ms);
  EXPECT_EQ(cutter.last_offer(), t0 + 40ms);
}

TEST_F(CutterTest, OffersLetterboxesAndMaskSizesByTheUprightShape) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    std::uint16_t rotation;
    FrameSize net, mask;
    bool alternative;
  };
  // The net size follows the upright shape, while the mask keeps the camera's own: a quarter turn
  // gives a portrait net and a landscape mask. For 641 x 479 the mask height is 256 x 479 / 641 =
  // 191.3, cut to 191. Only upright portraits carry an alternative, which is always landscape.
  const Case cases[] = {
      {"landscape", 1920, 1080, 0, {256, 144}, {256, 144}, false},
      {"portrait", 1080, 1920, 0, {144, 256}, {144, 256}, true},
      {"landscape turned a quarter", 1920, 1080, 90, {144, 256}, {256, 144}, true},
      {"portrait turned upside down", 1080, 1920, 180, {144, 256}, {144, 256}, true},
      {"odd 4:3", 641, 479, 0, {256, 144}, {256, 191}, false},
  };
  Instant now = t0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame = vision::testing::black_camera(c.width, c.height);
    look.rotation = c.rotation;
    const std::size_t before = script.inputs().size();
    // Each case moves on by 40 ms, or the offer interval would hold its picture back.
    cutter.step(&frame, look, now += 40ms);
    ASSERT_TRUE(eventually([&] { return script.inputs().size() > before; }));
    const CutInput input = script.inputs().back();
    EXPECT_EQ(input.net, c.net);
    EXPECT_EQ(input.primary.rgb.size(), std::size_t{c.net.width} * c.net.height * 3);
    EXPECT_EQ(input.mask, c.mask);
    EXPECT_EQ(input.m, look.orientation());
    ASSERT_EQ(input.alternative.has_value(), c.alternative);
    if (c.alternative) {
      EXPECT_EQ(input.alternative->rgb.size(), std::size_t{256} * 144 * 3);
    }
  }
}

TEST_F(CutterTest, AMaskHoldsFor09SecondsThenFadesOverHalfASecond) {
  script.answer(1.0f);
  ASSERT_TRUE(deliver(t0, 255));
  struct Case {
    std::chrono::milliseconds after;
    std::optional<float> strength;
  };
  // The fade runs from 900 to 1,400 ms: at 1,150 half of it is left, at 1,399 one part in 500, and
  // at 1,400 the mask is gone. Stepping without a frame keeps new results from restarting the
  // hold.
  for (const Case c : {Case{0ms, 1.0f}, Case{900ms, 1.0f}, Case{1150ms, 0.5f}, Case{1399ms, 0.002f},
                       Case{1400ms, std::nullopt}, Case{3s, std::nullopt}}) {
    SCOPED_TRACE(c.after.count());
    const auto mask = cutter.step(nullptr, look, t0 + c.after);
    ASSERT_EQ(mask.has_value(), c.strength.has_value());
    if (mask) {
      EXPECT_NEAR(mask->strength, *c.strength, 1e-6);
    }
  }
  EXPECT_TRUE(cutter.has_worker()) << "still wanted: the worker waits for the next picture";
}

TEST_F(CutterTest, ClearingOnFadesTheMaskOutThenResetsAndEndsTheThread) {
  script.answer(1.0f);
  ASSERT_TRUE(deliver(t0, 255));
  cutter.set_on(false);
  const std::size_t offered = script.inputs().size();
  // At 1 s the fade has only run for 100 ms, so there is still a mask to give and the worker
  // stays.
  EXPECT_TRUE(cutter.step(&frame, look, t0 + 1s));
  EXPECT_EQ(cutter.last_offer(), t0) << "no offers once the cut-out is off";
  EXPECT_TRUE(cutter.has_worker());
  EXPECT_FALSE(cutter.step(&frame, look, t0 + 1400ms));
  EXPECT_FALSE(cutter.has_worker());
  EXPECT_FALSE(cutter.last_offer());
  // The worker's thread ends in its own time after the reset, so this has to wait. The input count
  // is compared only afterwards, when nothing can add to it any more.
  EXPECT_TRUE(eventually([&] { return threads->unjoined() == 0; }));
  EXPECT_EQ(script.inputs().size(), offered);
  // Wanted again: it starts afresh, with no mask until the first result.
  cutter.set_on(true);
  EXPECT_FALSE(cutter.step(&frame, look, t0 + 2s));
  EXPECT_TRUE(cutter.has_worker());
}

TEST_F(CutterTest, WithoutAResultNothingIsGivenAndTheIdleWorkerStays) {
  script.answer(1.0f);
  cutter.set_on(false);
  EXPECT_FALSE(cutter.step(&frame, look, t0));
  EXPECT_FALSE(cutter.has_worker()) << "never wanted: no worker is started";
  Cutter idle{ScriptedCut{}.set_up()};
  idle.set_on(true);
  EXPECT_FALSE(idle.step(nullptr, look, t0));
  idle.set_on(false);
  EXPECT_FALSE(idle.step(nullptr, look, t0 + 5s));
  // No mask was ever given, so there was no fade whose end could drop the worker, unlike in the
  // test above.
  EXPECT_TRUE(idle.has_worker());
}

}  // namespace
