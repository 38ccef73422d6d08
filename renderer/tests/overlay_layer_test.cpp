/*
 * Checks how an overlay layer turns submitted requests into pictures, and how long the overlay may
 * wait before it paints again. In the layer tests a fake painter does the work: submit hands over
 * a request, the gate decides when the painting may go on, and take(true) waits for the outcome.
 * The log of painted widths then shows which jobs were painted and which were skipped. The repaint
 * tests use no layer: they pass fixed times and compare the wait with a number worked out by hand
 * or from the classic timing.
 */
#include "renderer/overlay/overlay_layer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include "gate.hpp"
#include "renderer/overlay/repaint.hpp"
#include "stage_overlay/classic/timing.hpp"

namespace renderer::overlay {
namespace {

using std::chrono::milliseconds;
using testing::Gate;

// Requests told apart by their canvas width.
OverlayRequest request_of(std::uint32_t width) {
  OverlayRequest request;
  request.layout.canvas = {width, 16, {}};
  return request;
}

// Paints a request as a picture of its canvas, through a gate, and keeps the
// widths it painted.
struct PaintLog {
  Gate gate;
  std::mutex mutex;
  std::vector<std::uint32_t> painted;

  // Copies the list under the lock, because a painting may append to it while the test reads.
  std::vector<std::uint32_t> widths() {
    std::lock_guard lock(mutex);
    return painted;
  }
};

class FakePainting final : public OverlayPainting {
 public:
  explicit FakePainting(PaintLog& log) : log_(log) {}
  std::expected<OverlayPicture, std::string> paint(const OverlayRequest& request, std::uint64_t) override {
    // The gate comes before the lock, so a painting held here does not block a test that calls
    // widths().
    log_.gate.pass();
    std::lock_guard lock(log_.mutex);
    // The width is logged before the size check, so a refused painting shows up in the log too.
    log_.painted.push_back(request.layout.canvas.w);
    if (request.layout.canvas.w == 0) return std::unexpected("canvas size is out of range");
    return OverlayPicture{request.layout.canvas.w, 16, {}};
  }
  bool fetching() const override { return false; }

