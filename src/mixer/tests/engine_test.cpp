/*
 * Tests the mix thread through a real ring file that DriverSide maps and reads as the outside
 * driver would. Time is a held clock, so audio comes due only when a test calls advance(), and the
 * test can then wait for the exact write index that this time must give. PhoneMix goes through
 * Runner and its packets, while MixLoop calls run() on an engine built by hand, to reach the tap
 * and the full mix. Indexes and frame offsets are in bytes, 8 to a stereo frame.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>
#include <vector>

#include "mixer/people.hpp"
#include "mixer/run.hpp"
#include "mixer/soft_clip.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/temp_dir.hpp"
#include "vmic/attach.hpp"

namespace mixer::run {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The mix thread's clock, moved by the tests alone.
struct HeldTime {
  std::shared_ptr<test_support::HeldClock> clock = std::make_shared<test_support::HeldClock>();
  void advance(std::chrono::milliseconds by) { clock->advance(by); }
};

// 5,760 samples of 4 bytes each; the index stands here before any time has passed.
constexpr std::uint32_t kLeadIn = 23'040;  // 60 ms of stereo float

template <typename Condition>
bool wait_until(Condition condition) {
  // The limit runs on the real clock, as the held one moves only when a test moves it.
  const auto limit = std::chrono::steady_clock::now() + 20s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// What the outside driver does: map the ring file and follow the write index.
class DriverSide {
 public:
  explicit DriverSide(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    // The mapping outlives the descriptor, which can therefore be closed at once. It is read-only:
    // the tests watch and never write through it.
    bytes_ = static_cast<unsigned char*>(::mmap(nullptr, vmic::kMappedBytes, PROT_READ, MAP_SHARED, fd, 0));
    ::close(fd);
  }
  ~DriverSide() { ::munmap(bytes_, vmic::kMappedBytes); }
  std::uint32_t index() const {
    return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(bytes_ + 24))
        .load(std::memory_order_acquire);
  }
  // Waits for the exact value, so a mix that overshoots fails by timeout.
  bool wait_for_index(std::uint32_t index) const {
    return wait_until([&] { return this->index() == index; });
  }
  std::uint32_t magic() const { return word(0); }
  // The left and right values of the stereo float frame at byte `offset`.
  std::pair<float, float> frame(std::uint32_t offset) const {
    float lr[2];
    std::memcpy(lr, bytes_ + vmic::kHeaderBytes + offset, 8);
    return {lr[0], lr[1]};
  }
  bool data_silent() const {
    const unsigned char* data = bytes_ + vmic::kHeaderBytes;
    return std::all_of(data, data + vmic::kDataBytes, [](unsigned char b) { return b == 0; });
  }

 private:
  std::uint32_t word(std::size_t offset) const {
    std::uint32_t value;
    std::memcpy(&value, bytes_ + offset, 4);
    return value;
  }
  unsigned char* bytes_;
};

class PhoneMix : public testing::Test, protected HeldTime {
 protected:
  PhoneMix() {
    reset_people();
    fs::permissions(dir_.path(), fs::perms::owner_all);
    std::ofstream(dir_ / "driver");
    // Bytes of 0x11 are neither silence nor the header's magic, so the tests can tell what the
    // engine wrote and whether it attached.
    std::ofstream(dir_ / "vmic.ring", std::ios::binary) << std::string(vmic::kMappedBytes, '\x11');
    use_idle_limit(100ms);
    driver_.emplace(dir_ / "vmic.ring");
  }
  ~PhoneMix() override {
    runner_.shutdown();
    runner_.configure({});
    reset_people();
  }
  // For engines started from now on.
  void use_idle_limit(std::chrono::milliseconds limit) {
    runner_.configure({[path = dir_.path()] { return vmic::open_in(path); }, clock, limit});
  }
  void reset_people() {
    for (std::size_t lane = 0; lane < 4; ++lane) {
      runner_.people().guest_gain.unset(lane);
      runner_.people().guest_at[lane] = 0;
      runner_.people().guest_level[lane] = 0.0f;
    }
  }
  // count is in samples, not frames: 480 stereo samples are 240 frames, or 5 ms.
  void push(unsigned lane, std::size_t count, float value, unsigned channels = 2) {
    runner_.push_phone_pcm(lane, std::vector<float>(count, value), channels);
  }

  test_support::TempDir dir_;
  // After the folder: it ends its engine before the ring file goes.
  Runner runner_;
  std::optional<DriverSide> driver_;
};

TEST_F(PhoneMix, LaneFourChangesNothing) {
  // The lowest lane number that is refused, before any level is stored.
  push(4, 480, 0.5f);
  EXPECT_EQ(driver_->magic(), 0x11111111u) << "no engine attached";
  for (std::size_t lane = 0; lane < 4; ++lane) {
    EXPECT_EQ(runner_.people().guest_at[lane], 0u);
    EXPECT_EQ(runner_.people().guest_level[lane], 0.0f);
  }
}

TEST_F(PhoneMix, AnEmptyPacketStartsTheEngineWithSixtyMillisecondsOfSilence) {
  // No samples, yet it starts the engine; with time held still only the lead-in is written.
  push(0, 0, 0.0f);
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn));
  EXPECT_EQ(driver_->magic(), vmic::kMagic);
  EXPECT_EQ(driver_->frame(kLeadIn - 8), std::make_pair(0.0f, 0.0f));
  EXPECT_NE(driver_->frame(kLeadIn).first, 0.0f) << "nothing past the lead-in while no time passes";
  // Asked at the stamp itself, the age is 0, so the empty packet's level is 0.0 and not missing.
  EXPECT_EQ(people::guest_levels(runner_.people(), runner_.people().guest_at[0])[0], 0.0f);
}

TEST_F(PhoneMix, IdleStopSilencesTheRingAndTheNextPacketStartsAfresh) {
  // 4,800 samples are 50 ms, more than the 40 ms a lane gathers before it plays.
  push(0, 4'800, 0.5f);
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn));
  advance(20ms);  // 960 frames
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn + 960 * 8));
  EXPECT_EQ(driver_->frame(kLeadIn), std::make_pair(0.5f, 0.5f)) << "lane 0 alone is not soft-clipped";
  EXPECT_FALSE(driver_->data_silent());
  advance(81ms);  // 101 ms after the packet: past the idle limit
  ASSERT_TRUE(wait_until([&] { return driver_->data_silent(); }));
  // The index must have moved on, or the wait below would succeed without a new engine.
  EXPECT_NE(driver_->index(), kLeadIn);

  push(0, 0, 0.0f);
  EXPECT_TRUE(driver_->wait_for_index(kLeadIn)) << "a fresh header, then the lead-in again";
}

TEST_F(PhoneMix, StereoPacketWithoutRoomIsDroppedWhole) {
  use_idle_limit(1s);  // the check comes 200 ms after the packet
  // This takes 38,000 of 38,400 places; the next packet needs 402 and is dropped, the last needs
  // 400 and fits.
  push(0, 38'000, 0.1f);
  push(0, 402, 0.9f);  // 400 free
  push(0, 400, 0.2f);
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn));
  advance(200ms);  // 9,600 frames: the lane cut to its newest 19,200 samples
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn + 9'600 * 8));
  // The newest 19,200 samples are 18,800 of 0.1 and 400 of 0.2, so the change comes after 9,400
  // frames.
  EXPECT_EQ(driver_->frame(kLeadIn), std::make_pair(0.1f, 0.1f));
  EXPECT_EQ(driver_->frame(kLeadIn + 9'399 * 8), std::make_pair(0.1f, 0.1f));
  EXPECT_EQ(driver_->frame(kLeadIn + 9'400 * 8), std::make_pair(0.2f, 0.2f));
  EXPECT_EQ(driver_->frame(kLeadIn + 9'599 * 8), std::make_pair(0.2f, 0.2f));
}

TEST_F(PhoneMix, MonoPacketGoesInChunkByChunk) {
  use_idle_limit(1s);     // the check comes 200 ms after the packet
  push(0, 36'410, 0.1f);  // 1,990 free: room for two chunks of 960, not for the third of 80
  std::vector<float> mono(1'000);
  // Each value differs, so the checks show which sample landed in which frame.
  for (std::size_t k = 0; k < mono.size(); ++k) mono[k] = 0.2f + static_cast<float>(k) / 10'000;
  runner_.push_phone_pcm(0, mono, 1);
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn));
  advance(200ms);
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn + 9'600 * 8));
  // 38,330 samples wait: 36,410 and two chunks of 960. Of the newest 19,200 the mono part is the
  // last 1,920, or 960 frames, so it starts at frame 8,640 and ends with mono[959].
  EXPECT_EQ(driver_->frame(kLeadIn + 8'639 * 8), std::make_pair(0.1f, 0.1f));
  EXPECT_EQ(driver_->frame(kLeadIn + 8'640 * 8), std::make_pair(mono[0], mono[0]));
  EXPECT_EQ(driver_->frame(kLeadIn + 9'599 * 8), std::make_pair(mono[959], mono[959]));
}

TEST_F(PhoneMix, ManyChannelsKeepTheirFirstTwo) {
  std::vector<float> quad;
  // 1,920 frames become 3,840 stereo samples once queued, exactly what a lane needs to start
  // playing.
  for (int frame = 0; frame < 1'920; ++frame) quad.insert(quad.end(), {0.1f, 0.2f, 0.7f, 0.8f});
  runner_.push_phone_pcm(0, quad, 4);
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn));
  advance(40ms);
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn + 1'920 * 8));
  EXPECT_EQ(driver_->frame(kLeadIn), std::make_pair(0.1f, 0.2f));
  EXPECT_EQ(driver_->frame(kLeadIn + 1'919 * 8), std::make_pair(0.1f, 0.2f));
}

TEST_F(PhoneMix, LaneZeroAndAGuestComeOutMixedAndSoftClipped) {
  runner_.people().guest_gain.set(1, 0.64f);  // as the voice switcher sets an invited guest
  push(0, 9'600, 0.5f);
  push(1, 9'600, 0.6f);
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn));
  // 50 ms makes 2,400 frames due, and each lane holds 4,800, so neither runs dry.
  advance(50ms);
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn + 2'400 * 8));
  // 0.5 + 0.384 = 0.884 lies above 0.7, where the clip starts to bend.
  const float mixed = soft_clip(0.5f + 0.6f * 0.64f);
  EXPECT_NEAR(mixed, 0.7f + 0.3f * std::tanh(0.184f / 0.3f), 1e-6);
  // A step of 239 is one short of a block, so each check falls on another place in its block.
  for (std::uint32_t frame = 0; frame < 2'400; frame += 239)
    EXPECT_EQ(driver_->frame(kLeadIn + frame * 8), std::make_pair(mixed, mixed)) << frame;
  const people::Tables& tables = runner_.people();
  const auto levels = people::guest_levels(tables, std::max(tables.guest_at[0].load(), tables.guest_at[1].load()));
  EXPECT_FLOAT_EQ(*levels[0], 0.5f);
  EXPECT_FLOAT_EQ(*levels[1], 0.6f);

  advance(100ms);
  EXPECT_TRUE(wait_until([&] { return driver_->data_silent(); })) << "silent once the phone fell quiet";
}

TEST_F(PhoneMix, LevelsAreTheRmsOfEachPacket) {
  runner_.push_phone_pcm(2, std::vector<float>{0.6f, -0.6f, 0.6f, -0.6f}, 2);
  const std::uint64_t at = runner_.people().guest_at[2];
  EXPECT_FLOAT_EQ(*people::guest_levels(runner_.people(), at)[2], 0.6f);
  // From 250 ms the lane counts as sending but silent; from 2 s on it has no level.
  EXPECT_EQ(people::guest_levels(runner_.people(), at + 300)[2], 0.0f);
  EXPECT_EQ(people::guest_levels(runner_.people(), at + 2'000)[2], std::nullopt);
  push(3, 4, 2.0f);
  EXPECT_EQ(runner_.people().guest_level[3], 1.0f) << "capped";
}

TEST_F(PhoneMix, ControlsWithoutAFullMix) {
  runner_.set_faders({}, {});  // no engine: nothing to change, nothing started
  EXPECT_EQ(driver_->magic(), 0x11111111u);
  push(0, 0, 0.0f);
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn));
  // Without a plan stop_on leaves the engine alone, which the advance below proves.
  runner_.stop_on();
  runner_.set_faders({}, {});
  EXPECT_TRUE(runner_.mic_levels().empty());
  EXPECT_FALSE(runner_.status());
  advance(10ms);
  EXPECT_TRUE(driver_->wait_for_index(kLeadIn + 480 * 8)) << "the phone mix kept running";
}

TEST_F(PhoneMix, NoRingFileNoEngine) {
  // The ring file itself stays; taking this one away is enough to keep the engine from starting.
  fs::remove(dir_ / "driver");
  push(1, 960, 0.25f);
  EXPECT_EQ(driver_->magic(), 0x11111111u);
  EXPECT_FLOAT_EQ(runner_.people().guest_level[1], 0.25f) << "the level is kept all the same";
}

// The mix loop run directly on an engine the test makes.
class MixLoop : public testing::Test, protected HeldTime {
 protected:
  MixLoop() {
    fs::permissions(dir_.path(), fs::perms::owner_all);
    std::ofstream(dir_ / "driver");
    std::ofstream(dir_ / "vmic.ring", std::ios::binary) << std::string(vmic::kMappedBytes, '\0');
    ring_ = vmic::open_in(dir_.path());
    driver_.emplace(dir_ / "vmic.ring");
    auto [writer, reader] = ring::ring(38'400);
    lane0_.emplace(std::move(writer));
    std::vector<people::Lane> lanes;
    lanes.push_back({std::move(reader)});
    // An idle limit of 1 ms would stop a phone mix almost at once, so a test of one must raise it.
    engine_.emplace(Engine{people::PhoneBus(std::move(lanes), gains_), live_, nullptr, std::nullopt, clock,
                           std::chrono::milliseconds(1)});
  }
  // The tap and the full mix must be set before this, as the thread reads them without a lock.
  void start() {
    thread_ = std::thread([this] { run(*ring_, *engine_); });
    ASSERT_TRUE(driver_->wait_for_index(kLeadIn));
  }
  // Each test must call it: a std::thread destroyed while joinable ends the program.
  void stop() {
    live_->stop.request_stop();
    thread_.join();
  }

  test_support::TempDir dir_;
  std::optional<vmic::Ring> ring_;
  std::optional<DriverSide> driver_;
  people::GainTable gains_;
  std::optional<ring::Writer> lane0_;
  std::shared_ptr<Live> live_ = std::make_shared<Live>(clock->now());
  std::optional<Engine> engine_;
  std::thread thread_;
};

TEST_F(MixLoop, TapIsMixedOverThePhoneBusSoftClippedAndTrimmed) {
  // Exactly 40 ms: enough for the lane to play, and all of it used up by the advance below.
  ASSERT_TRUE(lane0_->write(std::vector<float>(3'840, 0.5f)));
  auto [tap_writer, tap_reader] = ring::ring(8'000);
  ASSERT_TRUE(tap_writer.write(std::vector<float>(4'000, 0.9f)));  // cut to its newest 1,920
  engine_->tap.emplace(std::move(tap_reader));
  engine_->idle_limit = std::chrono::hours(1);
  start();
  advance(40ms);
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn + 1'920 * 8));
  const float both = soft_clip(0.5f + 0.9f);
  EXPECT_EQ(driver_->frame(kLeadIn), std::make_pair(both, both));
  EXPECT_EQ(driver_->frame(kLeadIn + 959 * 8), std::make_pair(both, both));
  // The tap's 1,920 samples end after 960 frames; from there the phone plays alone, and 0.5 is
  // below the bend of the soft clip.
  EXPECT_EQ(driver_->frame(kLeadIn + 960 * 8), std::make_pair(0.5f, 0.5f));
  stop();
  EXPECT_TRUE(live_->ended);
  EXPECT_TRUE(driver_->data_silent());
}

TEST_F(MixLoop, FullMixRunsWholeBlocksAndNeverIdles) {
  // Each call writes one block of 240 frames, so the index tells how many blocks ran.
  struct Blocks : FullMix {
    std::atomic<int> count{0};
    void block(vmic::Ring& ring, people::PhoneBus&, Live&) override {
      std::array<float, 480> quarter;
      quarter.fill(0.25f);
      ring.write(quarter);
      ++count;
    }
  };
  auto blocks = std::make_unique<Blocks>();
  // Kept to read the count after the engine has taken ownership.
  Blocks& made = *blocks;
  engine_->full_mix = std::move(blocks);
  start();
  advance(7ms);  // 336 frames: one block, 96 frames wait
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn + 240 * 8));
  // The 96 frames left over and 144 new ones make the second block.
  advance(3ms);  // 480 frames in all
  ASSERT_TRUE(driver_->wait_for_index(kLeadIn + 480 * 8));
  EXPECT_EQ(made.count, 2);
  EXPECT_FALSE(live_->ended) << "no phone packet for 10 ms does not end a full mix";
  stop();
  EXPECT_TRUE(live_->ended);
}

TEST(SoftClip, Table) {
  // NaN and infinity must both come out as 0.0, not as the clip's limit.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::pair<float, float>> cases{{0.0f, 0.0f},
                                                   {0.7f, 0.7f},
                                                   {-0.5f, -0.5f},
                                                   {1.0f, 0.7f + 0.3f * std::tanh(1.0f)},
                                                   {-2.0f, -(0.7f + 0.3f * std::tanh(1.3f / 0.3f))},
                                                   {nan, 0.0f},
                                                   {inf, 0.0f}};
  for (const auto& [in, want] : cases) EXPECT_FLOAT_EQ(soft_clip(in), want) << in;
  EXPECT_NEAR(soft_clip(1.0f), 0.928f, 1e-3);
  EXPECT_LE(soft_clip(100.0f), 1.0f);
}

}  // namespace
}  // namespace mixer::run
