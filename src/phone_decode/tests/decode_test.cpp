// The decoder on FFmpeg, fed with streams libx264 makes in the test.
#include "phone_decode/decode.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "phone_decode/h264_decoder.hpp"
#include "phone_decode/nal.hpp"
#include "phone_decode/testing/pattern_stream.hpp"
#include "test_support/eventually.hpp"

namespace phone_decode {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::pattern_stream;

// Joins raw NAL units into one access unit, each behind a 4-byte start code.
Bytes annex_b(std::initializer_list<Bytes> units) {
  Bytes out;
  for (const auto& unit : units) {
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), unit.begin(), unit.end());
  }
  return out;
}

// The NAL unit of `type` in an access unit.
Bytes nal_of(const Bytes& unit, std::uint8_t type) {
  // Takes the first match and copies it, so the result does not depend on the access unit staying
  // alive.
  for (const auto nal : split_nal(unit))
    if (nal_type(nal) == type) return Bytes(nal.begin(), nal.end());
  ADD_FAILURE() << "no NAL unit of type " << int{type};
  return {};
}

// 0x09 & 0x1F is 9, the type the decoder leaves out of its samples.
const Bytes kDelimiter{0x09, 0xF0};

// Runs the decoder over `units` on this thread, into a store of its own.
struct Decoding {
  // The queue has room for every unit and is closed before the decoder starts, so the run works
  // through the units and then returns without a second thread.
  explicit Decoding(const std::vector<Bytes>& units) {
    Queue queue(units.size() + 1);
    for (const auto& unit : units) queue.send(AccessUnit{unit, 0});
    queue.close();
    result = run(queue, store, [this] { ++sessions; });
  }
  // An empty store reads as 0 x 0.
  Size size() const {
    return store.with_frame([](auto view) { return view ? Size{view->width, view->height} : Size{}; });
  }
  // Needs a stored picture, since the view is used without a check. Channels 0 to 2 are blue,
  // green and red, 3 is alpha.
  std::uint32_t pixel(std::uint32_t x, std::uint32_t y, int channel) const {
    return store.with_frame([&](auto view) -> std::uint32_t {
      return view->surface->data()[y * view->surface->stride() + x * 4 + channel];
    });
  }
  PhoneShared store;
  int sessions = 0;
  std::expected<void, std::string> result;
};

TEST(PhoneDecode, StoresBgraPicturesOfTheStreamsSizeWithThePatternsPixels) {
  const Decoding d(pattern_stream({.width = 1080, .height = 1920, .frames = 3}));
  ASSERT_TRUE(d.result) << d.result.error();
  EXPECT_EQ(d.size(), (Size{1080, 1920}));
  EXPECT_EQ(d.store.stats.decoded, 3u);
  EXPECT_EQ(d.store.stats.decodes, 3u);
  for (int bar = 0; bar < 4; ++bar) {
    // Bars are 270 pixels wide, so adding 135 samples the middle of each one, at 135, 405, 675 and
    // 945, away from edges blurred by compression.
    const std::uint32_t x = 1080 * bar / 4 + 135;
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_NEAR(d.pixel(x, 960, channel), testing::bar_bgr(bar), 6) << "bar " << bar << " channel " << channel;
    // Looks at the bottom row, so a conversion that stops short of the last line would show.
    EXPECT_EQ(d.pixel(x, 1919, 3), 255u);
  }
  // The first unit brings both sets and a key frame, so the decoder had no reason to ask for one.
  EXPECT_FALSE(d.store.want_key);
}

