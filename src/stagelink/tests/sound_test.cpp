// The stage sound thread on loopback: which blocks it plays and how, its
// asks and hellos, its 10 s line, the show's level meter, its stop, and ten
// seconds of a Stage's music reaching the mixer's stage input.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "mixer/seams.hpp"
#include "show/clock_ms.hpp"
#include "show/feed.hpp"
#include "show_link/testing/sound_sender.hpp"
#include "stagelink/level.hpp"
#include "stagelink/sound.hpp"
#include "stagelink/testing/link.hpp"
#include "test_support/held_clock.hpp"

namespace stagelink {
namespace {

namespace media = show_link::media;
using namespace std::chrono_literals;
using show_link::testing::audio_block;
using show_link::testing::Bytes;
using show_link::testing::SoundSender;
using std::chrono::steady_clock;

// What the sound thread handed on, with waits for the test.
class Seen {
 public:
  // Copies the samples, because the span is only a view of memory that the caller keeps.
  void add_push(std::span<const float> samples) {
    note([&] { pushes_.emplace_back(samples.begin(), samples.end()); });
  }
  void add_ask(const media::MediaAsk& ask) {
    note([&] { asks_.push_back(ask); });
  }
  void add_line(std::string_view line) {
    note([&] { lines_.emplace_back(line); });
  }
  void tick() {
    note([&] { ++ticks_; });
  }
  // Runs `condition` with `mutex_` held, so it may only use the accessors that take no lock;
  // `pushes()` or `lines()` in there would lock the same mutex twice. Gives false when 10 s pass
  // without the condition coming true.
  bool wait(const std::function<bool(const Seen&)>& condition) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return condition(*this); });
  }
  std::vector<std::vector<float>> pushes() const {
    std::lock_guard lock(mutex_);
    return pushes_;
  }
  std::uint64_t ticks_now() const {
    std::lock_guard lock(mutex_);
    return ticks_;
  }
  std::size_t asks_now() const {
    std::lock_guard lock(mutex_);
    return asks_.size();
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Read inside `wait`'s condition only.
  std::size_t push_count() const { return pushes_.size(); }
  std::size_t ask_count() const { return asks_.size(); }
  std::size_t line_count() const { return lines_.size(); }
  std::uint64_t ticks() const { return ticks_; }
  // Needs at least one recorded ask, as `front()` of an empty vector is undefined; wait for
  // `ask_count()` first.
  const media::MediaAsk& first_ask() const { return asks_.front(); }

 private:
  // Each change is made under the lock that `wait` tests its condition under, so no wake-up is
  // lost between the test and the sleep. The notify comes after the unlock, so a woken waiter does
  // not run straight into a held mutex.
  template <typename F>
  void note(F change) {
    {
      std::lock_guard lock(mutex_);
      change();
    }
    changed_.notify_all();
  }
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::vector<float>> pushes_;
  std::vector<media::MediaAsk> asks_;
  std::vector<std::string> lines_;
  std::uint64_t ticks_ = 0;
};

// The sound thread's loop over an inlet towards a test Stage on 127.0.0.1,
// on a clock the test moves; every read of the clock is counted, so a test
// knows that passes went by.
struct Listening {
  // Shared because the clock's hook and the thread's callbacks each hold a copy of the pointer.
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  std::shared_ptr<test_support::HeldClock> clock = std::make_shared<test_support::HeldClock>();
  // Stands in the place of the inlet's peer and only receives here. The blocks come from `stage`,
  // a second sender.
  SoundSender probe{media::MediaKey{}, show_link::net::Address::loopback(9)};
  std::stop_source stop;
  // Empty until the inlet's ask gives the key and port that blocks must be sent with.
  std::optional<SoundSender> stage;
  std::future<media::Inlet> loop;

