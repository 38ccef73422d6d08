// The hidapi backend against a virtual keypad the kernel makes through
// /dev/uhid: a hidraw node that behaves as a plugged-in keypad. Skipped where
// the machine has no /dev/uhid or no hidraw node appears for it.
#include "streamdeck/hidapi_backend.hpp"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "base/owned_fd.hpp"
#include "streamdeck/kind.hpp"

namespace streamdeck::hid {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::uint16_t kMk2Product = 0x0080;

// Vendor-defined reports of a generation 2 keypad: input 1 (31 bytes),
// output 2 (1023 bytes, an image report), features 3 (brightness, reset)
// and 6 (serial number), 31 bytes each; sizes without the report id.
constexpr std::uint8_t kDescriptor[] = {
    0x06, 0x00, 0xFF,  // usage page (vendor)
    0x09, 0x01,        // usage
    0xA1, 0x01,        // collection (application)
    0x15, 0x00,        //   logical minimum 0
    0x26, 0xFF, 0x00,  //   logical maximum 255
    0x75, 0x08,        //   report size 8
    0x85, 0x01, 0x95, 0x1F, 0x09, 0x02, 0x81, 0x02,        // input report 1
    0x85, 0x02, 0x96, 0xFF, 0x03, 0x09, 0x03, 0x91, 0x02,  // output report 2
    0x85, 0x03, 0x95, 0x1F, 0x09, 0x04, 0xB1, 0x02,        // feature report 3
    0x85, 0x06, 0x95, 0x1F, 0x09, 0x05, 0xB1, 0x02,        // feature report 6
    0xC0,              // end collection
};

// A keypad made through /dev/uhid. A thread of its own answers the kernel:
// it logs output and feature reports and replies to get-feature requests.
class VirtualKeypad {
 public:
  // On failure returns null and puts the reason in `why`, which lets the test skip on machines
  // without uhid. Once the kernel accepts the keypad, the descriptor belongs to the returned
  // object.
  static std::unique_ptr<VirtualKeypad> create(std::string& why) {
    const int fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      why = std::string("/dev/uhid cannot be opened: ") + std::strerror(errno);
      return nullptr;
    }
    // Zeroing the whole event matters because all of it is written to the kernel, including fields
    // not set here.
    uhid_event event{};
    event.type = UHID_CREATE2;
    std::strcpy(reinterpret_cast<char*>(event.u.create2.name), "zz virtual keypad");
    event.u.create2.rd_size = sizeof kDescriptor;
    event.u.create2.bus = BUS_USB;
    event.u.create2.vendor = 0x0FD9;
    event.u.create2.product = kMk2Product;
    std::memcpy(event.u.create2.rd_data, kDescriptor, sizeof kDescriptor);
    if (::write(fd, &event, sizeof event) != sizeof event) {
      // The text is built before close(), which may overwrite errno.
      why = std::string("uhid refused the keypad: ") + std::strerror(errno);
      ::close(fd);
      return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<VirtualKeypad>(new VirtualKeypad(fd));
  }

  ~VirtualKeypad() {
    // The keypad is withdrawn while the thread still runs. The thread then sees the stop request
    // after at most one poll timeout of 20 ms, and the join ends its use of the members.
    destroy();
    answerer_.request_stop();
    answerer_.join();
  }

  void answer_feature(Bytes answer) {
    // The answering thread reads this field while it handles a request, so both sides take the
    // lock.
    std::lock_guard lock(mutex_);
    feature_answer_ = std::move(answer);
  }

  // The report starts with its id and must fit the event's data array. A failed ASSERT here
  // returns from this function, not from the calling test.
  void send_input(const Bytes& report) {
    uhid_event event{};
    event.type = UHID_INPUT2;
    event.u.input2.size = static_cast<std::uint16_t>(report.size());
    std::memcpy(event.u.input2.data, report.data(), report.size());
    ASSERT_EQ(::write(fd_.get(), &event, sizeof event), ssize_t(sizeof event));
  }

