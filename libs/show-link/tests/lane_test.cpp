// The lane's bounds and the back-off's range.
#include "show_link/driver/lane.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "driver/backoff.hpp"

namespace show_link::driver {
namespace {

using namespace std::chrono_literals;

TEST(Lane, HoldsAtMost256SendsAndFrames) {
  Lane lane;
  for (std::size_t i = 0; i < kLaneCapacity; ++i) ASSERT_TRUE(lane.send(msg::Msg{msg::Msg::Keyframe{}})) << i;
  EXPECT_FALSE(lane.send(msg::Msg{msg::Msg::Keyframe{}}));
  lane.stop();  // stops are not counted
  // Makes room by removing a counted entry. Had the stop behind it come out instead, the next send
  // would still be refused.
  ASSERT_TRUE(lane.take(0ms));
  EXPECT_TRUE(lane.send(msg::Msg{msg::Msg::Keyframe{}}));
  lane.close();
  EXPECT_FALSE(lane.send(msg::Msg{msg::Msg::Keyframe{}}));
}

TEST(Lane, TheReaderWaitsForRoomAndGivesUpWhenClosed) {
  Lane lane;
  for (std::size_t i = 0; i < kLaneCapacity; ++i) ASSERT_TRUE(lane.frame({}, {}));
  // -1 means that frame has not returned yet; 1 and 0 are its two answers.
  std::atomic<int> result = -1;
  std::thread reader([&] { result = lane.frame({1, 2, 3}, {}) ? 1 : 0; });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(result, -1) << "still waiting for room";
  ASSERT_TRUE(lane.take(0ms));
  reader.join();
  EXPECT_EQ(result, 1);

  // The first reader's frame took the freed place, so the lane is full again and this call cannot
  // succeed. It must return false whether it is already waiting at the close or arrives after it.
  std::thread closed_reader([&] { result = lane.frame({4}, {}) ? 1 : 0; });
  lane.close();
  closed_reader.join();
  EXPECT_EQ(result, 0);
}

struct BackOffCase {
  // How many failures came before; the base delay grows with it up to a limit.
  std::uint32_t failures;
  // The random part, passed in so that the result can be computed: 0 adds nothing and 65535 adds
  // the full quarter.
  std::uint16_t r;
  std::chrono::microseconds want;
};

class BackOff : public ::testing::TestWithParam<BackOffCase> {};

TEST_P(BackOff, BasePlusUpToAQuarter) {
  EXPECT_EQ(backoff_delay(GetParam().failures, GetParam().r, Timings{}), GetParam().want);
}

// No failure gives 250 ms, and with the full quarter 250 + 62.5 = 312.5 ms. One failure doubles
// the base to 500 ms, and the largest count still has that base, so it is capped and does not
// overflow. There 32768 of 65535 adds about half of 125 ms, which makes 562.5 ms.
INSTANTIATE_TEST_SUITE_P(Range, BackOff,
                         ::testing::Values(BackOffCase{0, 0, 250000us}, BackOffCase{0, 65535, 312500us},
                                           BackOffCase{1, 0, 500000us}, BackOffCase{1, 65535, 625000us},
                                           BackOffCase{0xFFFFFFFF, 32768, 562500us}));

}  // namespace
}  // namespace show_link::driver
