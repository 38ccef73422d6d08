// The strip reconciliation against a recording backend: what each plan
// change sends to the windows, and nothing when nothing changed.
#include "rim/native.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "recording_backend.hpp"

namespace rim::mac {
namespace {

using rim_paint::Edge;
using rim_paint::Strip;

// A plan of one display without a panel. Each strip's x comes from its edge, 10 for top, 20 right,
// 30 bottom and 40 left, so it tells the strips apart in the recorded lines and doesn't depend on
// the order of edges.
rim::ScreenPlan screen(std::string key, std::vector<Edge> edges, std::uint8_t red = 255, double scale = 1) {
  rim::ScreenPlan plan{.key = std::move(key), .scale = scale};
  for (Edge edge : edges)
    plan.strips.push_back(Strip{10 * (static_cast<std::int32_t>(edge) + 1), 0, 100, 6, red, 254, 250, edge});
  return plan;
}

class Reconcile : public ::testing::Test {
 protected:
  void SetUp() override { native.backend = std::make_unique<RecordingBackend>(calls); }
  // The calls one sync makes.
  std::vector<std::string> sync_calls(const rim::Plan& plan) {
    calls.clear();
    sync(native, nullptr, plan);
    return calls;
  }

  std::vector<std::string> calls;
  Native native;
};

// Windows are created in this order, so top, bottom, left and right get 1, 2, 3 and 4, which is
// not the order of the Edge values that closing follows.
const std::vector<Edge> kAllEdges{Edge::Top, Edge::Bottom, Edge::Left, Edge::Right};

TEST_F(Reconcile, FirstSyncCreatesEveryStripWithItsCaptureFlag) {
  EXPECT_EQ(sync_calls({.screens = {screen("a", {Edge::Top, Edge::Left})}}),
            (std::vector<std::string>{"create 1 10,0,100,6", "capture 1 false", "colour 1 255,254,250", "raise 1",
                                      "create 2 40,0,100,6", "capture 2 false", "colour 2 255,254,250", "raise 2"}));
  // The flag has to be remembered even when it is false, so that the next plan can be compared
  // with it.
  EXPECT_EQ(native.capture, false);
}

TEST_F(Reconcile, SamePlanTwiceMakesNoCall) {
  const rim::Plan plan{.screens = {screen("a", kAllEdges), screen("b", kAllEdges)}, .capture = true};
  sync_calls(plan);
  EXPECT_EQ(sync_calls(plan), std::vector<std::string>{});
}

TEST_F(Reconcile, ColourChangeMakesOnlyColourCalls) {
  sync_calls({.screens = {screen("a", {Edge::Top, Edge::Right}), screen("b", {Edge::Top})}});
  // Only display "a" turns to red 200; window 3, on "b", gets no call.
  EXPECT_EQ(sync_calls({.screens = {screen("a", {Edge::Top, Edge::Right}, 200), screen("b", {Edge::Top})}}),
            (std::vector<std::string>{"colour 1 200,254,250", "colour 2 200,254,250"}));
}

TEST_F(Reconcile, FrameChangeMovesTheWindowInPoints) {
  sync_calls({.screens = {screen("a", {Edge::Top})}});
  // The pixel rectangle 10,0,100,6 is the same; only the scale changes, which halves it in points.
  EXPECT_EQ(sync_calls({.screens = {screen("a", {Edge::Top}, 255, 2)}}),
            (std::vector<std::string>{"frame 1 5,0,50,3"}));
}

TEST_F(Reconcile, CaptureChangeReachesEveryStrip) {
  sync_calls({.screens = {screen("a", {Edge::Top, Edge::Left}), screen("b", {Edge::Right})}});
  EXPECT_EQ(
      sync_calls({.screens = {screen("a", {Edge::Top, Edge::Left}), screen("b", {Edge::Right})}, .capture = true}),
      (std::vector<std::string>{"capture 1 true", "capture 2 true", "capture 3 true"}));
}

TEST_F(Reconcile, RemovedDisplayClosesItsOwnWindowsOnly) {
  sync_calls({.screens = {screen("a", kAllEdges), screen("b", kAllEdges)}});
  EXPECT_EQ(sync_calls({.screens = {screen("b", kAllEdges)}}),
            (std::vector<std::string>{"close 1", "close 4", "close 2", "close 3"}))
      << "key order: top, right, bottom, left";
  EXPECT_EQ(native.strips.size(), 4u);
}

TEST_F(Reconcile, EdgeSwitchedOffClosesOneWindow) {
  sync_calls({.screens = {screen("a", kAllEdges)}});
  // Left was created third. The other strips keep their rectangles, so nothing else is sent.
  EXPECT_EQ(sync_calls({.screens = {screen("a", {Edge::Top, Edge::Bottom, Edge::Right})}}),
            (std::vector<std::string>{"close 3"}));
}

TEST_F(Reconcile, CloseGoesInKeyOrder) {
  // Created as b left 1, b top 2 and B bottom 3. Keys compare by byte, so "B" comes before "b",
  // and within "b" top comes before left.
  sync_calls({.screens = {screen("b", {Edge::Left, Edge::Top}), screen("B", {Edge::Bottom})}});
  calls.clear();
  close(native);
  EXPECT_EQ(calls, (std::vector<std::string>{"close 3", "close 2", "close 1"}));
  EXPECT_TRUE(native.strips.empty());
  calls.clear();
  close(native);
  EXPECT_TRUE(calls.empty()) << "nothing open, nothing done";
}

TEST(Points, DividesByTheDisplaysScale) {
  EXPECT_EQ(points(3984, 0, 40, 3024, 2), (Frame{1992, 0, 20, 1512}));
}

TEST(NativeSlotDeathTest, NestedAccessPanics) {
  // The inner callback would end the process with 0 if it were ever entered, so code 101 shows
  // that the nested with_native() stopped before calling it.
  EXPECT_EXIT(with_native([](Native&) { with_native([](Native&) { std::exit(0); }); }), ::testing::ExitedWithCode(101),
              "");
}

}  // namespace
}  // namespace rim::mac