  // `take_asks`: the link takes the asks. `record_pushes_only`: blocks are
  // recorded and taken; otherwise they also go to the mixer's stage input.
  explicit Listening(bool take_asks = true, bool record_pushes_only = true) {
    // Set before the inlet gets the clock, so the count covers every read that the loop makes.
    clock->on_each_read([seen = seen] { seen->tick(); });
    auto inlet = media::Inlet::open(probe.local(), clock);
    if (!inlet) throw std::runtime_error(inlet.error());
    const media::MediaAsk ask = inlet->ask(true, false);
    stage.emplace(ask.key, show_link::net::Address::loopback(ask.port));
    Hearing hearing;
    // An unexpected value is how a refused ask looks to the loop; the ask is recorded either way.
    hearing.send_ask = [seen = seen, take_asks](const media::MediaAsk& asked) -> std::expected<void, std::string> {
      seen->add_ask(asked);
      if (take_asks) return {};
      return std::unexpected(std::string("Stage not connected"));
    };
    // The result tells the loop whether the block was taken, and false is counted as refused. With
    // `record_pushes_only` the short circuit keeps the samples away from the mixer.
    hearing.push = [seen = seen, record_pushes_only, show = hearing.show](std::span<const float> samples) {
      seen->add_push(samples);
      return record_pushes_only || push_stage_sound(*show, samples);
    };
    hearing.clock = clock;
    hearing.report = [seen = seen](std::string_view line) { seen->add_line(line); };
    // The lambda uses `this` to reach `stop`, so the object must stay in place until the loop has
    // ended, which the destructor sees to.
    loop = std::async(std::launch::async, [this, inlet = std::make_shared<media::Inlet>(std::move(*inlet)),
                                           hearing = std::move(hearing)]() mutable {
      return receive(std::move(*inlet), stop.get_token(), std::nullopt, hearing);
    });
  }
  // The loop must end before the members it uses are destroyed. `wait` is used and not `get`, so
  // an exception stored by the loop is not thrown out of a destructor.
  ~Listening() {
    stop.request_stop();
    loop.wait();
  }
  // Sends every fragment of the block on track 1. Leaving out a `seq` between two calls is how a
  // test makes a loss.
  void send_block(std::uint32_t seq, const Bytes& block) const {
    for (const Bytes& datagram : stage->message(1, seq, block)) stage->send(datagram);
  }
  // The hellos come to the probe: the inlet's peer.
  bool hello_waiting() const { return probe.pending(); }
  // Lets the loop run a few passes on the clock as it is.
  bool passes() const {
    // Counts clock reads, not passes: six more reads while the time stands still show that the
    // loop has gone on running. Call it before checking that something did not happen, or the
    // check may simply come too early.
    const std::uint64_t from = seen->ticks_now();
    return seen->wait([from](const Seen& s) { return s.ticks() >= from + 6; });
  }
  void advance(std::chrono::milliseconds by) const { clock->advance(by); }
};

// Samples are interleaved, left before right, so the result holds twice `frames` values.
std::vector<float> stereo(std::size_t frames, float left, float right) {
  std::vector<float> out;
  for (std::size_t i = 0; i < frames; ++i) out.insert(out.end(), {left, right});
  return out;
}

TEST(StageSound, PlaysTwoChannelBlocksOfEightKilohertzAndUpOnly) {
  Listening listening;
  const auto at_48k = stereo(240, 0.25F, -0.5F);
  const std::vector<float> mono(240, 0.1F);
  const std::vector<Bytes> skipped = {
      audio_block(48000, 1, mono),                       // one channel
      audio_block(48000, 2, stereo(240, 0.1F, 0.1F), 2), // not floats
      audio_block(0, 2, stereo(240, 0.1F, 0.1F)),        // no rate: would never leave the resampler
      audio_block(4000, 2, stereo(240, 0.1F, 0.1F)),     // too low a rate to be sound
  };
  std::uint32_t seq = 1;
  // The unplayable blocks go first, with sequence numbers 1 to 4, and the good one last with 5.
  // Had one of them been played, its push would stand in front of the good block's. The numbers
  // have no gap, so the line below must say that nothing was lost.
  for (const Bytes& block : skipped) listening.send_block(seq++, block);
  listening.send_block(seq++, audio_block(48000, 2, at_48k));
  ASSERT_TRUE(listening.seen->wait([](const Seen& s) { return s.push_count() == 1; }));
  EXPECT_EQ(listening.seen->pushes().front(), at_48k) << "48 kHz goes through unchanged";

  listening.advance(10s);
  ASSERT_TRUE(listening.seen->wait([](const Seen& s) { return s.line_count() == 1; }));
  EXPECT_EQ(listening.seen->lines().front(), "stage link sound: 10 s blocks 1 refused by mixer 0 lost 0")
      << "skipped blocks are not counted";
}

