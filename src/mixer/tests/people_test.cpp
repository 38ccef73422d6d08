/*
 * Checks how the phone's four audio lanes are mixed, how guest levels age and how the gain table
 * tells an unset gain from a set one. A test pushes samples into a lane's ring, sets gains and
 * takes blocks of 480 samples from the bus. A lane plays only once 3,840 samples wait, and a short
 * read sends it back to waiting. Lane 0 plays at unity without a gain, whereas a guest lane
 * without one is drained unheard.
 */
#include "mixer/people.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace mixer::people {
namespace {

// A phone bus on its own gain table, with the writers of its four lanes.
struct Bus {
  // Declared before the bus, which keeps using this table: gains set after construction take
  // effect on the next take.
  GainTable gains;
  std::vector<ring::Writer> writers;
  std::optional<PhoneBus> bus;

  Bus() {
    std::vector<Lane> lanes;
    for (int i = 0; i < 4; ++i) {
      auto [writer, reader] = ring::ring(38'400);
      writers.push_back(std::move(writer));
      lanes.push_back({std::move(reader)});
    }
    bus.emplace(std::move(lanes), gains);
  }
  void push(std::size_t lane, std::size_t samples, float value) {
    ASSERT_TRUE(writers[lane].write(std::vector<float>(samples, value)));
  }
  // The block is filled with 7.0 beforehand, so a sample the bus failed to overwrite would stand
  // out in the result.
  std::vector<float> take(bool skip_lane0 = false, bool* heard = nullptr, float fill = 7.0f) {
    std::vector<float> out(480, fill);
    const bool guest = bus->take(out, skip_lane0);
    if (heard) *heard = guest;
    return out;
  }
};

// 3,840 samples are 40 ms, just enough to prime both lanes. The sum is 0.4 · 0.5 + 0.5 · 0.64 =
// 0.52, and the last sample shows that the gain holds over the whole block.
TEST(PhoneBus, MixesLaneZeroWithGuestsAtTheirGains) {
  Bus b;
  b.gains.set(0, 0.5f);
  b.gains.set(1, 0.64f);
  b.push(0, 3'840, 0.4f);
  b.push(1, 3'840, 0.5f);
  bool heard = false;
  const auto out = b.take(false, &heard);
  EXPECT_TRUE(heard);
  EXPECT_FLOAT_EQ(out[0], 0.4f * 0.5f + 0.5f * 0.64f);
  EXPECT_FLOAT_EQ(out[479], out[0]);
}

TEST(PhoneBus, UnsetGuestGainDrainsAudioNeverHeardLater) {
  Bus b;
  b.push(0, 3'840, 0.1f);
  b.push(1, 3'840, 0.9f);
  bool heard = true;
  auto out = b.take(false, &heard);
  EXPECT_FALSE(heard);
  EXPECT_FLOAT_EQ(out[0], 0.1f) << "lane 0 at unity while unset";
  // Had the earlier audio only been held back, the guest would be heard now. It was drained, so
  // the lane has just the 100 new samples, far below the priming mark.
  b.gains.set(1, 1.0f);
  b.push(1, 100, 0.9f);
  out = b.take(false, &heard);
  EXPECT_FALSE(heard) << "the drained audio does not come back, and 100 samples do not prime";
  EXPECT_FLOAT_EQ(out[0], 0.1f);
}

TEST(PhoneBus, DryLanePrimesAgainAfterFortyMilliseconds) {
  Bus b;
  b.push(0, 3'839, 0.3f);
  EXPECT_EQ(b.take()[0], 0.0f) << "below 40 ms lane 0 is silence, overwriting out";
  b.push(0, 1, 0.3f);
  auto out = b.take();
  EXPECT_FLOAT_EQ(out[0], 0.3f);
  // Eight blocks empty the lane exactly, yet it stays primed, because no read came up short. That
  // is why the next 100 samples play at once, and only that short read unprimes it.
  for (int block = 1; block < 8; ++block) b.take();  // 3,840 = 8 blocks
  b.push(0, 100, 0.3f);
  out = b.take();
  EXPECT_FLOAT_EQ(out[99], 0.3f);
  EXPECT_EQ(out[100], 0.0f) << "a short read pads with silence and unprimes";
  b.push(0, 3'000, 0.3f);
  EXPECT_EQ(b.take()[0], 0.0f) << "unprimed again until 3,840 wait";
}

// A lane keeps at most its newest 19,200 samples. Of the 19,680 pushed, 18,720 at 0.1 remain,
// which is 39 blocks, so block 40 is the first at 0.2. Without the cut it would still be 0.1.
TEST(PhoneBus, BacklogOverTwoHundredMillisecondsIsCut) {
  Bus b;
  b.push(0, 19'200, 0.1f);
  b.push(0, 480, 0.2f);  // oldest 480 are dropped
  const auto out = b.take();
  EXPECT_FLOAT_EQ(out[0], 0.1f);
  for (int block = 1; block < 39; ++block) b.take();
  EXPECT_FLOAT_EQ(b.take()[0], 0.2f) << "after 19,200 samples the newest arrive";
}

// Three lanes hold audio and none may be heard: lane 0 is skipped by the caller, lane 1 carries
// exact zeros and lane 2 has a gain of 0. The block must still be overwritten with silence.
TEST(PhoneBus, SkipLaneZeroAndSilentGuests) {
  Bus b;
  b.gains.set(1, 1.0f);
  b.gains.set(2, 0.0f);
  b.push(0, 3'840, 0.5f);
  b.push(1, 3'840, 0.0f);
  b.push(2, 3'840, 0.8f);
  bool heard = true;
  const auto out = b.take(true, &heard);
  EXPECT_FALSE(heard) << "exact zeros and a zero gain add nothing";
  EXPECT_EQ(out, std::vector<float>(480, 0.0f));
  std::vector<float> none;
  EXPECT_FALSE(b.bus->take(none, false));
  EXPECT_FALSE(PhoneBus({}, b.gains).take(none, false)) << "no lanes";
}

// A level 100 ms old is reported, one 300 ms old reads as 0, and at 2,000 ms the guest counts as
// gone.
TEST(GuestLevels, FreshStaleAndGone) {
  const std::uint64_t now = 100'000;
  Tables tables;
  tables.guest_level[0] = 0.7f;
  tables.guest_at[0] = now - 100;
  tables.guest_level[1] = 0.7f;
  tables.guest_at[1] = now - 300;
  tables.guest_level[2] = 0.7f;
  tables.guest_at[2] = now - 2'000;
  tables.guest_at[3] = 0;
  const auto levels = guest_levels(tables, now);
  EXPECT_EQ(levels[0], 0.7f);
  EXPECT_EQ(levels[1], 0.0f);
  EXPECT_EQ(levels[2], std::nullopt);
  EXPECT_EQ(levels[3], std::nullopt);
  // Here the stored time lies 400 ms ahead of the given one. The times are unsigned, so a plain
  // subtraction would wrap to a huge age and the guest would vanish.
  EXPECT_EQ(guest_levels(tables, now - 500)[0], 0.7f) << "a time in the future counts as age 0";
  for (auto& at : tables.guest_at) at = 0;
  for (auto& level : tables.guest_level) level = 0.0f;
}

TEST(GainTable, UnsetIsAllOnes) {
  GainTable table;
  EXPECT_EQ(table.get(0), std::nullopt);
  table.set(0, 0.64f);
  EXPECT_EQ(table.get(0), 0.64f);
  table.unset(0);
  EXPECT_EQ(table.get(0), std::nullopt);
  // A time of 0 stands for a level that was never reported, so the clock itself must not return
  // it.
  EXPECT_GE(now_ms(), 1u);
}

}  // namespace
}  // namespace mixer::people