TEST(PhoneDecode, NewParameterSetsOpenANewDecoderAndRepeatedOnesKeepIt) {
  // With a key frame every 2 pictures, the sets come with pictures 0, 2 and 4, unchanged each
  // time.
  auto units = pattern_stream({.width = 96, .height = 64, .frames = 6, .key_every = 2});
  const auto larger = pattern_stream({.width = 128, .height = 96, .frames = 2});
  units.insert(units.end(), larger.begin(), larger.end());
  const Decoding d(units);
  ASSERT_TRUE(d.result) << d.result.error();
  EXPECT_EQ(d.sessions, 2) << "three key frames with the same sets, then new ones";
  // Six small pictures and two larger ones: none is lost at the switch.
  EXPECT_EQ(d.store.stats.decoded, 8u);
  EXPECT_EQ(d.size(), (Size{128, 96}));
}

TEST(PhoneDecode, ParameterSetsAndADelimiterDecodeNothingAndAskForAKeyOnlyWhileWaiting) {
  const auto stream = pattern_stream({.width = 64, .height = 64, .frames = 2});
  // No slices at all, so the sample the decoder builds from this unit is empty.
  const Bytes sets_only = annex_b({nal_of(stream[0], 7), nal_of(stream[0], 8), kDelimiter});
  const Decoding waiting({sets_only});
  EXPECT_TRUE(waiting.result);
  // The sets alone are enough to open a decoder, even though no picture follows.
  EXPECT_EQ(waiting.sessions, 1);
  EXPECT_EQ(waiting.store.stats.decoded, 0u);
  // Still waiting for its first key frame, the decoder takes the branch that asks for one.
  EXPECT_TRUE(waiting.store.want_key);

  // The same sets in mid-stream must neither reopen the decoder nor make it wait; otherwise the
  // last unit would lose the picture it refers to.
  const Decoding running({stream[0], sets_only, stream[1]});
  EXPECT_EQ(running.sessions, 1);
  EXPECT_EQ(running.store.stats.decoded, 2u);
  EXPECT_FALSE(running.store.want_key);
}

TEST(PhoneDecode, UnitsBeforeADecoderOrAKeyFrameAndAfterAnErrorAreSkipped) {
  const auto stream = pattern_stream({.width = 64, .height = 64, .frames = 3});
  // 0x41 & 0x1F is 1, a slice that is not a key frame, followed by bytes that do not decode.
  const Bytes broken = annex_b({Bytes{0x41, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}});
  // The first unit is skipped for want of a decoder, the second opens one and gives the only
  // picture, the third fails, and the fourth is skipped because it is not a key frame.
  const Decoding d({stream[1], stream[0], broken, stream[2]});
  EXPECT_TRUE(d.result);
  EXPECT_EQ(d.store.stats.decoded, 1u) << "the slice after the broken one waits for a key frame";
  EXPECT_TRUE(d.store.want_key);
}

TEST(PhoneDecode, ACorruptSequenceParameterSetStopsTheDecoderWithTheHeaderText) {
  const auto stream = pattern_stream({.width = 64, .height = 64, .frames = 1});
  // An SPS whose identifier runs past every allowed value.
  const Bytes corrupt{0x67, 0x42, 0xC0, 0x1E, 0x00, 0x00, 0x03, 0x00, 0x01};
  // All three units go into one access unit because a decoder is opened only when both sets arrive
  // together.
  const Decoding d({annex_b({corrupt, nal_of(stream[0], 8), nal_of(stream[0], 5)})});
  ASSERT_FALSE(d.result);
  // FFmpeg's error codes are negative, hence the minus sign after the bracket.
  EXPECT_TRUE(d.result.error().starts_with("phone stream has a bad H264 header (-")) << d.result.error();
}

