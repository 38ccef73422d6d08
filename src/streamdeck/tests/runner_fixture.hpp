#pragma once
// A runner on the fake backend and a manual clock, with hooks that record
// what the runner asks of the studio.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "streamdeck/kind.hpp"
#include "streamdeck/runner.hpp"
#include "streamdeck/testing/fake_hid.hpp"
#include "test_support/held_clock.hpp"

namespace streamdeck::testing {

using Bytes = std::vector<std::uint8_t>;

inline const streamdeck::hid::DeviceInfo kMk2{"/dev/hidraw3", kVendorId, 0x0080};
inline const streamdeck::hid::DeviceInfo kMini{"/dev/hidraw5", kVendorId, 0x0063};
inline const streamdeck::hid::DeviceInfo kPedal{"/dev/hidraw6", kVendorId, 0x0086};

// What the hooks were asked, and what they answer.
struct Studio {
  std::mutex lock;
  std::vector<DeckStatus> statuses;
  std::vector<std::pair<std::string, bool>> played;
  int stops = 0;
  std::vector<std::string> switched;
  std::vector<std::string> fired;
  std::vector<std::size_t> pages;
  int thumb_asks = 0;
  int lock_asks = 0;
  int other_app_asks = 0;

  std::uint64_t tick = 0;
  bool deck_lock_free = true;
  bool other_app = false;
  std::map<std::string, pages::Offer> triggers;
  std::set<std::string> live_on;
  std::map<std::string, Bytes> posters;
  std::optional<Thumbs> thumbs;
};

// The hooks answering from `studio`.
Hooks recording_hooks(const std::shared_ptr<Studio>& studio);

// A keypad's input report with the keys in `down` pressed (MK.2 or Mini form).
Bytes key_report(const streamdeck::hid::DeviceInfo& model, std::initializer_list<std::size_t> down);

// The keys whose image was completed in `reports` (the report carrying the
// last chunk), in the order written.
std::vector<std::size_t> drawn_keys(const streamdeck::hid::DeviceInfo& model, const std::vector<Bytes>& reports);

// A small WebP picture, for posters.
Bytes webp_poster();

class RunnerTest : public ::testing::Test {
 protected:
  // A runner whose hooks record into `studio`; its clip ids are the stems of "<id>.mp4".
  Runner make_runner();

  // Connects `model` (attached first) and runs one drive pass.
  std::shared_ptr<streamdeck::testing::FakeKeypad> connect(Runner& runner, const streamdeck::hid::DeviceInfo& model);

  // Reports written since the last call.
  std::vector<Bytes> fresh(streamdeck::testing::FakeKeypad& keypad);

  DeckStatus stored_status() {
    std::lock_guard lock(shared->lock);
    return shared->state.status;
  }
  template <typename Fn>
  void edit(Fn fn) {
    std::lock_guard lock(shared->lock);
    fn(shared->state);
  }

  streamdeck::testing::FakeBackend fake;
  // The runner's idle sleeps move the time; the tests move it too.
  std::shared_ptr<test_support::HeldClock> clock = std::make_shared<test_support::HeldClock>(
      test_support::HeldClock::Sleeps::move_the_time, base::Clock::Instant{std::chrono::hours(1)});
  std::shared_ptr<Guarded> shared = std::make_shared<Guarded>();
  std::shared_ptr<Studio> studio = std::make_shared<Studio>();
  std::size_t seen_writes = 0;
};

}  // namespace streamdeck::testing
