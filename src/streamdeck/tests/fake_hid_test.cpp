// A keypad reached the way the runner reaches it, through the fake backend.
#include "streamdeck/testing/fake_hid.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "streamdeck/kind.hpp"

namespace streamdeck::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using streamdeck::Kind;

const hid::DeviceInfo kMk2{"/dev/hidraw3", 0x0FD9, 0x0080};

TEST(FakeHidTest, AKeypadIsListedOpenedLitGivenAnImageAndReadsAKey) {
  FakeBackend fake;
  const auto keypad = fake.attach(kMk2);
  fake.attach({"/dev/hidraw4", 0x046D, 0xC52B});  // another vendor's device
  // The steps below go through the interface, so they use just what a real backend also offers.
  hid::HidBackend& backend = fake;

  std::vector<hid::DeviceInfo> found;
  ASSERT_TRUE(backend.enumerate(streamdeck::kVendorId, found));
  // Equality with the one keypad also shows that the second device was filtered out by its vendor
  // id.
  ASSERT_EQ(found, std::vector<hid::DeviceInfo>{kMk2});
  const auto kind = Kind::from_ids(found[0].vendor_id, found[0].product_id);
  ASSERT_TRUE(kind);

  auto device = backend.open(found[0]);
  ASSERT_TRUE(device);
  ASSERT_TRUE((*device)->send_feature(kind->brightness_report(80)));

  // The optional is dereferenced unchecked, so the kind chosen for this test must have key images.
  const auto spec = *kind->model().face;
  const Bytes face = streamdeck::encode_face(spec, Bytes(std::size_t{spec.size} * spec.size * 3, 128));
  const auto plan = kind->image_plan(3, face.size());
  for (const Bytes& report : kind->image_reports(plan->key, face, plan->payload, plan->header_length,
                                                 plan->report_length))
    ASSERT_TRUE((*device)->write(report));

  // Key states start at byte 4, one byte per key. The 1 at byte 6 is the third key, which
  // parse_keys reports as bit 2, although image_plan above calls that key 3.
  keypad->push_input({0x01, 0x00, 0x0F, 0x00, 0x00, 0x00, 0x01});
  Bytes buffer(512);
  const auto got = (*device)->read(buffer, 10);
  ASSERT_TRUE(got);
  // The buffer is cut to the count read, so that parse_keys sees the report and not the unused
  // zeros behind it.
  buffer.resize(*got);
  EXPECT_EQ(kind->parse_keys(buffer), 1u << 2);

  EXPECT_EQ(keypad->features(), std::vector<Bytes>{kind->brightness_report(80)});
  const auto written = keypad->written();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.front()[2], 3);      // the key
  EXPECT_EQ(written.back()[3], 1);       // the last report of the image
  EXPECT_EQ(keypad->opens(), 1);
  EXPECT_EQ(keypad->open_now(), 1);
  // This resets the owned device inside the result and so closes it. The keypad handle keeps its
  // own log and counters and can still be asked afterwards.
  device->reset();
  EXPECT_EQ(keypad->open_now(), 0);
}

TEST(FakeHidTest, ReadWaitsForAReportUpToItsTimeout) {
  FakeBackend fake;
  const auto keypad = fake.attach(kMk2);
  auto device = fake.open(kMk2);
  ASSERT_TRUE(device);
  Bytes buffer(4);
  // No report in time is a success with a count of 0, not an error.
  EXPECT_EQ((*device)->read(buffer, 0), 0u);

  // The push may come before or after the read begins, and both orders must pass. The timeout of a
  // minute just bounds a read that is not woken.
  std::thread later([&] { keypad->push_input({1, 2, 3, 4, 5, 6}); });
  const auto got = (*device)->read(buffer, 60'000);
  // Joined before the assertions: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the process.
  later.join();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, 4u);  // cut to the buffer
  EXPECT_EQ(buffer, (Bytes{1, 2, 3, 4}));
}

TEST(FakeHidTest, FeatureAnswersCarryTheirReportId) {
  FakeBackend fake;
  const auto keypad = fake.attach(kMk2);
  keypad->answer_feature(0x06, {0x06, 0x0C, 'A', 'B', '1'});
  auto device = fake.open(kMk2);
  Bytes buffer(streamdeck::kTextReportLength, 0);
  // The first byte of the buffer selects the report to ask for.
  buffer[0] = 0x06;
  const auto got = (*device)->get_feature(buffer);
  ASSERT_TRUE(got);
  // The count covers the report id, the byte after it and the three characters of the text.
  EXPECT_EQ(*got, 5u);
  EXPECT_EQ(streamdeck::text_report(streamdeck::kSerialReport, buffer, *got), "AB1");
  // No answer was set for report 5, so asking for it is an error.
  buffer[0] = 0x05;
  EXPECT_FALSE((*device)->get_feature(buffer));
}