TEST(H264Decoder, AStoppedDecoderReportsOnceAndItsOffersFindItGone) {
  const auto stream = pattern_stream({.width = 64, .height = 64, .frames = 1});
  const auto store = std::make_shared<PhoneShared>();
  std::mutex mutex;
  std::condition_variable told;
  std::vector<std::string> errors;
  // Declared after the mutex, condition and list that the callback uses, so it is destroyed first
  // and joins the thread while they still exist.
  Decoders decoders;
  {
    auto decoder = decoders.spawn(store, [&](const std::string& error) {
      std::lock_guard lock(mutex);
      errors.push_back(error);
      told.notify_all();
    });
    EXPECT_EQ(decoder.offer({annex_b({Bytes{0x67, 0x42, 0xC0, 0x1E, 0x00, 0x00, 0x03, 0x00, 0x01},
                                      nal_of(stream[0], 8), nal_of(stream[0], 5)}),
                             0}),
              Offer::Accepted);
    {
      std::unique_lock lock(mutex);
      // Leaves the test early if no report comes; the handle and the owner then still clean up as
      // they go out of scope.
      ASSERT_TRUE(told.wait_for(lock, std::chrono::seconds(20), [&] { return !errors.empty(); }));
    }
    // The queue closes as soon as the report returned.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (decoder.offer({stream[0], 0}) != Offer::Gone) ASSERT_LT(std::chrono::steady_clock::now(), limit);
  }
  // Once the thread is joined, no callback can run any more, so the list is read without the lock.
  decoders.join_retired();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("phone stream has a bad H264 header ("));
}

// Dropping the handle closes the queue, but units already accepted are still received before the
// run ends.
TEST(H264Decoder, DecodesWhatIsQueuedBeforeItsHandleIsDropped) {
  const auto store = std::make_shared<PhoneShared>();
  Decoders decoders;
  {
    auto decoder = decoders.spawn(store, {});
    for (auto& unit : pattern_stream({.width = 64, .height = 64, .frames = 4})) {
      EXPECT_EQ(decoder.offer({std::move(unit), 0}), Offer::Accepted);
    }
  }
  decoders.join_retired();
  EXPECT_EQ(store->stats.decoded, 4u);
}


// The decoder threads of this process still running.
int decoder_threads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    // A thread may end during the walk; its file then cannot be read and it is not counted.
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name) && name == "phone-h264") ++count;
  }
  return count;
}

// A stream the decoder stops on: its parameter set names no allowed SPS.
Bytes stopping_unit() {
  const auto stream = pattern_stream({.width = 64, .height = 64, .frames = 1});
  return annex_b({Bytes{0x67, 0x42, 0xC0, 0x1E, 0x00, 0x00, 0x03, 0x00, 0x01}, nal_of(stream[0], 8),
                  nal_of(stream[0], 5)});
}

// Whatever thread lets go of the handles, and whenever, the owner's going
// joins every thread, after each has decoded what was queued for it.
TEST(Decoders, EveryThreadIsJoinedWhenTheirOwnerGoes) {
  struct Case {
    const char* name;
    bool dropped_while_owner_goes;
  };
  for (const Case c : {Case{"handles dropped first", false}, Case{"a handle dropped while the owner goes", true}}) {
    SCOPED_TRACE(c.name);
    const auto store = std::make_shared<PhoneShared>();
    auto owner = std::make_unique<Decoders>();
    std::optional<H264Decoder> first = owner->spawn(store, {});
    std::optional<H264Decoder> second = owner->spawn(store, {});
    // Both threads must be running under their name first, or the later count of 0 would prove
    // nothing.
    ASSERT_TRUE(test_support::eventually([] { return decoder_threads() == 2; }));
    for (auto& unit : pattern_stream({.width = 64, .height = 64, .frames = 4})) {
      // The first decoder gets a copy because the unit is moved into the second.
      EXPECT_EQ(first->offer({unit, 0}), Offer::Accepted);
      EXPECT_EQ(second->offer({std::move(unit), 0}), Offer::Accepted);
    }
    first.reset();
    // One thread has been handed back and one still has its handle; both count until they are
    // joined.
    EXPECT_EQ(owner->unjoined(), 2u);
    std::atomic<bool> owner_going{false};
    // Declared after the flag and the handles it uses, so it is joined before they are destroyed.
    std::jthread late;
    if (c.dropped_while_owner_goes) {
      late = std::jthread([&] {
        // Blocks until the flag is no longer false, so the drop falls about when the owner's
        // destructor starts waiting for the last handle.
        owner_going.wait(false);
        second.reset();
      });
    } else {
      second.reset();
    }
    owner_going = true;
    owner_going.notify_all();
    // Returns only after the second handle has been dropped and both threads are joined, so the
    // checks below need no waiting.
    owner.reset();
    EXPECT_EQ(decoder_threads(), 0);
    // Two threads with four units each store into the same lane, which makes 8.
    EXPECT_EQ(store->stats.decoded, 8u) << "each thread decodes its queue before it is joined";
  }
}

