#pragma once
// The webcams the studio opens: the machine's, through V4L2. A test build
// (ZZ_TEST_DEVICES) started with ZZ_TEST_WEBCAM set sees one pretend webcam
// instead, "Test camera", showing a still 320 x 180 picture whose left half
// is R 0x30, G 0x50, B 0xC0 and right half R 0xC0, G 0x50, B 0x30: the
// machines the tests run on have no camera.
#include <memory>

#include "webcam/backend.hpp"

namespace app {

std::shared_ptr<webcam::Backend> studio_webcams();

}  // namespace app