  void destroy() {
    // Both the test and the destructor call this, and the kernel must be told once.
    if (destroyed_) return;
    destroyed_ = true;
    uhid_event event{};
    event.type = UHID_DESTROY;
    (void)::write(fd_.get(), &event, sizeof event);
  }

  // Waits (up to 10 s) until `count` reports of the kind have come.
  std::vector<Bytes> outputs(std::size_t count) { return wait_for(outputs_, count); }
  std::vector<Bytes> features(std::size_t count) { return wait_for(features_, count); }

 private:
  explicit VirtualKeypad(int fd) : fd_(fd), answerer_([this](std::stop_token stop) { answer(stop); }) {}

  // Returns a copy made under the lock, as the thread may still append to the log. When the time
  // runs out the log comes back as it is, so at(0) in the test throws instead of the test hanging.
  std::vector<Bytes> wait_for(const std::vector<Bytes>& log, std::size_t count) {
    std::unique_lock lock(mutex_);
    came_.wait_for(lock, 10s, [&] { return log.size() >= count; });
    return log;
  }

  void answer(std::stop_token stop) {
    while (!stop.stop_requested()) {
      pollfd poller{fd_.get(), POLLIN, 0};
      // The short timeout lets the loop look at the stop request even when the kernel sends
      // nothing. A timeout and a failed poll both lead to another round.
      if (::poll(&poller, 1, 20) <= 0) continue;
      uhid_event event{};
      if (::read(fd_.get(), &event, sizeof event) <= 0) continue;
      std::lock_guard lock(mutex_);
      if (event.type == UHID_OUTPUT) {
        const std::uint8_t* data = &event.u.output.data[0];
        outputs_.emplace_back(data, data + event.u.output.size);
      } else if (event.type == UHID_SET_REPORT) {
        const std::uint8_t* data = &event.u.set_report.data[0];
        features_.emplace_back(data, data + event.u.set_report.size);
        uhid_event reply{};
        reply.type = UHID_SET_REPORT_REPLY;
        // The reply repeats the request's id so that the kernel can match it to the waiting
        // sender, which would otherwise wait until it times out. The zeroed error field means
        // success.
        reply.u.set_report_reply.id = event.u.set_report.id;
        (void)::write(fd_.get(), &reply, sizeof reply);
      } else if (event.type == UHID_GET_REPORT) {
        uhid_event reply{};
        reply.type = UHID_GET_REPORT_REPLY;
        reply.u.get_report_reply.id = event.u.get_report.id;
        reply.u.get_report_reply.size = static_cast<std::uint16_t>(feature_answer_.size());
        std::memcpy(reply.u.get_report_reply.data, feature_answer_.data(), feature_answer_.size());
        (void)::write(fd_.get(), &reply, sizeof reply);
      }
      // Sent for every event, even one that adds nothing to a log; the waiting side checks the
      // size again itself.
      came_.notify_all();
    }
  }

  base::OwnedFd fd_;
  bool destroyed_ = false;
  std::mutex mutex_;
  std::condition_variable came_;
  std::vector<Bytes> outputs_;
  std::vector<Bytes> features_;
  Bytes feature_answer_;
  // Declared last so that the descriptor, the mutex and the logs exist before the thread starts,
  // and so that it is destroyed before them.
  std::jthread answerer_;
};

std::vector<DeviceInfo> keypads(HidBackend& backend) {
  std::vector<DeviceInfo> found;
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(backend.enumerate(streamdeck::kVendorId, found));
  return found;
}

// The keypad `backend` lists that was not in `before`, once its node exists.
std::optional<DeviceInfo> wait_for_new(HidBackend& backend, const std::vector<DeviceInfo>& before) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const DeviceInfo& info : keypads(backend)) {
      // The backend may list a keypad before its device node exists, so the path is checked too.
      // Comparing with `before` leaves out a keypad of the same model that was already plugged in.
      struct stat node {};
      if (info.product_id == kMk2Product && std::ranges::find(before, info) == before.end() &&
          ::stat(info.path.c_str(), &node) == 0)
        return info;
    }
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

