/*
 * Picks the webcam backend at compile time, and in a test build again at run time.
 */
#include "studio_webcams.hpp"

#include <cstdlib>

#include "webcam/v4l2.hpp"

#ifdef ZZ_TEST_DEVICES
#include "webcam/fake.hpp"
#endif

namespace app {

#ifdef ZZ_TEST_DEVICES
namespace {

vcam_core::DecodedFrame split_picture() {
  constexpr std::uint32_t kWidth = 320, kHeight = 180;
  vcam_core::DecodedFrame frame;
  frame.width = kWidth;
  frame.height = kHeight;
  frame.data.resize(std::size_t{kWidth} * kHeight * 4);
  for (std::size_t at = 0; at < frame.data.size(); at += 4) {
    // at / 4 is the pixel and % kWidth its column: byte 636 is pixel 159, still left, byte 640 is
    // pixel 160, the first on the right, and byte 1280 starts the next row.
    const bool left = at / 4 % kWidth < kWidth / 2;
    frame.data[at] = left ? 0xC0 : 0x30;  // blue
    frame.data[at + 1] = 0x50;
    frame.data[at + 2] = left ? 0x30 : 0xC0;  // red
    frame.data[at + 3] = 0xFF;
  }
  return frame;
}

}  // namespace

std::shared_ptr<webcam::Backend> studio_webcams() {
  // Presence alone counts, so a variable set to an empty text also selects the pretend webcam.
  if (!std::getenv("ZZ_TEST_WEBCAM")) return webcam::v4l2_backend();
  auto pretend = std::make_shared<webcam::FakeBackend>();
  pretend->attach({"test-camera", "Test camera"});
  pretend->feed("test-camera", split_picture(), true);
  return pretend;
}
#else
std::shared_ptr<webcam::Backend> studio_webcams() { return webcam::v4l2_backend(); }
#endif

}  // namespace app
