#pragma once
// The webcam backend over V4L2: capture devices are the /dev/video* nodes that
// can capture and stream; each is known by its /dev/v4l/by-id name. Only a
// node found by this enumeration is ever opened.
#include <memory>

#include "webcam/backend.hpp"

namespace webcam {

std::unique_ptr<Backend> v4l2_backend();

}  // namespace webcam