TEST(FakeHidTest, InjectedErrorsComeFromTheirCalls) {
  const hid::Error refused{hid::ErrorKind::PermissionDenied, "held by another program"};
  const hid::Error broken{hid::ErrorKind::Other, "pipe broke"};
  FakeBackend fake;
  const auto keypad = fake.attach(kMk2);

  // An injected error stays in force until it is replaced by nullopt, so it is lifted before the
  // keypad is opened for the other calls.
  keypad->fail(Call::open, refused);
  EXPECT_EQ(fake.open(kMk2).error(), refused);
  keypad->fail(Call::open, std::nullopt);
  auto device = fake.open(kMk2);
  ASSERT_TRUE(device);

  const Bytes report{0x02, 0x07};
  // Filled with 6 so that get_feature asks for the report answered below.
  Bytes buffer(8, 0x06);
  struct Case {
    Call call;
    // The calls return different result types, so each is reduced to its error, with nullopt for
    // success.
    std::function<std::optional<hid::Error>()> run;
  };
  const Case cases[] = {
      {Call::write, [&] { auto r = (*device)->write(report); return r ? std::nullopt : std::optional(r.error()); }},
      {Call::read, [&] { auto r = (*device)->read(buffer, 0); return r ? std::nullopt : std::optional(r.error()); }},
      {Call::send_feature,
       [&] { auto r = (*device)->send_feature(report); return r ? std::nullopt : std::optional(r.error()); }},
      {Call::get_feature,
       [&] { auto r = (*device)->get_feature(buffer); return r ? std::nullopt : std::optional(r.error()); }},
  };
  // Without an answer, get_feature would still fail after its injected error is lifted.
  keypad->answer_feature(0x06, {0x06});
  for (const Case& c : cases) {
    keypad->fail(c.call, broken);
    EXPECT_EQ(c.run(), broken);
    keypad->fail(c.call, std::nullopt);
    EXPECT_EQ(c.run(), std::nullopt);
  }
  // Both sending calls ran twice, and the failed attempt leaves no record.
  EXPECT_EQ(keypad->written().size(), 1u);
  EXPECT_EQ(keypad->features().size(), 1u);
}

TEST(FakeHidTest, ARemovedKeypadIsGoneFromListOpenAndItsOpenDevice) {
  FakeBackend fake;
  const auto keypad = fake.attach(kMk2);
  auto device = fake.open(kMk2);
  ASSERT_TRUE(device);

  // Removal has to wake a read that is already waiting, as well as fail one that starts
  // afterwards.
  std::thread unplug([&] { keypad->remove(); });
  Bytes buffer(64);
  const auto read = (*device)->read(buffer, 60'000);  // wakes on removal
  unplug.join();
  EXPECT_EQ(read.error(), hid::removed());
  EXPECT_EQ((*device)->write(Bytes{2}).error(), hid::removed());
  EXPECT_EQ((*device)->send_feature(Bytes{3}).error(), hid::removed());
  EXPECT_EQ((*device)->get_feature(buffer).error(), hid::removed());
  EXPECT_EQ(hid::removed().text, "deck removed");

  std::vector<hid::DeviceInfo> found;
  ASSERT_TRUE(fake.enumerate(streamdeck::kVendorId, found));
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(fake.open(kMk2).error(), (hid::Error{hid::ErrorKind::NotConnected, "deck not present"}));

  // Plugged in again, it is a new keypad.
  const auto again = fake.attach(kMk2);
  EXPECT_TRUE(fake.open(kMk2));
  // The first keypad was opened too, so a count of 1 shows that the new one starts from zero.
  EXPECT_EQ(again->opens(), 1);
}

TEST(FakeHidTest, EnumerateListsWhatItFoundBeforeItsErrorAndCopiesShareKeypads) {
  FakeBackend fake;
  // Copied before the keypad is attached, so a copy with state of its own would list nothing.
  FakeBackend given = fake;
  fake.attach(kMk2);
  fake.fail_enumerate(hid::Error{hid::ErrorKind::Other, "listing failed"});
  std::vector<hid::DeviceInfo> found;
  // The call reports failure, yet what was found before the error stays in the list for the
  // caller.
  EXPECT_FALSE(given.enumerate(streamdeck::kVendorId, found));
  EXPECT_EQ(found, std::vector<hid::DeviceInfo>{kMk2});
  EXPECT_FALSE(given.unreadable_usb());
  fake.set_unreadable_usb(true);
  EXPECT_TRUE(given.unreadable_usb());
}

}  // namespace
}  // namespace streamdeck::testing