 private:
  PaintLog& log_;
};

OverlayPaintingFactory fake(PaintLog& log) {
  // Each painting keeps a reference to the log, so a test must declare its log before its layer:
  // locals are destroyed in reverse order, and the layer then goes first.
  return [&log] { return std::make_unique<FakePainting>(log); };
}

std::uint32_t width_of(const std::optional<std::variant<OverlayPicture, std::string>>& taken) {
  // Nothing taken and an error text both read as 0, so a check for a real width fails in either
  // case.
  if (!taken || !std::holds_alternative<OverlayPicture>(*taken)) return 0;
  return std::get<OverlayPicture>(*taken).width;
}

TEST(OverlayLayerTest, TheSameRequestEveryFrameSendsOneJob) {
  PaintLog log;
  log.gate.open();
  OverlayLayer layer(fake(log));
  layer.submit(request_of(100));
  // Taking the picture uses it up, which is why the takes in the loop can expect nothing while the
  // request stays the same.
  EXPECT_EQ(width_of(layer.take(true)), 100u);
  for (int frame = 0; frame < 10; ++frame) {
    layer.submit(request_of(100));
    // A new job would make this wait for its picture.
    EXPECT_FALSE(layer.take(true));
  }
  EXPECT_EQ(log.widths(), std::vector<std::uint32_t>{100});
}

TEST(OverlayLayerTest, OnlyTheNewestQueuedJobIsPaintedAndOlderResultsAreDropped) {
  PaintLog log;
  OverlayLayer layer(fake(log));
  layer.submit(request_of(100));
  // Without this wait a newer request could replace 100 before its painting began, and the log
  // would not be 100, 300.
  ASSERT_TRUE(log.gate.arrived(1));  // the painter is inside the first painting
  layer.submit(request_of(200));
  layer.submit(request_of(300));
  log.gate.open();
  // The picture of 100 is finished too, but it is out of date by then, so the take passes over it
  // and waits for 300.
  EXPECT_EQ(width_of(layer.take(true)), 300u);
  EXPECT_EQ(log.widths(), (std::vector<std::uint32_t>{100, 300}));
}

TEST(OverlayLayerTest, ANoneRequestShowsNothingAndPaintsNothing) {
  PaintLog log;
  log.gate.open();
  OverlayLayer layer(fake(log));
  layer.submit(std::nullopt);  // nothing before: no job
  EXPECT_FALSE(layer.take(true));
  layer.submit(request_of(100));
  EXPECT_EQ(width_of(layer.take(true)), 100u);
  layer.submit(std::nullopt);
  EXPECT_FALSE(layer.last_request());
  EXPECT_FALSE(layer.take(true));
  layer.submit(request_of(100));  // differs from none: painted again
  EXPECT_EQ(width_of(layer.take(true)), 100u);
  EXPECT_EQ(log.widths(), (std::vector<std::uint32_t>{100, 100}));
}

TEST(OverlayLayerTest, APaintingErrorComesBackAsItsText) {
  PaintLog log;
  log.gate.open();
  OverlayLayer layer(fake(log));
  layer.submit(request_of(0));
  const auto taken = layer.take(true);
  ASSERT_TRUE(taken);
  EXPECT_EQ(std::get<std::string>(*taken), "canvas size is out of range");
}

// A layout screen with a battle that ends `left_ms` after `now`.
OverlayRequest battle_request(double ends_at_ms) {
  OverlayRequest request = request_of(100);
  request.battle.emplace();
  request.battle->active = true;
  request.battle->ends_at_ms = ends_at_ms;
  return request;
}

// Seconds are counted back from the end of the battle, and the wait stops 33 ms short of the next
// mark, rounded up to a whole millisecond. At 250.5 ms past the end the next mark is 749.5 ms
// away, so the wait is 716.5, rounded to 717.
TEST(RepaintTest, TheCountdownWakesJustBeforeEachWholeSecond) {
  const std::uint64_t now = 1'700'000'000'000;
  // 12345.6 ms left is 345.6 ms above the 12 s mark; less 33 that is 312.6, so 313.
  const OverlayRequest request = battle_request(now + 12345.6);
  EXPECT_EQ(repaint_wait(request, now), milliseconds(313));
  // After that wait and the pacing, about a second between repaints.
  EXPECT_EQ(repaint_wait(request, now + 346), milliseconds(967));
  // 10999.6 ms are left here: 999.6 - 33 = 966.6, which rounds up to 967.
  EXPECT_EQ(repaint_wait(request, now + 346 + 1000), milliseconds(967));
  // Within 33 ms of a whole second: at once.
  EXPECT_EQ(repaint_wait(request, now + 320), milliseconds(0));
  // After the end the count keeps its one-second rhythm.
  EXPECT_EQ(repaint_wait(battle_request(now - 250.5), now), milliseconds(717));
  // An end that is not a finite number gives no mark to aim at, so the wait is a full second less
  // the pacing, 1000 - 33.
  for (double ends : {std::nan(""), std::numeric_limits<double>::infinity()})
    EXPECT_EQ(repaint_wait(battle_request(ends), now), milliseconds(967));
}

TEST(RepaintTest, AnimationRepaintsAtThePacingAndAStillLayoutWaitsForTheNextJob) {
  const std::uint64_t now = 1'700'000'000'000;
  OverlayRequest request = battle_request(now + 5000);  // the timer warns in its last ten seconds
  stage_overlay::model::Element timer;
  timer.kind = stage_overlay::model::Kind::Timer;
  timer.visible = true;
  request.layout.elements.push_back(timer);
  EXPECT_EQ(repaint_wait(request, now), milliseconds(0));
  EXPECT_EQ(repaint_wait(request_of(100), now), std::nullopt);
}

TEST(RepaintTest, AClassicRequestWaitsUntil33MsBeforeItsNextChange) {
  const std::uint64_t now = 1'700'000'000'000;
  OverlayRequest request = battle_request(now + 120000);
  request.battle->battle_id = "b1";
  request.classic = true;
  const auto timing = stage_overlay::classic::Timing::of(*request.battle);
  for (std::uint64_t shown_ago : {0, 1000, 2100, 5000, 30000}) {
    request.shown_at_ms = now - shown_ago;
    const std::uint64_t m = stage_overlay::classic::next_change_ms(*request.battle, timing, classic_clock(request, now));
    // The values are unsigned, so a change due in 20 ms has to give 0; 20 - 33 would wrap to a
    // huge wait.
    EXPECT_EQ(repaint_wait(request, now), milliseconds(m > 33 ? m - 33 : 0)) << shown_ago;
  }
}

TEST(RepaintTest, TheClassicClockStopsAtZeroWhenTimeRunsBackwards) {
  OverlayRequest request = request_of(100);
  request.classic = true;
  request.shown_at_ms = 5000;
  EXPECT_FALSE(classic_clock(request, 7000).ended);
  EXPECT_EQ(classic_clock(request, 7000).since_start_ms, 2000u);
  // 4000 lies before the start at 5000, and an unsigned difference would wrap, so the count is
  // held at 0.
  EXPECT_EQ(classic_clock(request, 4000).since_start_ms, 0u);
  request.ended_at_ms = 6000;
  // Having an end time is enough to count as ended, even at 5500, which is 500 ms before that end.
  EXPECT_TRUE(classic_clock(request, 5500).ended);
  EXPECT_EQ(classic_clock(request, 5500).since_end_ms, 0u);
  EXPECT_EQ(classic_clock(request, 6500).since_end_ms, 500u);
}

TEST(RepaintTest, PicturesStillLoadingCapTheWaitAt100Ms) {
  // With pictures still loading, no planned repaint at all also becomes 100 ms, while a shorter
  // wait such as 40 ms is kept.
  EXPECT_EQ(capped_while_fetching(std::nullopt, true), milliseconds(100));
  EXPECT_EQ(capped_while_fetching(milliseconds(313), true), milliseconds(100));
  EXPECT_EQ(capped_while_fetching(milliseconds(40), true), milliseconds(40));
  EXPECT_EQ(capped_while_fetching(std::nullopt, false), std::nullopt);
  EXPECT_EQ(capped_while_fetching(milliseconds(313), false), milliseconds(313));
}

}  // namespace
}  // namespace renderer::overlay