TEST(StageSound, EachRateGetsAResamplerOfItsOwn) {
  Listening listening;
  listening.send_block(1, audio_block(44100, 2, stereo(441, 0.2F, 0.2F)));
  listening.send_block(2, audio_block(32000, 2, stereo(320, 0.2F, 0.2F)));
  ASSERT_TRUE(listening.seen->wait([](const Seen& s) { return s.push_count() == 2; }));
  const auto pushes = listening.seen->pushes();
  // 10 ms at either rate is 480 frames at 48 kHz, give or take the one frame
  // the resampler runs behind; the 44.1 kHz resampler would make 348 of the
  // 32 kHz block.
  for (const auto& pushed : pushes) {
    EXPECT_NEAR(static_cast<double>(pushed.size()) / 2, 480, 1.5);
    // An odd count would split a frame and swap left and right in whatever follows.
    EXPECT_EQ(pushed.size() % 2, 0u);
  }
}

TEST(StageSound, TheTenSecondLineCountsBlocksRefusalsAndLosses) {
  // No full mix runs: the mixer refuses every block.
  Listening listening(true, false);
  // Sequence number 3 is left out and makes the one loss.
  for (const std::uint32_t seq : {1U, 2U, 4U, 5U}) listening.send_block(seq, audio_block(48000, 2, stereo(96, 0.1F, 0.1F)));
  ASSERT_TRUE(listening.seen->wait([](const Seen& s) { return s.push_count() == 4; }));
  listening.advance(9999ms);
  // Gives the loop time to write a line too early; without it the empty list would prove nothing.
  ASSERT_TRUE(listening.passes());
  EXPECT_TRUE(listening.seen->lines().empty()) << "not before 10 whole seconds";
  listening.advance(1ms);
  ASSERT_TRUE(listening.seen->wait([](const Seen& s) { return s.line_count() == 1; }));

  listening.send_block(6, audio_block(48000, 2, stereo(96, 0.1F, 0.1F)));
  ASSERT_TRUE(listening.seen->wait([](const Seen& s) { return s.push_count() == 5; }));
  listening.advance(10s);
  ASSERT_TRUE(listening.seen->wait([](const Seen& s) { return s.line_count() == 2; }));
  // Blocks and refusals start again from zero after each line, while losses run on: 5 to 6 leaves
  // no gap, yet the second line still says lost 1.
  EXPECT_EQ(listening.seen->lines(), (std::vector<std::string>{
                                         "stage link sound: 10 s blocks 4 refused by mixer 4 lost 1",
                                         "stage link sound: 10 s blocks 1 refused by mixer 1 lost 1",
                                     }));
}

TEST(StageSound, AsksEverySecondAndHelloesFiftyMillisecondsAfterATakenAsk) {
  for (const bool taken : {true, false}) {
    SCOPED_TRACE(taken ? "taken" : "refused");
    Listening listening(taken);
    ASSERT_TRUE(listening.seen->wait([](const Seen& s) { return s.ask_count() == 1; }));
    EXPECT_TRUE(listening.seen->wait([](const Seen& s) { return s.first_ask().audio && !s.first_ask().video; }));
    // The hello check below is about one moment on a held clock, so the loop first gets its chance
    // to send one.
    ASSERT_TRUE(listening.passes());
    EXPECT_EQ(listening.hello_waiting(), !taken) << "a refused ask leaves the first hello due at once";
    listening.advance(50ms);
    if (taken) {
      EXPECT_TRUE(listening.probe.receive(5s)) << "the hello 50 ms after the taken ask";
    }
    // 50 ms and 950 ms make the full second after the first ask, when the second one is due.
    listening.advance(950ms);
    ASSERT_TRUE(listening.seen->wait([](const Seen& s) { return s.ask_count() == 2; }));
    // More passes at the same time would show a third ask if the loop repeated itself.
    ASSERT_TRUE(listening.passes());
    EXPECT_EQ(listening.seen->asks_now(), 2u) << "one ask a second";
  }
}