TEST(HidapiBackendTest, AVirtualKeypadIsListedOpenedDrivenReadAndRemoved) {
  auto backend = make_hidapi_backend();
  EXPECT_FALSE(backend->unreadable_usb());
  // Taken before the virtual keypad is made, or the new one could not be told from those already
  // there.
  const auto before = keypads(*backend);
  std::string why;
  auto keypad = VirtualKeypad::create(why);
  if (!keypad) GTEST_SKIP() << why;
  const auto info = wait_for_new(*backend, before);
  if (!info) GTEST_SKIP() << "no hidraw node appeared for the virtual keypad";
  EXPECT_TRUE(info->path.starts_with("/dev/hidraw")) << info->path;
  EXPECT_EQ(info->vendor_id, 0x0FD9);

  auto opened = backend->open(*info);
  ASSERT_TRUE(opened) << opened.error().text;
  HidDevice& device = **opened;
  const auto kind = streamdeck::Kind::from_ids(info->vendor_id, info->product_id);
  ASSERT_TRUE(kind);

  const Bytes brightness = kind->brightness_report(80);
  ASSERT_TRUE(device.send_feature(brightness));
  EXPECT_EQ(keypad->features(1).at(0), brightness);

  // 1016 bytes of image and 8 of header fill one report of 1024 exactly. That is the 1023 bytes of
  // output report 2 plus its id.
  const Bytes face(1016, 0x77);
  const auto image = kind->image_reports(4, face, 1016, 8, 1024);
  ASSERT_EQ(image.size(), 1u);
  ASSERT_TRUE(device.write(image[0]));
  EXPECT_EQ(keypad->outputs(1).at(0), image[0]);

  Bytes serial(streamdeck::kTextReportLength, 0);
  serial[0] = streamdeck::kSerialReport.id;
  Bytes answer(32, 0);
  // The literal is split because a hex escape takes all hex digits that follow, and the C of the
  // text would join \x0C. Nine bytes are two of header and seven characters.
  std::memcpy(answer.data(), "\x06\x0C" "CL27K1A", 9);
  keypad->answer_feature(answer);
  const auto got = device.get_feature(serial);
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(serial[0], 0x06);  // the count and the bytes include the report id
  EXPECT_EQ(streamdeck::text_report(streamdeck::kSerialReport, serial, *got), "CL27K1A");

  Bytes key_report(32, 0);
  // Key states start at byte 4, so the key with index 7 is byte 11 and comes back as bit 7.
  key_report[0] = 0x01, key_report[2] = 0x0F, key_report[4 + 7] = 1;
  keypad->send_input(key_report);
  Bytes buffer(512);
  std::size_t read = 0;
  // A read that times out returns 0, so it is repeated for up to about 10 seconds while the report
  // passes through the kernel.
  for (int tries = 0; tries < 1000 && read == 0; ++tries) {
    auto result = device.read(buffer, 10);
    ASSERT_TRUE(result) << result.error().text;
    read = *result;
  }
  buffer.resize(read);
  EXPECT_EQ(kind->parse_keys(buffer), 1u << 7);

  keypad->destroy();
  Bytes nothing(512);
  auto after = device.read(nothing, 1000);
  // The removal may take a moment to reach the open device. Until then reads return 0, and the
  // loop goes on until one fails or the tries run out.
  for (int tries = 0; tries < 100 && after && *after == 0; ++tries) after = device.read(nothing, 100);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error(), removed());
  EXPECT_EQ(device.write(image[0]).error(), removed());
  EXPECT_EQ(device.send_feature(brightness).error(), removed());
  // An open device reports removal, while opening the old path again reports that the keypad is
  // not present.
  EXPECT_EQ(backend->open(*info).error(), not_present());
}

TEST(HidapiBackendTest, AKeypadThatIsNotListedIsNotOpened) {
  auto backend = make_hidapi_backend();
  // A path that names no keypad, even one that exists, is never opened.
  for (const char* path : {"/dev/null", "/dev/hidraw999"}) {
    // The ids are those of a supported keypad, so the path alone is what must make the call fail.
    const auto opened = backend->open(DeviceInfo{path, 0x0FD9, 0x0080});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), not_present()) << path;
  }
}

}  // namespace
}  // namespace streamdeck::hid
