#pragma once
// The camera as a V4L2 device: when a v4l2loopback device named after the
// product exists, every frame served to readers is also written into it, so
// that every Linux video program sees the camera.
#include <optional>
#include <string>
#include <vector>

#include "camcore/socket.hpp"
#include "camcore/surface.hpp"

namespace lensport {

class Loopback {
 public:
  // The first /sys/class/video4linux device whose name is the product's, opened
  // for writing; nothing when there is none or it cannot be opened.
  static std::optional<Loopback> open();

  // Writes one frame, setting the device's format first when the size changed.
  // Failures are logged once each and otherwise ignored.
  void write(const camcore::SharedSurface& frame);
  const std::string& node() const { return node_; }

 private:
  Loopback(base::OwnedFd fd, std::string node) : fd_(std::move(fd)), node_(std::move(node)) {}
  void fail(const std::string& text);

  base::OwnedFd fd_;
  std::string node_;
  long width_ = 0, height_ = 0;
  std::vector<unsigned char> packed_;
  std::string lastError_;
};

}  // namespace lensport