struct LevelCase {
  const char* name;
  std::vector<std::vector<float>> blocks;
  std::vector<float> levels;  // after each block
};

// The expected values follow from a full scale at an RMS of 0.35. A loud block aims at 1 and the
// level goes half the way: 0, 0.5, 0.75, 0.875. Silence takes off a twentieth: 0.5 becomes 0.475,
// then 0.45125. An RMS of 0.9 would aim at 2.57 without the cap, and the first step would already
// pass 1.
TEST(StageLevel, RisesQuicklyFallsSlowlyAndIsStamped) {
  show::Feed feed;
  const auto loud = stereo(480, 0.35F, -0.35F);
  const auto louder = stereo(480, 0.9F, 0.9F);
  const auto silent = stereo(480, 0.0F, 0.0F);
  const auto broken = stereo(4, std::numeric_limits<float>::infinity(), 0.0F);
  const std::vector<LevelCase> rows = {
      {"loud_rises_by_half_steps", {loud, loud, loud}, {0.5F, 0.75F, 0.875F}},
      {"capped_at_full_scale", {louder, louder}, {0.5F, 0.75F}},
      {"falls_by_twentieths", {loud, silent, silent}, {0.5F, 0.475F, 0.45125F}},
      {"empty_block_keeps_the_level", {loud, {}}, {0.5F, 0.5F}},
      {"not_finite_counts_as_silence", {loud, broken}, {0.5F, 0.475F}},
  };
  for (const LevelCase& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one feed, so each must start from zero and not from the level the last row
    // left.
    feed.level.with([](float& level) { level = 0; });
    for (std::size_t i = 0; i < row.blocks.size(); ++i) {
      // The stamp is the clock plus one, so it can never be 0, which the next test takes for
      // nothing metered. Reading the clock on both sides gives its bounds.
      const std::uint64_t before = show::clock_ms::now();
      meter_level(feed, row.blocks[i]);
      const std::uint64_t after = show::clock_ms::now();
      EXPECT_NEAR(feed.level.with([](float& level) { return level; }), row.levels[i], 1e-5) << "block " << i;
      // The level is kept a second time as the bit pattern of the float, and both must agree after
      // every block.
      EXPECT_EQ(feed.level_bits.load(), std::bit_cast<std::uint32_t>(feed.level.with([](float& l) { return l; })));
      EXPECT_GE(feed.level_at.load(), before + 1);
      EXPECT_LE(feed.level_at.load(), after + 1);
    }
  }
}

TEST(StageLevel, NothingIsMeteredWhileNoShowRuns) {
  show::Feed feed;
  // Cleared by hand, so any later value other than 0 comes from metering in this test.
  feed.level_at.store(0);
  feed.on.store(false);
  EXPECT_FALSE(push_stage_sound(feed, stereo(48, 0.3F, 0.3F))) << "no full mix takes stage sound";
  EXPECT_EQ(feed.level_at.load(), 0u);
  feed.on.store(true);
  (void)push_stage_sound(feed, stereo(48, 0.3F, 0.3F));
  feed.on.store(false);
  EXPECT_NE(feed.level_at.load(), 0u);
}

using testing::sound_threads;

