// The phone frame store as the decoder writes it and the compositor and the
// camera sources read it.
#include "phone_decode/phone_shared.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace phone_decode {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// A producer of pictures whose surfaces report every release, and whether the
// store's lock was free when it happened (another thread could take it).
class Producer {
 public:
  explicit Producer(PhoneShared& store) : store_(store) {}
  // Clearing comes first: it releases the picture still held, which starts one more probe, and the
  // loop then joins that one too. The store must outlive the producer, so tests declare it first.
  ~Producer() {
    store_.clear();
    for (auto& t : probes_) t.join();
  }

  // Surfaces have even sides; an odd picture lies in the next even size.
  void store(std::uint32_t width, std::uint32_t height) {
    // Rounds each side up to even: 1081 becomes 1082, while 1080 stays 1080. The picture keeps the
    // size it was given.
    auto made = camcore::SharedSurface::create((width + 1) & ~1u, (height + 1) & ~1u);
    ASSERT_TRUE(made) << made.error();
    std::shared_ptr<camcore::SharedSurface> surface = std::move(*made);
    // Taken before the move empties the pointer; the release callback knows the surface by this
    // address.
    const auto* raw = surface.get();
    store_.store(camcore::lease_with_release(std::move(surface), [this, raw] { released(raw); }), {width, height});
  }

  int releases() const { return releases_; }
  bool every_release_outside_the_lock() const { return locked_releases_ == 0; }
  std::vector<const camcore::SharedSurface*> released_surfaces() {
    std::lock_guard lock(mutex_);
    return released_;
  }

 private:
  // Runs inside the store call that lets the picture go, and holds that call up until the probe
  // answers. Releases have to come one at a time, since probes_ grows outside mutex_.
  void released(const camcore::SharedSurface* surface) {
    ++releases_;
    {
      std::lock_guard lock(mutex_);
      released_.push_back(surface);
    }
    // Shared with the probe, which may set it long after a timed-out wait has ended this call.
    auto taken = std::make_shared<std::promise<void>>();
    auto done = taken->get_future();
    // The probe needs a thread of its own: if the releasing thread held the lock, the probe would
    // stay blocked until this callback returned.
    probes_.emplace_back([this, taken] {
      (void)store_.last_frame();
      taken->set_value();
    });
    // A timeout is only counted here; the test reads the count at its end through
    // every_release_outside_the_lock.
    if (done.wait_for(10s) != std::future_status::ready) ++locked_releases_;
  }

  PhoneShared& store_;
  std::atomic<int> releases_ = 0;
  std::atomic<int> locked_releases_ = 0;
  std::mutex mutex_;
  // Addresses in order of release, kept for comparison only.
  std::vector<const camcore::SharedSurface*> released_;
  std::vector<std::thread> probes_;
};

// Carries the view out of the callback. Its surface pointer may be followed only while the store
// still holds that picture; afterwards it serves for comparison.
std::optional<PhoneFrameView> view_of(const PhoneShared& store) {
  return store.with_frame([](std::optional<PhoneFrameView> view) { return view; });
}

TEST(PhoneShared, BeforeTheFirstPictureThereIsNothingAndWaitingTimesOut) {
  PhoneShared store;
  EXPECT_FALSE(view_of(store));
  EXPECT_FALSE(store.last_frame());
  const auto start = Steady::now();
  // Pictures are numbered from 1, so 0 stands for having seen none.
  EXPECT_FALSE(store.wait_newer(0, 100ms));
  EXPECT_GE(Steady::now() - start, 100ms);
}

