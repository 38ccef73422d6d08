#pragma once
// An X image in a shared memory segment the server writes into, kept while
// its size and format stay the same.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

#include "x11capture/convert.hpp"

namespace x11capture {

class Connection;

class ShmImage {
 public:
  explicit ShmImage(Connection& connection) : connection_(connection) {}
  ~ShmImage() { release(); }
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;

  // Reads `width` x `height` pixels at (x, y) of `drawable` into the image,
  // made again first when the size, visual or depth changed. False when the
  // segment could not be made or the server refused the read.
  bool read(Drawable drawable, Visual* visual, int depth, int x, int y, std::uint32_t width, std::uint32_t height);

  // After a successful read.
  const XImage& image() const { return *image_; }
  PixelLayout layout() const;

 private:
  bool make(Visual* visual, int depth, std::uint32_t width, std::uint32_t height);
  void release();

  Connection& connection_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  Visual* visual_ = nullptr;
  int depth_ = 0;
};

}  // namespace x11capture