TEST(StageSound, AStopRequestEndsTheThread) {
  SoundSender peer(media::MediaKey{}, show_link::net::Address::loopback(9));
  auto inlet = media::Inlet::open(peer.local());
  ASSERT_TRUE(inlet) << inlet.error();
  std::stop_source stop;
  std::atomic<int> asks{0};
  Hearing hearing;
  // `asks` is a local captured by reference, so the thread has to be joined before the test
  // returns.
  hearing.send_ask = [&asks](const media::MediaAsk&) -> std::expected<void, std::string> {
    asks.fetch_add(1);
    return {};
  };
  auto thread = hear_stage(std::move(*inlet), stop.get_token(), std::move(hearing));
  ASSERT_TRUE(thread) << thread.error();
  ASSERT_TRUE(peer.receive(5s)) << "the thread runs and says hello";
  EXPECT_EQ(sound_threads(), 1u);
  stop.request_stop();
  // The thread ends some time after the request, so its count is polled with a limit.
  const auto deadline = steady_clock::now() + 2s;
  while (sound_threads() > 0 && steady_clock::now() < deadline) std::this_thread::yield();
  EXPECT_EQ(sound_threads(), 0u) << "a pass waits at most 20 ms";
  thread->join();
  EXPECT_EQ(asks.load(), 1);
}

