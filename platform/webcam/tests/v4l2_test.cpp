// Runs against the machine's real webcams; skipped where there are none.
#include <gtest/gtest.h>

#include "webcam/v4l2.hpp"

namespace webcam {
namespace {

TEST(V4l2, ListsOnlyNodesItCanOpenByTheirListedId) {
  auto backend = v4l2_backend();
  auto devices = backend->devices();
  ASSERT_TRUE(devices) << devices.error();
  // Comes before the skip below, so this refusal is tested even on a machine with no camera.
  auto refused = backend->open("/dev/video0");
  ASSERT_FALSE(refused) << "a node path is not a listed id";
  EXPECT_EQ(refused.error().fault, Fault::NotConnected);
  if (devices->empty()) GTEST_SKIP() << "no V4L2 capture device on this machine; real capture not tested";

  for (const auto& device : *devices) EXPECT_FALSE(device.id.empty());
  auto capture = backend->open(devices->front().id);
  // A camera that is busy or blocked reflects the state of the machine, so the test is skipped;
  // other open errors fail it.
  if (!capture && capture.error().fault == Fault::Busy) GTEST_SKIP() << "the webcam is in use: " << capture.error().text;
  if (!capture && capture.error().fault == Fault::Blocked) GTEST_SKIP() << "no access: " << capture.error().text;
  ASSERT_TRUE(capture) << capture.error().text;
  std::optional<vcam_core::DecodedFrame> frame;
  // `next_frame` can succeed without a frame, so up to 30 waits of 100 ms are made; an error ends
  // the test at once.
  for (int i = 0; i < 30 && !frame; ++i) {
    auto next = (*capture)->next_frame(std::chrono::milliseconds(100));
    ASSERT_TRUE(next) << next.error();
    frame = std::move(*next);
  }
  ASSERT_TRUE(frame) << "no frame within 3 s";
  EXPECT_TRUE(frame->is_full_bgra());
  EXPECT_LE(frame->width, kMaxWidth);
}

}  // namespace
}  // namespace webcam
