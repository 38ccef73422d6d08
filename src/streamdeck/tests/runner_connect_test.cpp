// Finding, connecting and losing keypads, the status the page hears, and
// the keypad left black and reset at stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <stop_token>
#include <thread>

#include "runner_fixture.hpp"
#include "streamdeck/deck_lock.hpp"
#include "test_support/eventually.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace streamdeck::testing {
namespace {

using streamdeck::hid::ErrorKind;
using streamdeck::testing::Call;

// The fifth value is fixed at false, so comparing a stored status with one built here also demands
// false in that field.
DeckStatus status(std::vector<std::string> devices, std::string state, std::optional<std::string> model,
                  std::optional<std::string> message) {
  return {std::move(devices), std::move(state), std::move(model), std::move(message), false};
}

// Runs the runner on its own thread until the test ends.
class Running {
 public:
  // The thread keeps a reference to the runner, so the runner has to be declared before this
  // object. Destruction then goes in reverse order: the thread is stopped and joined first, and
  // the runner goes afterwards.
  explicit Running(Runner& runner) : thread_([&runner](std::stop_token stop) { runner.run(stop); }) {}

 private:
  std::jthread thread_;  // asked to stop and joined when the test ends
};

// Each case must leave the runner with no open keypad and an empty device list. Only an unreadable
// USB device turns that into an error with a text; another vendor's device counts the same as
// nothing plugged in.
TEST_F(RunnerTest, WithoutAKeypadTheStatusSaysWhy) {
  struct Case {
    const char* name;
    bool other_vendor;
    bool unreadable;
    DeckStatus want;
  };
  const Case cases[] = {
      {"nothing plugged in", false, false, status({}, "none", {}, {})},
      {"only another vendor's device", true, false, status({}, "none", {}, {})},
      {"an unreadable USB device", false, true, status({}, "error", {}, kUnreadableUsbText)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake = {};
    // A fresh state for each case, since the status left by the case before could otherwise
    // satisfy the comparison.
    shared = std::make_shared<Guarded>();
    if (c.other_vendor) fake.attach({"/dev/hidraw1", 0x046D, 0xC52B});
    fake.set_unreadable_usb(c.unreadable);
    // The runner is built after the replacements above, because make_runner() hands over the
    // backend and the state as they stand at that moment.
    Runner runner = make_runner();
    runner.scan();
    EXPECT_FALSE(runner.open());
    EXPECT_EQ(stored_status(), c.want);
  }
}

// The kind of error decides the state, not the call that failed: PermissionDenied gives "busy" and
// Other gives "error", whether it comes from opening or from sending the brightness. The keypad
// stays in the device list and is named as the model in all four cases.
TEST_F(RunnerTest, AFailedOpenOrFirstReportIsBusyForRefusedAccessElseAnError) {
  struct Case {
    const char* name;
    Call call;
    ErrorKind kind;
    const char* state;
    const char* message;
  };
  const Case cases[] = {
      {"access refused on open", Call::open, ErrorKind::PermissionDenied, "busy", kAnotherAppText},
      {"access refused on the brightness", Call::send_feature, ErrorKind::PermissionDenied, "busy", kAnotherAppText},
      {"open fails otherwise", Call::open, ErrorKind::Other, "error", kNoAnswerText},
      {"brightness fails otherwise", Call::send_feature, ErrorKind::Other, "error", kNoAnswerText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake = {};
    shared = std::make_shared<Guarded>();
    const auto keypad = fake.attach(kMk2);
    // The failure is set before the scan, so the very first attempt to connect meets it.
    keypad->fail(c.call, streamdeck::hid::Error{c.kind, "refused"});
    Runner runner = make_runner();
    runner.scan();
    EXPECT_FALSE(runner.open());
    EXPECT_EQ(stored_status(), status({"Stream Deck MK.2"}, c.state, "Stream Deck MK.2", c.message));
    // This matters most for the brightness cases, where the device did open before the feature
    // report failed and so has to be given back.
    EXPECT_EQ(keypad->open_now(), 0) << "the device is closed again";
  }
}

TEST_F(RunnerTest, AConnectedKeypadIsLitReadAndAnnounced) {
  fake.attach({"/dev/hidraw1", 0x046D, 0xC52B});
  const auto keypad = fake.attach(kMk2);
  fake.attach(kMini);
  Bytes serial(32, 0), firmware(32, 0);
  // The serial reply starts with the report id 0x06 and the text length 12, with the text from
  // byte 2 on.
  serial[0] = 0x06, serial[1] = 12;
  std::ranges::copy(std::string("AL12H1A02345"), serial.begin() + 2);
  // The firmware reply carries its text from byte 6 on. No length is filled in here; the zeros
  // after the eight characters mark where the text ends.
  firmware[0] = 0x05;
  std::ranges::copy(std::string("1.05.008"), firmware.begin() + 6);
  keypad->answer_feature(0x06, serial);
  keypad->answer_feature(0x05, firmware);
  Runner runner = make_runner();

  test_support::capture_log();
  runner.scan();
  const std::string said = test_support::captured_log();

  // The whole captured text is compared, so a second line logged during the scan would fail the
  // test as well.
  EXPECT_EQ(said, "stream deck connected: Stream Deck MK.2 serial AL12H1A02345 firmware 1.05.008\n");
  ASSERT_TRUE(runner.open());
  // Exactly one feature report has been sent by now, the brightness at 80.
  EXPECT_EQ(keypad->features(), std::vector<Bytes>{Kind::from_ids(kVendorId, 0x0080)->brightness_report(80)});
  // One announcement is expected. It lists both keypads in the order they were attached, names the
  // first as the connected model and leaves out the other vendor's device.
  EXPECT_EQ(studio->statuses, (std::vector<DeckStatus>{status({"Stream Deck MK.2", "Stream Deck Mini"}, "connected",
                                                              "Stream Deck MK.2", {})}));
}

TEST_F(RunnerTest, AFirstGenerationKeypadIsNotAskedForItsTexts) {
  fake.attach(kMini);  // answers no get-feature request at all
  Runner runner = make_runner();
  test_support::capture_log();
  runner.scan();
  // Both texts are empty, which leaves two spaces after "serial" and one before the line end.
  EXPECT_EQ(test_support::captured_log(), "stream deck connected: Stream Deck Mini serial  firmware \n");
}

TEST_F(RunnerTest, AKeypadHeldByAnotherRunnerIsBusyForThisOne) {
  test_support::TempDir dir;
  // Swaps the recorded lock answer for a real lock in the temporary directory. The hook refers to
  // the directory, so the directory is declared before both runners and outlives them.
  const auto real_lock = [&dir](Hooks hooks) {
    hooks.lock = [&dir] { return take_deck_lock_in(dir.path()); };
    return hooks;
  };
  fake.attach(kMk2);
  auto first_studio = std::make_shared<Studio>();
  // The first runner gets a state of its own, so its "connected" status does not land in the one
  // stored_status() reads for the second runner.
  Runner first({real_lock(recording_hooks(first_studio)), std::make_shared<Guarded>(),
                std::make_unique<streamdeck::testing::FakeBackend>(fake), clock, {}});
  first.scan();
  ASSERT_TRUE(first.open());

  studio = std::make_shared<Studio>();
  Runner second({real_lock(recording_hooks(studio)), shared, std::make_unique<streamdeck::testing::FakeBackend>(fake), clock,
                 {}});
  second.scan();
  // The keypad itself would open here; only the lock held by the first runner stands in the way.
  // The text therefore speaks of another window and not of another app.
  EXPECT_FALSE(second.open());
  EXPECT_EQ(stored_status(), status({"Stream Deck MK.2"}, "busy", "Stream Deck MK.2", kAnotherWindowText));

  // Closing the first runner releases its lock, but the second one takes the keypad only when it
  // scans again.
  first.close();
  second.scan();
  EXPECT_TRUE(second.open()) << "the lock goes with the keypad";
}

TEST_F(RunnerTest, AKeypadRefusedToUsConnectsAtTheNextScanOnceFreed) {
  const auto keypad = fake.attach(kMk2);
  keypad->fail(Call::open, streamdeck::hid::Error{ErrorKind::PermissionDenied, "exclusive access"});
  Runner runner = make_runner();
  Running running(runner);
  // The runner works on its own thread, so each state is waited for before the next step is taken.
  // The runner's idle sleeps move the clock, which brings the rescan without help from the test.
  ASSERT_TRUE(test_support::eventually([&] { return stored_status().state == "busy"; }));
  EXPECT_EQ(stored_status().message, kAnotherAppText);
  // Setting no error takes the failure away, and the same keypad opens from then on.
  keypad->fail(Call::open, std::nullopt);
  EXPECT_TRUE(test_support::eventually([&] { return stored_status().state == "connected"; }));
}

TEST_F(RunnerTest, AKeypadUnpluggedInUseGivesTheStatusOfTheNextScan) {
  const auto keypad = fake.attach(kMk2);
  Runner runner = make_runner();
  Running running(runner);
  ASSERT_TRUE(test_support::eventually([&] { return stored_status().state == "connected"; }));
  keypad->remove();
  EXPECT_TRUE(test_support::eventually([&] { return stored_status() == status({}, "none", {}, {}); }));
  // The handle is waited for separately, because the status alone does not show that the removed
  // device was closed.
  EXPECT_TRUE(test_support::eventually([&] { return keypad->open_now() == 0; }));
}

TEST_F(RunnerTest, AWriteErrorOnAKeypadStillPresentReconnectsWithoutCallingItBusy) {
  // The real deck lock: the old keypad must let it go before the rescan takes it.
  test_support::TempDir dir;
  Hooks hooks = recording_hooks(studio);
  hooks.lock = [&dir] { return take_deck_lock_in(dir.path()); };
  const auto keypad = fake.attach(kMk2);
  Runner runner({hooks, shared, std::make_unique<streamdeck::testing::FakeBackend>(fake), clock, {}});
  Running running(runner);
  // Waiting for fifteen reports lets the first drawing get under way before writes begin to fail;
  // a connected status alone may come before any image is written.
  ASSERT_TRUE(test_support::eventually([&] { return stored_status().state == "connected" && keypad->written().size() >= 15; }));

  keypad->fail(Call::write, streamdeck::hid::Error{ErrorKind::Other, "pipe"});
  // An unchanged keypad gets no writes, so a new video is needed to make the runner draw and run
  // into the failing write.
  edit([](Shared& s) { s.videos = {{"v1", "One", false}}; });
  // The count of opens climbs while writes keep failing, which shows the runner reconnecting again
  // and again and getting the lock back each time.
  EXPECT_TRUE(test_support::eventually([&] { return keypad->opens() >= 3; }));
  keypad->fail(Call::write, std::nullopt);
  // The written reports add up over all connections. The keypad has 15 keys, so a sixteenth
  // completed image means that at least one key was drawn a second time.
  EXPECT_TRUE(test_support::eventually([&] { return drawn_keys(kMk2, keypad->written()).size() >= 16; }));

  // The runner thread is still working and may add a status, hence the lock. It is declared after
  // the running thread and so released before the join; a hook waiting for it could otherwise keep
  // the thread from ending.
  std::lock_guard lock(studio->lock);
  for (const DeckStatus& heard : studio->statuses) EXPECT_EQ(heard.state, "connected");
}

TEST_F(RunnerTest, TheSameStatusTwiceIsAnnouncedOnce) {
  Runner runner = make_runner();
  const DeckStatus none = status({}, "none", {}, {});
  runner.set_status(none);
  runner.set_status(none);
  // Only the device list differs from the status before, yet it is announced: the whole status is
  // compared, not just its state.
  runner.set_status(status({"Stream Deck Mini"}, "none", {}, {}));
  EXPECT_EQ(studio->statuses.size(), 2u);
}

// The first half runs with no keypad and expects no question about the other app, though the
// answer would be yes. The second half attaches a keypad and follows the answer as it changes, one
// check for every two seconds of clock time.
TEST_F(RunnerTest, TheOtherAppIsCheckedEveryTwoSecondsOnlyWhileKeypadsAreListed) {
  studio->other_app = true;
  {
    Runner runner = make_runner();
    Running running(runner);
    ASSERT_TRUE(test_support::eventually([&] { return stored_status().state == "none"; }));
    // Idle, the runner's own sleeps move the clock on through several checks.
    const auto began = clock->now();
    // More than five seconds pass, room for at least two checks at two-second intervals if they
    // were made.
    ASSERT_TRUE(test_support::eventually([&] { return clock->now() - began > std::chrono::seconds(5); }));
  }
  {
    // The scope above has ended, so that runner's thread has been joined and the count is final.
    std::lock_guard lock(studio->lock);
    EXPECT_EQ(studio->other_app_asks, 0);
  }
  EXPECT_FALSE(stored_status().otherApp);

  fake.attach(kMk2);
  // This runner shares the state the first one left at "none", so waiting for "connected" cannot
  // be satisfied by the old status.
  Runner runner = make_runner();
  Running running(runner);
  ASSERT_TRUE(test_support::eventually([&] { return stored_status().state == "connected"; }));
  // Connected, the runner never sleeps on the clock: only time moving on brings the next check.
  clock->advance(std::chrono::seconds(2));
  EXPECT_TRUE(test_support::eventually([&] { return stored_status().otherApp; }));
  {
    // The hook reads this flag on the runner's thread under the same lock.
    std::lock_guard lock(studio->lock);
    studio->other_app = false;
  }
  clock->advance(std::chrono::seconds(2));
  EXPECT_TRUE(test_support::eventually([&] { return !stored_status().otherApp; }));
}

// Every key's black image reports of `model`, keys in order.
std::vector<Bytes> black_reports(const streamdeck::hid::DeviceInfo& model) {
  // The model must be a known one with a key face, since both results are used without a check.
  const auto kind = *Kind::from_ids(model.vendor_id, model.product_id);
  const auto spec = *kind.model().face;
  // Three zero bytes for each pixel of a square face make a black RGB image, encoded once and
  // shared by all keys.
  const Bytes black = encode_face(spec, Bytes(std::size_t{spec.size} * spec.size * 3, 0));
  std::vector<Bytes> out;
  for (std::uint8_t key = 0; key < kind.model().keys; ++key) {
    const auto plan = kind.image_plan(key, black.size());
    // The key number comes from the plan, which may number keys in the device's own way, and the
    // loop index is not used directly.
    for (auto& r : kind.image_reports(plan->key, black, plan->payload, plan->header_length, plan->report_length))
      out.push_back(std::move(r));
  }
  return out;
}

TEST_F(RunnerTest, StoppingBlanksEveryKeyThenResetsTheKeypad) {
  for (const auto& model : {kMk2, kMini}) {
    SCOPED_TRACE(model.path);
    fake = {};
    // The new keypad's list of writes starts empty, so the counter left by the previous model
    // starts again with it.
    seen_writes = 0;
    Runner runner = make_runner();
    const auto keypad = connect(runner, model);
    // Throws away the reports of the first drawing, so that the comparison below sees only what
    // closing wrote.
    fresh(*keypad);
    runner.close();
    EXPECT_EQ(fresh(*keypad), black_reports(model));
    // Feature reports are kept apart from image writes; the reset has to be the last of them.
    EXPECT_EQ(keypad->features().back(), Kind::from_ids(kVendorId, model.product_id)->reset_report());
    EXPECT_FALSE(runner.open());
    EXPECT_EQ(keypad->open_now(), 0);
  }
}

TEST_F(RunnerTest, AStopOutOfTimeStillResetsTheKeypad) {
  // A clock on which every look at the time takes 100 ms.
  auto slow = std::make_shared<test_support::HeldClock>(test_support::HeldClock::Sleeps::move_the_time);
  // The callback is stored in the clock itself, so it holds a plain pointer; a shared one would
  // make the clock keep itself alive.
  slow->on_each_read([clock = slow.get()] { clock->advance(std::chrono::milliseconds(100)); });
  const auto keypad = fake.attach(kMk2);
  Runner runner({recording_hooks(studio), shared, std::make_unique<streamdeck::testing::FakeBackend>(fake), slow, {}});
  runner.scan();
  const std::size_t before = keypad->written().size();
  runner.close();
  const std::size_t blanked = keypad->written().size() - before;
  // Blanking has to begin and then break off. Fifteen keys need at least fifteen reports, so fewer
  // than that proves that some keys were left out when the time was up.
  EXPECT_GT(blanked, 0u);
  EXPECT_LT(blanked, 15u) << "the 350 ms ran out after a few keys";
  EXPECT_EQ(keypad->features().back(), Kind::from_ids(kVendorId, 0x0080)->reset_report());
}

TEST_F(RunnerTest, ABlankingWriteErrorStillResetsAndAPedalOnlyGetsTheReset) {
  for (const auto& model : {kMk2, kPedal}) {
    SCOPED_TRACE(model.path);
    fake = {};
    Runner runner = make_runner();
    const auto keypad = fake.attach(model);
    runner.scan();
    ASSERT_TRUE(runner.open());
    // The failure is set only after opening, so that it strikes the blanking and not the
    // connection. No drive pass has run, which is why the list of writes must still be empty after
    // closing.
    keypad->fail(Call::write, streamdeck::hid::Error{ErrorKind::Other, "pipe"});
    runner.close();
    EXPECT_TRUE(keypad->written().empty());
    EXPECT_EQ(keypad->features().back(), Kind::from_ids(kVendorId, model.product_id)->reset_report());
  }
}

}  // namespace
}  // namespace streamdeck::testing