// Power of one frequency in a run of samples (Goertzel).
double power_at(const std::vector<float>& samples, double hertz) {
  // Assumes samples at 48 kHz. The result is not scaled by the length, so compare only runs of
  // equal size.
  const double w = 2 * std::numbers::pi * hertz / 48000;
  double s1 = 0;
  double s2 = 0;
  for (const float x : samples) {
    const double s0 = x + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

TEST(StageSound, TenSecondsOfTheStagesMusicReachTheStageInput) {
  constexpr std::uint32_t kRate = 44100;
  constexpr std::size_t kFrames = 1024;  // 8200-byte blocks: six full datagrams and one of 1000 bytes
  constexpr std::uint32_t kBlocks = 430;  // 9.98 s
  constexpr double kLeftHz = 440;
  constexpr double kRightHz = 660;
  constexpr float kAmplitude = 0.3F;

  // Nothing is read until the end, so the ring must hold the whole run: 428 blocks of about
  // 1114.56 frames in two channels are some 954,061 samples, below 1 << 20 = 1,048,576.
  auto [writer, reader] = mixer::ring::ring(1 << 20);
  {
    std::lock_guard lock(mixer::seams::SEAMS().mutex);
    mixer::seams::SEAMS().stage = std::move(writer);
  }
  const auto feed = std::make_shared<show::Feed>();
  feed->level.with([](float& level) { level = 0; });
  // With `on` false the stage's sound would be refused and nothing would reach the ring.
  feed->on.store(true);

  SoundSender peer(media::MediaKey{}, show_link::net::Address::loopback(9));
  auto inlet = media::Inlet::open(peer.local());
  ASSERT_TRUE(inlet) << inlet.error();
  // Taken before the inlet moves into the thread, as the sender needs its key and port.
  const media::MediaAsk ask = inlet->ask(true, false);
  std::stop_source stop;
  Hearing hearing;  // the studio's own steps, as the link starts the thread
  hearing.show = feed;
  hearing.send_ask = [](const media::MediaAsk&) -> std::expected<void, std::string> { return {}; };
  auto loop = std::async(std::launch::async, [&, inlet = std::make_shared<media::Inlet>(std::move(*inlet))] {
    return receive(std::move(*inlet), stop.get_token(), std::nullopt, hearing);
  });

  const SoundSender stage(ask.key, show_link::net::Address::loopback(ask.port));
  std::vector<std::vector<Bytes>> messages;
  for (std::uint32_t block = 0; block < kBlocks; ++block) {
    std::vector<float> samples;
    for (std::size_t i = 0; i < kFrames; ++i) {
      // Time runs on from the first block, so the sine has no jump where two blocks meet.
      const double t = static_cast<double>(block * kFrames + i) / kRate;
      samples.push_back(kAmplitude * static_cast<float>(std::sin(2 * std::numbers::pi * kLeftHz * t)));
      samples.push_back(kAmplitude * static_cast<float>(std::sin(2 * std::numbers::pi * kRightHz * t)));
    }
    messages.push_back(stage.message(1, block, audio_block(kRate, 2, samples)));
  }
  ASSERT_EQ(messages.front().size(), 7u);
  ASSERT_EQ(messages.front().front().size(), media::kDatagramMax);

  // The network's faults: two messages lost, one overtaken by the next, one
  // whose fragments come backwards, one repeated whole and one fragment twice.
  // Each step sends some datagrams and completes some blocks.
  const std::set<std::uint32_t> lost = {100, 250};
  std::vector<std::pair<std::vector<Bytes>, std::size_t>> steps;
  for (std::uint32_t block = 0; block < kBlocks; ++block) {
    // Block 50 gets no step of its own; it travels behind block 51 below.
    if (lost.contains(block) || block == 50) continue;
    // A copy, so `messages` stays whole for the repeats.
    auto datagrams = messages[block];
    if (block == 150) std::ranges::reverse(datagrams);
    if (block == 300) datagrams.insert(datagrams.begin() + 3, datagrams[2]);
    if (block == 51) datagrams.insert(datagrams.end(), messages[50].begin(), messages[50].end());
    if (block == 200) datagrams.insert(datagrams.end(), messages[200].begin(), messages[200].end());
    // The step of block 51 also completes block 50, hence 2. That makes 427 steps for 428 blocks.
    steps.emplace_back(std::move(datagrams), block == 51 ? 2 : 1);
  }
  // Sent in bursts that a default socket buffer holds, each waited out in
  // the stage input.
  const double out_per_block = kFrames * 48000.0 / kRate;
  std::size_t played = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    for (const Bytes& datagram : steps[i].first) stage.send(datagram);
    played += steps[i].second;
    if ((i + 1) % 8 != 0 && i + 1 != steps.size()) continue;
    // In samples, with four frames of slack for what the resampler holds back. After the first
    // eight blocks: 8 * 1114.56 = 8916.46 frames, less 4, times 2 channels, gives 17,824.
    const auto want = static_cast<std::uint64_t>(2 * (static_cast<double>(played) * out_per_block - 4));
    const auto deadline = steady_clock::now() + 10s;
    while (reader.unread() < want && steady_clock::now() < deadline) std::this_thread::yield();
    ASSERT_GE(reader.unread(), want) << "after step " << i;
  }

  stop.request_stop();
  // The inlet comes back once the loop has ended, so its counters can be read without a race.
  const media::Inlet done = loop.get();
  feed->on.store(false);
  // The mixer's seams are global, so the writer must not stay there for later tests.
  mixer::seams::detach();

  // 430 blocks less the two never sent are 428. Block 50 counts as late and not as lost. The 8
  // duplicates are fragments: seven from the repeated block 200 and one from block 300.
  EXPECT_EQ(done.inbox().track(1).counters,
            (media::Counters{.delivered = kBlocks - 2, .lost = 2, .late = 1, .duplicate = 8, .bad = 0, .abandoned = 0}));
  std::vector<float> heard(reader.unread());
  ASSERT_EQ(reader.read(heard), heard.size());
  const double frames = static_cast<double>(heard.size()) / 2;
  EXPECT_NEAR(frames, (kBlocks - lost.size()) * out_per_block, 2)
      << "48 kHz of every block that came, and nothing more is missing";

  // The first second, before any fault: each channel at its own pitch.
  std::vector<float> left;
  std::vector<float> right;
  // 48,000 frames lie before the first fault, since block 50 starts at 50 * 1024 / 44100 = 1.16 s.
  for (std::size_t i = 0; i < 2 * 48000; i += 2) {
    left.push_back(heard[i]);
    right.push_back(heard[i + 1]);
  }
  EXPECT_GT(power_at(left, kLeftHz), 100 * power_at(left, kRightHz));
  // Samples passed on without resampling would sound 48000 / 44100 times too high, so 440 Hz would
  // turn up at about 479 Hz.
  EXPECT_GT(power_at(left, kLeftHz), 100 * power_at(left, kLeftHz * 48000 / kRate)) << "not played at 44.1 kHz";
  EXPECT_GT(power_at(right, kRightHz), 100 * power_at(right, kLeftHz));
  EXPECT_GT(power_at(right, kRightHz), 100 * power_at(right, kRightHz * 48000 / kRate));

  // Two tones of 0.3 have an RMS of 0.212, 0.61 of full scale.
  EXPECT_NEAR(feed->level.with([](float& level) { return level; }), 0.606, 0.01) << "the show's level rose";
}

}  // namespace
}  // namespace stagelink