TEST(PhoneShared, EachPictureReplacesTheLastAndIsReleasedOnceOutsideTheLock) {
  PhoneShared store;
  Producer producer(store);
  producer.store(1080, 1920);
  const auto first = view_of(store);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->seq, 1u);
  EXPECT_EQ(first->width, 1080u);
  EXPECT_EQ(first->height, 1920u);
  ASSERT_NE(first->surface, nullptr);
  EXPECT_EQ(first->surface->width(), 1080);
  EXPECT_EQ(first->surface->height(), 1920);
  EXPECT_TRUE(store.last_frame());
  EXPECT_EQ(producer.releases(), 0);

  producer.store(1078, 1918);
  const auto second = view_of(store);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->seq, 2u);
  EXPECT_EQ(second->width, 1078u);
  // Read straight after the call, so the old picture must be let go before store returns, not at
  // some later time.
  EXPECT_EQ(producer.releases(), 1);
  EXPECT_EQ(producer.released_surfaces(), std::vector{first->surface});
  EXPECT_EQ(store.stats.decoded.load(), 2u);

  store.clear();
  EXPECT_EQ(producer.releases(), 2);
  EXPECT_EQ(producer.released_surfaces().back(), second->surface);
  store.clear();
  EXPECT_EQ(producer.releases(), 2) << "a second clear has nothing to let go";
  EXPECT_TRUE(producer.every_release_outside_the_lock());
}

TEST(PhoneShared, AClearEmptiesTheStoreButTheSequenceGoesOn) {
  PhoneShared store;
  Producer producer(store);
  producer.store(640, 360);
  producer.store(640, 360);
  // Set before the clear to show that it drops the picture but leaves the key request and the
  // counters alone.
  store.want_key = true;
  store.stats.pli += 3;
  store.clear();
  EXPECT_FALSE(view_of(store));
  EXPECT_FALSE(store.last_frame());
  EXPECT_TRUE(store.want_key);
  EXPECT_EQ(store.stats.pli.load(), 3u);
  // The sequence number current at the clear still counts as seen.
  EXPECT_FALSE(store.wait_newer(2, 50ms));
  // Two pictures came before the clear, so this one is number 3 and newer than the 2 waited on.
  producer.store(360, 640);
  const auto newer = store.wait_newer(2, 50ms);
  ASSERT_TRUE(newer);
  EXPECT_EQ(newer->seq, 3u);
  EXPECT_EQ(newer->size, (Size{360, 640}));
  EXPECT_EQ(view_of(store)->seq, 3u);
}

TEST(PhoneShared, WaitingForNewerPictures) {
  PhoneShared store;
  Producer producer(store);
  for (int i = 0; i < 3; ++i) producer.store(1080, 1920);
  // A stale number answers at once, with the newest picture's number and size.
  const auto start = Steady::now();
  // The 60 s limit lies well above the 30 s bound below, so a call that waited out its time would
  // fail the test.
  const auto stale = store.wait_newer(1, 60s);
  EXPECT_LT(Steady::now() - start, 30s);
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->seq, 3u);
  EXPECT_EQ(stale->size, (Size{1080, 1920}));

  // A waiter on the current number wakes for the next picture.
  auto waiter = std::async(std::launch::async, [&] { return store.wait_newer(3, 60s); });
  // Three pictures are stored, so 3 is current and the waiter must still be blocked after 50 ms.
  EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
  // Odd sides make the surface 1082 by 1922, so the size checked below must be the picture's and
  // not its surface's.
  producer.store(1081, 1921);
  const auto woken = waiter.get();
  ASSERT_TRUE(woken);
  EXPECT_EQ(woken->seq, 4u);
  EXPECT_EQ(woken->size, (Size{1081, 1921}));
}

TEST(PhoneShared, FourStoresAndHigherLanesUseTheLast) {
  PhoneStores stores;
  std::set<const PhoneShared*> distinct;
  for (std::uint32_t lane = 0; lane < kLanes; ++lane) distinct.insert(&stores.lane(lane));
  EXPECT_EQ(distinct.size(), kLanes);
  // Lane 5 tells capping from wrapping round, which would give lane 1 of four.
  EXPECT_EQ(&stores.lane(5), &stores.lane(3));
  EXPECT_EQ(&stores.lane(0xFFFFFFFF), &stores.lane(3));
}

TEST(PhoneShared, ALanesShareIsItsStoreAndKeepsAllFourAlive) {
  auto stores = std::make_shared<PhoneStores>();
  auto share = lane_share(stores, 2);
  EXPECT_EQ(share.get(), &stores->lane(2));
  // Watches the stores without owning them, so that only the share can keep them alive after the
  // reset.
  const std::weak_ptr<PhoneStores> watched = stores;
  stores.reset();
  EXPECT_FALSE(watched.expired()) << "the share holds the stores";
  share.reset();
  EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace phone_decode
