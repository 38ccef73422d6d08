// The track readers on fake tracks: the video path with a fake decoder (a
// queue the test reads), key-frame requests and statistics; the microphone
// path with packets made by libopus and a recording mixer.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>
#include <opus.h>

#include "h264_payloads.hpp"
#include "lane_harness.hpp"
#include "phonecam_rtc/track_reader.hpp"

namespace phonecam_rtc {
namespace {

using namespace testing;
using imp::TrackKind;
using Instant = std::chrono::steady_clock::time_point;

// The near misses matter most: one character more (video/H2645) or fewer (video/h26) must not
// match, which rules out a prefix comparison.
TEST(TrackKinds, VideoAndMicrophoneByTheirTenCharacterTypesInAnyCase) {
  const std::pair<const char*, TrackKind> cases[] = {
      {"video/H264", TrackKind::Video},      {"VIDEO/H264", TrackKind::Video},  {"audio/opus", TrackKind::Microphone},
      {"AUDIO/OPUS", TrackKind::Microphone}, {"video/VP8", TrackKind::Other},   {"video/H2645", TrackKind::Other},
      {"video/h26", TrackKind::Other},       {"audio/PCMU", TrackKind::Other},
  };
  for (const auto& [mime, kind] : cases) EXPECT_EQ(imp::track_kind(mime), kind) << mime;
}

TEST(PresentationTime, Turns90kHzInto100nsUnits) {
  // 90000 ticks are one second, or ten million units of 100 ns.
  EXPECT_EQ(imp::presentation_time(90000), 10'000'000);
  // The largest RTP timestamp: 4294967295 * 1000 / 9 is 477218588333.3, rounded down. The result
  // needs 64 bits.
  EXPECT_EQ(imp::presentation_time(0xFFFFFFFF), 477'218'588'333);
}

TEST(StatsWindow, ClosesAfterFiveSecondsWithTheReorderCounts) {
  const Instant start = std::chrono::steady_clock::now();
  imp::StatsWindow window(start);
  reorder::Reorder reorder;
  reorder.lost = 2;
  reorder.late = 3;
  phone_rx::LaneStats stats;
  stats.recv = 140;
  // One millisecond short of five seconds, so the window stays open and the counts are left alone.
  EXPECT_FALSE(window.close_if_due(start + std::chrono::milliseconds(4999), reorder, stats, 1));
  // The line reports the time that really passed, 5.3 seconds, not the nominal five.
  const auto line = window.close_if_due(start + std::chrono::milliseconds(5300), reorder, stats, 1);
  ASSERT_TRUE(line);
  EXPECT_EQ(*line,
            "phone rx lane=1 secs=5.3 recv=140 decoded=0 (0.0/s) shown=0 (0.0/s) qdrop=0 skip=0 pli=0 lost=2 late=3 "
            "paired=0 holdmiss=0 decode_avg=0.0ms decode_max=0.0ms lockwait_max=0.0ms");
  // Closing a window moves the reorder counts into the line and zeroes them, so each loss is
  // reported once.
  EXPECT_EQ(reorder.lost + reorder.late, 0u);
  // 10000 - 5300 is 4700 ms, still under five seconds. Counted from the original start, the window
  // would be due here.
  EXPECT_FALSE(window.close_if_due(start + std::chrono::milliseconds(10'000), reorder, stats, 1))
      << "the next window starts at the packet that closed this one";
}

// A video reader on lane 1 of a fake track, feeding a queue of `depth` the test reads.
class VideoReader : public LaneTest {
 protected:
  void start(std::size_t depth, bool peer_alive = true) {
    auto& store = h.lanes->pictures->lane(1);
    (void)store.stats.line(1, 0);
    // Cleared so that the key-frame requests a test counts are those its own packets cause.
    store.want_key = false;
    queue = std::make_shared<phone_decode::Queue>(depth);
    track = std::make_shared<testing::FakeTrack>(h.context.get_executor(), "video/H264", 9);
    peer = std::make_shared<testing::FakePeer>(testing::FakePeerScript{});
    // The reader gets only a weak pointer. With peer_alive false the last strong one goes here,
    // before the reader starts.
    std::weak_ptr<Peer> weak = peer;
    if (!peer_alive) peer.reset();
    phone_decode::H264Decoder decoder(queue, phone_decode::lane_share(h.lanes->pictures, 1));
    done = h.start(imp::read_video(track, std::move(decoder), weak, 1, 1));
  }
  // Pushes one packet that arrived `ms` after the start and lets the reader take it.
  void push(std::uint16_t seq, bool marker, test::Bytes payload, int ms) {
    // A step of 3000 ticks is one picture at 30 per second. The arrival time is made up from t0,
    // so the tests cross the 150 and 300 ms limits without sleeping.
    track->push(RtpPacket{seq, seq * 3000u, marker, std::move(payload), t0 + std::chrono::milliseconds(ms)});
    h.settle();
  }
  // The marker bit is set on key units and slices alike, so each packet is a complete picture.
  void key(std::uint16_t seq, int ms) { push(seq, true, test::key_unit(), ms); }
  void slice(std::uint16_t seq, int ms) { push(seq, true, test::Bytes(test::kSlice), ms); }
  phone_rx::LaneStats& stats() { return h.lanes->pictures->lane(1).stats; }
  void TearDown() override {
    // The track ends first so that the reader can finish before the base class takes the harness
    // down.
    track->end();
    h.settle();
    LaneTest::TearDown();
  }

  const Instant t0 = std::chrono::steady_clock::now();
  std::shared_ptr<phone_decode::Queue> queue;
  std::shared_ptr<testing::FakeTrack> track;
  std::shared_ptr<testing::FakePeer> peer;
  std::future<void> done;
};

TEST_F(VideoReader, AGivenUpGapAsksForOneKeyFrameAndNoMoreWithin300ms) {
  start(32);
  key(1, 0);
  slice(3, 0);
  // Slice 3 has been held since 0 ms, waiting for 2. This arrival gives the gap up and sends the
  // first request, so the 300 ms count from here.
  slice(4, 150);  // 2 is given up
  EXPECT_EQ(track->plis_written(), 1);
  slice(5, 300);  // still no IDR, but the last request went out 150 ms ago
  // 449 - 150 is 299 ms, just inside the limit.
  slice(6, 449);
  EXPECT_EQ(track->plis_written(), 1);
  // 451 - 150 is 301 ms, just past it.
  slice(7, 451);
  EXPECT_EQ(track->plis_written(), 2) << "the pending request goes out once 300 ms passed";
  EXPECT_EQ(stats().pli, 2u);
  EXPECT_EQ(queue->size(), 1u) << "only the key unit reached the decoder";
}

TEST_F(VideoReader, AnIdrClearsThePendingRequest) {
  start(32);
  key(1, 0);
  slice(3, 0);
  slice(4, 150);
  // Only 50 ms after the request at 150, so a new one has to wait.
  slice(5, 200);  // pending
  key(6, 250);
  // 350 ms after the last request: a request still pending would go out now, so the count of one
  // shows that the key unit at 250 cancelled it.
  slice(7, 500);
  EXPECT_EQ(track->plis_written(), 1);
  EXPECT_EQ(queue->size(), 3u) << "the key units at 1 and 6, and the slice after 6";
}

TEST_F(VideoReader, ARequestWhileThePeerIsGoneIsCountedButNotSent) {
  start(32, false);
  key(1, 0);
  // Set by hand in place of the decoder; the reader takes it up at the next packet.
  h.lanes->pictures->lane(1).want_key = true;
  slice(2, 10);
  EXPECT_EQ(stats().pli, 1u);
  EXPECT_EQ(track->plis_written(), 0);
}

TEST_F(VideoReader, AFullQueueDropsAndSkipsUntilAKeyFrame) {
  start(2);
  key(1, 0);
  slice(2, 10);
  // The key unit and slice 2 fill the depth of two, so this one is dropped.
  slice(3, 20);  // the queue is full
  EXPECT_EQ(stats().qdrop, 1u);
  EXPECT_EQ(track->plis_written(), 0) << "the decoder's want_key is taken at the next packet";
  EXPECT_TRUE(h.lanes->pictures->lane(1).want_key);
  (void)queue->try_recv();
  // There is room again, but a slice after a dropped one cannot be decoded, so it is skipped and
  // the key-frame request goes out.
  slice(4, 30);
  EXPECT_EQ(stats().skip, 1u) << "waiting for a key frame";
  EXPECT_EQ(track->plis_written(), 1);
  key(5, 40);
  EXPECT_EQ(stats().recv, 5u);
  // Slice 2, left after the single receive above, and the key unit 5.
  EXPECT_EQ(queue->size(), 2u);
  // Drains the queue and keeps the newest unit, which should be key unit 5.
  const auto last = [&] {
    std::optional<phone_decode::AccessUnit> unit;
    while (auto next = queue->try_recv()) unit = std::move(next);
    return unit;
  }();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->bytes, test::annex_b({test::kSps, test::kPps, test::kIdr}));
  EXPECT_EQ(last->pts, imp::presentation_time(5 * 3000));
}

TEST_F(VideoReader, EndsWithItsTrackAndLetsTheDecoderGo) {
  start(32);
  key(1, 0);
  track->end();
  h.settle();
  // A zero wait only polls: the reader must have finished already during settle.
  EXPECT_EQ(done.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_TRUE(queue->closed());
  EXPECT_EQ(queue->size(), 1u) << "what was queued is still decoded";
}

TEST_F(VideoReader, AVp8TrackIsLeftUnread) {
  auto vp8 = std::make_shared<testing::FakeTrack>(h.context.get_executor(), "video/VP8", 3);
  vp8->push(RtpPacket{1, 0, true, test::key_unit(), t0});
  h.run(imp::read_track(h.lanes, vp8, h.heard.emitter(), {}, 0, 1, [](unsigned, std::span<const float>, unsigned) {}));
  EXPECT_TRUE(h.run(vp8->next_packet())) << "its packet is still there";
  // This test never calls start, so track would be null when TearDown ends it.
  track = vp8;  // ended by the tear-down
}

TEST_F(VideoReader, ADecoderStoppedByABadHeaderMarksTheGenerationDeadAndFailsTheLane) {
  // Makes lane 3 live, so that the generation handed to the reader is the current one.
  ASSERT_TRUE(h.answer(3));
  const imp::Gen gen = h.lanes->live[3];
  // Drops the events the answer itself caused, so that front() below is the failure.
  h.heard.forget();
  track = std::make_shared<testing::FakeTrack>(h.context.get_executor(), "VIDEO/H264", 5);
  auto reader = h.start(
      imp::read_track(h.lanes, track, h.heard.emitter(), {}, 3, gen, [](unsigned, std::span<const float>, unsigned) {}));
  const test::Bytes corrupt_sps{0x67, 0x42, 0xC0, 0x1E, 0x00, 0x00, 0x03, 0x00, 0x01};
  // The parameter sets and the picture travel in one packet, so the decoder meets the bad header
  // together with its first key frame.
  track->push(RtpPacket{1, 0, true, test::stap_a({corrupt_sps, test::kPps, test::kIdr}), t0});
  h.settle();
  ASSERT_TRUE(h.heard.wait([](const auto& events) { return !events.empty(); }));
  const auto event = h.heard.events().front();
  EXPECT_EQ(event.name, "phonecam-rtc-state");
  // Only the start is compared: the text goes on with an error number, of which the minus sign
  // alone is fixed.
  EXPECT_TRUE(event.payload.starts_with(R"({"state":"failed","reason":"phone stream has a bad H264 header (-)"))
      << event.payload;
  // The entry holds the generation that failed, not a yes or no, so a later generation on the lane
  // is not marked dead by it.
  EXPECT_EQ(h.lanes->dead[3], gen);
  track->push(RtpPacket{2, 3000, true, test::key_unit(), t0});
  h.settle();
  EXPECT_EQ(h.lanes->pictures->lane(3).stats.recv, 2u) << "the reader goes on receiving";
  track->end();
  h.settle();
  EXPECT_EQ(reader.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

// Opus packets of 48 kHz stereo, made by libopus.
class OpusPackets {
 public:
  OpusPackets() {
    int error = 0;
    encoder_ = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &error);
    EXPECT_EQ(error, OPUS_OK);
    opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(256000));
  }
  ~OpusPackets() { opus_encoder_destroy(encoder_); }
  // `frames` frames of a square wave of `amplitude` (0: silence).
  std::vector<std::uint8_t> square(int frames, float amplitude) {
    // Two interleaved floats per frame, left and right.
    std::vector<float> pcm(static_cast<std::size_t>(frames) * 2);
    // i / 2 is the frame, and the sign flips every 24 frames: a 48-frame period, 1 kHz at 48 kHz,
    // the same in both channels. A square wave's peak and RMS both equal its amplitude, so the
    // expected level is simply the amplitude.
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = ((i / 2 / 24) % 2 == 0 ? amplitude : -amplitude);
    std::vector<std::uint8_t> out(4000);
    const int size = opus_encode_float(encoder_, pcm.data(), frames, out.data(), static_cast<opus_int32>(out.size()));
    EXPECT_GT(size, 0);
    // An encoder error is negative and would turn into a huge size; it becomes an empty packet
    // instead.
    out.resize(static_cast<std::size_t>(std::max(size, 0)));
    return out;
  }

 private:
  OpusEncoder* encoder_ = nullptr;
};

struct Handed {
  std::vector<std::size_t> sizes;
  // Checks lane and channel count on each call, so the tests using it must make their Mic for lane
  // 2.
  void record(unsigned lane, std::span<const float> samples, unsigned channels) {
    EXPECT_EQ(lane, 2u);
    EXPECT_EQ(channels, 2u);
    sizes.push_back(samples.size());
  }
  // The sink keeps a pointer to this object, so a Handed must outlive the Mic it feeds; the tests
  // declare it first.
  imp::PcmSink sink() {
    return [this](unsigned lane, std::span<const float> samples, unsigned channels) { record(lane, samples, channels); };
  }
};

TEST(Mic, TwentyMillisecondPacketsHand1920FloatsAndEveryFifthGivesALevel) {
  OpusPackets opus;
  Handed handed;
  auto mic = imp::Mic::make(2, handed.sink());
  ASSERT_TRUE(mic);
  std::vector<std::optional<float>> levels;
  for (int i = 0; i < 10; ++i) levels.push_back(mic->packet(opus.square(960, 0.5f)));
  // 960 frames in two channels are 1920 floats.
  EXPECT_EQ(handed.sizes, std::vector<std::size_t>(10, 1920));
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_FALSE(levels[i]) << i;
  // Five packets of 20 ms make the 100 ms a level covers, so levels come at indexes 4 and 9.
  ASSERT_TRUE(levels[4] && levels[9]);
  // The second level is the one measured, as it leaves out the encoder's first packets.
  EXPECT_NEAR(*levels[9], 0.5f, 0.08f);
}

TEST(Mic, LevelsOfFullScaleAndSilenceAndA120msPacketAtOnce) {
  const std::tuple<const char*, int, float, float> cases[] = {
      {"full-scale square", 5760, 1.0f, 1.0f},
      {"silence", 5760, 0.0f, 0.0f},
  };
  for (const auto& [name, frames, amplitude, level] : cases) {
    // A new encoder and Mic for each case, so nothing of the loud case carries over into silence.
    OpusPackets opus;
    Handed handed;
    auto mic = imp::Mic::make(2, handed.sink());
    ASSERT_TRUE(mic);
    (void)mic->packet(opus.square(frames, amplitude));  // the encoder's first packet starts softly
    const auto got = mic->packet(opus.square(frames, amplitude));
    // 5760 frames are 120 ms, more than the 100 ms one level needs.
    ASSERT_TRUE(got) << name << ": a 120 ms packet gives its level at once";
    EXPECT_NEAR(*got, level, 0.1f) << name;
    // 5760 frames in two channels.
    EXPECT_EQ(handed.sizes.back(), 11520u) << name;
  }
}

TEST(Mic, APacketThatDoesNotDecodeIsDroppedAndAnEmptyOneDoesNothing) {
  OpusPackets opus;
  Handed handed;
  auto mic = imp::Mic::make(2, handed.sink());
  ASSERT_TRUE(mic);
  // Four packets gather 80 ms, one short of a level.
  for (int i = 0; i < 4; ++i) (void)mic->packet(opus.square(960, 0.5f));
  EXPECT_FALSE(mic->packet(std::vector<std::uint8_t>{0x03, 0x00})) << "code 3 with no frames";
  EXPECT_FALSE(mic->packet({}));
  // Still four: neither the bad packet nor the empty one handed any samples on.
  EXPECT_EQ(handed.sizes.size(), 4u);
  // 80 + 20 ms reach 100. Had the bad packet cleared the sum, no level would come here.
  EXPECT_TRUE(mic->packet(opus.square(960, 0.5f))) << "the accumulated 80 ms were kept";
}

class MicReader : public LaneTest {};

TEST_F(MicReader, AStaleGenerationEmitsNothingWhileTheMixerStillGetsSamples) {
  ASSERT_TRUE(h.answer(2));
  const imp::Gen live = h.lanes->live[2];
  OpusPackets opus;
  // The second round plays the same packets under a generation that is no longer the lane's.
  for (imp::Gen gen : {live, live - 1}) {
    h.heard.forget();
    Handed handed;
    auto track = std::make_shared<testing::FakeTrack>(h.context.get_executor(), "audio/opus", 4);
    auto reader = h.start(imp::read_mic(h.lanes, track, h.heard.emitter(), 2, gen, handed.sink()));
    for (std::uint16_t seq = 0; seq < 10; ++seq) {
      // The RTP clock for Opus runs at 48 kHz, so 20 ms advance the timestamp by 960.
      track->push(RtpPacket{seq, seq * 960u, false, opus.square(960, 0.5f), {}});
      h.settle();
    }
    track->end();
    h.settle();
    EXPECT_EQ(reader.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    // Checked in both rounds: samples reach the sink whatever the generation.
    EXPECT_EQ(handed.sizes.size(), 10u);
    const auto events = h.heard.events();
    if (gen == live) {
      // Ten packets of 20 ms give two levels, one event each.
      ASSERT_EQ(events.size(), 2u);
      EXPECT_EQ(events[0].name, "phone-mic-level");
      EXPECT_TRUE(events[0].payload.starts_with(R"({"level":0.)")) << events[0].payload;
      EXPECT_TRUE(events[0].payload.ends_with(fmt::format(R"(,"gen":{},"lane":2}})", live))) << events[0].payload;
    } else {
      // Levels of a stale generation are held back, so a replaced reader cannot move the meter of
      // the live one.
      EXPECT_TRUE(events.empty());
    }
  }
}

}  // namespace
}  // namespace phonecam_rtc
