/*
 * Finds a video device by its name in sysfs and copies camera frames into it. `open` yields an
 * object that owns the descriptor, and `write` sets the device format when the frame size changes,
 * packs the rows if needed and writes the picture in one call. Failures go through `fail`, which
 * holds back repeats, and never reach the caller.
 */
#include "lensport/loopback.hpp"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>

#include "base/log.hpp"
#include "camcore/config.hpp"

namespace lensport {

std::optional<Loopback> Loopback::open() {
  std::error_code ec;
  // With an error code passed in, a missing folder gives an empty range instead of an exception,
  // and the result is nothing.
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/video4linux", ec)) {
    std::ifstream name_file(entry.path() / "name");
    std::string name;
    std::getline(name_file, name);
    while (!name.empty() && (name.back() == '\n' || name.back() == ' ')) name.pop_back();
    if (name != camcore::CamConfig::deviceName) continue;
    const std::string node = "/dev/" + entry.path().filename().string();
    base::OwnedFd fd(::open(node.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
      base::log_error(fmt::format("loopback {} cannot be opened: {}", node, std::strerror(errno)));
      // Another device may carry the same name, so the search goes on.
      continue;
    }
    base::log_info(fmt::format("loopback {} receives the camera frames", node));
    return Loopback(std::move(fd), node);
  }
  return std::nullopt;
}

void Loopback::fail(const std::string& text) {
  // Only the latest text is kept: the same failure at every frame logs one line, but A, B, A logs
  // three.
  if (text == lastError_) return;
  lastError_ = text;
  base::log_error(text);
}

void Loopback::write(const camcore::SharedSurface& frame) {
  const long width = frame.width(), height = frame.height();
  const auto rowBytes = static_cast<std::size_t>(width * 4);
  if (width != width_ || height != height_) {
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_OUTPUT;
    format.fmt.pix.width = static_cast<__u32>(width);
    format.fmt.pix.height = static_cast<__u32>(height);
    format.fmt.pix.pixelformat = V4L2_PIX_FMT_XBGR32;  // B, G, R, X in memory
    format.fmt.pix.field = V4L2_FIELD_NONE;
    format.fmt.pix.bytesperline = static_cast<__u32>(rowBytes);
    format.fmt.pix.sizeimage = static_cast<__u32>(rowBytes * static_cast<std::size_t>(height));
    format.fmt.pix.colorspace = V4L2_COLORSPACE_SRGB;
    if (ioctl(fd_.get(), VIDIOC_S_FMT, &format) != 0) {
      fail(fmt::format("loopback {} refused {}x{}: {}", node_, width, height, std::strerror(errno)));
      return;
    }
    // Stored only once the device has accepted the format, so a refused size is tried again with
    // the next frame.
    width_ = width;
    height_ = height;
  }
  const std::uint8_t* bytes = frame.data();
  // The format promises rows without padding. At width 1080 a row is 4320 bytes; with a stride of
  // 4352, the 32 extra bytes per row are left out.
  if (frame.stride() != static_cast<long>(rowBytes)) {
    packed_.resize(rowBytes * static_cast<std::size_t>(height));
    for (long r = 0; r < height; ++r) std::memcpy(packed_.data() + r * rowBytes, frame.data() + r * frame.stride(), rowBytes);
    bytes = packed_.data();
  }
  const auto total = rowBytes * static_cast<std::size_t>(height);
  // EAGAIN means the non-blocking device cannot take data now; that frame is dropped without a log
  // line.
  if (::write(fd_.get(), bytes, total) != static_cast<ssize_t>(total) && errno != EAGAIN)
    fail(fmt::format("loopback {} write failed: {}", node_, std::strerror(errno)));
}

}  // namespace lensport