// A reader's handle may belong to something whose last share goes on the
// decoder's own callback (the phone lanes, reached from it): the handle is
// then dropped on its own thread, which is handed back, not joined from itself.
TEST(Decoders, AHandleDroppedOnItsOwnDecoderThreadIsJoinedByTheOwner) {
  struct Holder {
    std::optional<H264Decoder> decoder;
  };
  Decoders owner;
  auto holder = std::make_shared<Holder>();
  std::mutex mutex;
  std::condition_variable changed;
  bool in_callback = false;
  bool let_go = false;
  std::thread::id dropped_on;
  // The callback holds only a weak share; a strong one would form a cycle with the handle inside
  // the holder, and the holder would never go.
  holder->decoder.emplace(owner.spawn(std::make_shared<PhoneShared>(), [&, weak = std::weak_ptr<Holder>(holder)](
                                                                          const std::string&) {
    // Takes a strong share while the test still has its own, so the test can then let go first.
    auto held = weak.lock();
    std::unique_lock lock(mutex);
    in_callback = true;
    changed.notify_all();
    changed.wait(lock, [&] { return let_go; });
    // The handle's destructor should not run under the test's mutex.
    lock.unlock();
    held.reset();  // the last share: the handle goes here
    dropped_on = std::this_thread::get_id();
  }));
  ASSERT_EQ(holder->decoder->offer({stopping_unit(), 0}), Offer::Accepted);
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return in_callback; }));
    // The callback's share is now the only one left, which forces the handle to be dropped on the
    // decoder thread.
    holder.reset();
    let_go = true;
    changed.notify_all();
  }
  // Waits for the handle to be dropped and then joins the thread, so the id written at the end of
  // the callback can be read without the lock.
  owner.join_retired();
  EXPECT_EQ(owner.unjoined(), 0u);
  EXPECT_EQ(decoder_threads(), 0);
  // Confirms that the drop did not happen on the test's own thread, which would have made the test
  // pointless.
  EXPECT_NE(dropped_on, std::this_thread::get_id());
}

// A handed-back thread that has ended is joined by the next hand-back, so an
// owner that never stops does not gather ended threads.
TEST(Decoders, AnEndedThreadIsJoinedByTheNextHandBack) {
  Decoders owner;
  const auto store = std::make_shared<PhoneShared>();
  {
    auto ended = owner.spawn(store, {});
    // Named once it runs: seen by its name before it is seen gone.
    ASSERT_TRUE(test_support::eventually([] { return decoder_threads() == 1; }));
  }
  // The thread sets its ended flag before it exits, so once it is gone from the list the next
  // hand-back is sure to find it finished.
  ASSERT_TRUE(test_support::eventually([] { return decoder_threads() == 0; }));
  // Ended but not joined: a thread is not joined by its own hand-back, so it still counts.
  EXPECT_EQ(owner.unjoined(), 1u);
  { auto next = owner.spawn(store, {}); }
  EXPECT_EQ(owner.unjoined(), 1u) << "only the thread just handed back is left";
  // The last thread has no later hand-back to join it, so the owner is asked to.
  owner.join_retired();
  EXPECT_EQ(owner.unjoined(), 0u);
}

}  // namespace
}  // namespace phone_decode
