// Capturing one V4L2 node: format choice, the frame-rate limit, mmap
// streaming, and conversion of the newest buffer to BGRA.
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fmt/core.h>

#include "v4l2_devices.hpp"
#include "vcam_core/yuv_to_bgra.hpp"
#include "webcam/convert.hpp"
#include "webcam/v4l2.hpp"

namespace webcam {
namespace {

using detail::xioctl;

constexpr std::array<std::uint32_t, 3> kFormats = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_NV12, V4L2_PIX_FMT_MJPEG};
// A request only; the driver may grant another number, and start() works with what it reports.
constexpr std::uint32_t kBufferCount = 4;

std::string errno_text(int error) { return std::strerror(error); }

// Sorts an errno value into the faults the camera status tells apart. EPERM counts as blocked like
// EACCES, and anything unlisted keeps only its text.
OpenError open_error(int error, const std::string& what) {
  const std::string text = fmt::format("cannot open the webcam: {}: {}", what, errno_text(error));
  switch (error) {
    case EACCES:
    case EPERM: return {Fault::Blocked, text};
    case EBUSY: return {Fault::Busy, text};
    case ENOENT:
    case ENODEV:
    case ENXIO: return {Fault::NotConnected, text};
    default: return {Fault::None, text};
  }
}

// The driver ends the list by failing the call for the first index past it, so any failure simply
// ends the loop.
std::vector<std::uint32_t> offered_formats(int fd) {
  std::vector<std::uint32_t> formats;
  v4l2_fmtdesc desc{};
  desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  for (desc.index = 0; xioctl(fd, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) formats.push_back(desc.pixelformat);
  return formats;
}

std::vector<RateRange> rate_ranges(int fd, std::uint32_t format, std::uint32_t width, std::uint32_t height) {
  std::vector<RateRange> ranges;
  v4l2_frmivalenum ival{};
  ival.pixel_format = format, ival.width = width, ival.height = height;
  // V4L2 gives frame intervals in seconds, so the rate is the inverse: 1/30 becomes 30. A zero
  // numerator yields 0 instead of a division by zero.
  auto rate = [](const v4l2_fract& f) { return f.numerator ? double(f.denominator) / f.numerator : 0.0; };
  for (ival.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0; ++ival.index) {
    if (ival.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
      ranges.emplace_back(rate(ival.discrete), rate(ival.discrete));
    } else {
      // The longest interval is the lowest rate, hence max before min: intervals from 1/60 to 1/5
      // become the range (5, 60).
      ranges.emplace_back(rate(ival.stepwise.max), rate(ival.stepwise.min));
      break;  // one stepwise or continuous range describes them all
    }
  }
  return ranges;
}

// A format as the driver adjusted it, with the rate to ask for; no rate means the camera keeps its
// own.
struct Choice {
  v4l2_format format{};
  std::optional<double> rate;
};

// The first of YUYV, NV12, MJPEG (in that order) that reaches 30 fps at the
// capture size, else the first one offered.
std::optional<Choice> choose_format(int fd) {
  const auto offered = offered_formats(fd);
  std::optional<Choice> first;
  for (const std::uint32_t pixel : kFormats) {
    if (std::find(offered.begin(), offered.end(), pixel) == offered.end()) continue;
    Choice choice;
    choice.format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    choice.format.fmt.pix.width = kCaptureWidth, choice.format.fmt.pix.height = kCaptureHeight;
    choice.format.fmt.pix.pixelformat = pixel;
    choice.format.fmt.pix.field = V4L2_FIELD_NONE;
    // TRY_FMT leaves the device unchanged but may alter the size or swap the pixel format. A
    // swapped format is skipped, and the adjusted size is the one whose rates are looked up next.
    if (xioctl(fd, VIDIOC_TRY_FMT, &choice.format) != 0 || choice.format.fmt.pix.pixelformat != pixel) continue;
    const auto& pix = choice.format.fmt.pix;
    choice.rate = capture_rate(rate_ranges(fd, pixel, pix.width, pix.height), kTargetFps);
    if (choice.rate) return choice;  // a rate of at least 30 fps
    // With YUYV at 10 fps and MJPEG at 30, YUYV is only remembered here and MJPEG is returned on a
    // later turn.
    if (!first) first = choice;
  }
  return first;
}

// Slows a camera that would run faster than `rate`; a camera that cannot be
// set keeps its own rate.
void limit_frame_rate(int fd, double rate) {
  v4l2_streamparm parm{};
  parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  if (xioctl(fd, VIDIOC_G_PARM, &parm) != 0 || !(parm.parm.capture.capability & V4L2_CAP_TIMEPERFRAME)) return;
  const auto& now = parm.parm.capture.timeperframe;
  const double duration = now.denominator ? double(now.numerator) / now.denominator : 0;
  // The 0.5 ms margin absorbs rounding. For a rate of 30 the limit is about 32.8 ms, so a camera
  // at 33.3 ms is left alone and one at 16.7 ms is slowed.
  if (1.0 / rate - 0.0005 <= duration) return;
  // Scaling by 1000 keeps fractional rates: 29.97 becomes the interval 1000/29970.
  parm.parm.capture.timeperframe = {1000, static_cast<std::uint32_t>(std::lround(rate * 1000))};
  (void)xioctl(fd, VIDIOC_S_PARM, &parm);
}

// Owns the device descriptor, the mapped buffers and the stream. start() must succeed before
// next_frame() is used. There is no lock, so next_frame() and recycle() must not run at the same
// time.
class V4l2Capture final : public Capture {
 public:
  explicit V4l2Capture(base::OwnedFd fd) : fd_(std::move(fd)) {}
  // Also cleans up after a start() that failed halfway: streaming is stopped only if it began, and
  // just the buffers mapped so far are unmapped. The descriptor closes last, as a member.
  ~V4l2Capture() override {
    if (streaming_) {
      int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      (void)xioctl(fd(), VIDIOC_STREAMOFF, &type);
    }
    for (const auto& [start, length] : maps_) ::munmap(start, length);
  }

  // The order is fixed by V4L2: the format is set before buffers are requested, since it decides
  // their size, and the buffers are queued before streaming starts.
  std::expected<void, OpenError> start(const Choice& choice) {
    v4l2_format format = choice.format;
    if (xioctl(fd(), VIDIOC_S_FMT, &format) != 0) return std::unexpected(open_error(errno, "cannot set the format"));
    // S_FMT writes back what the driver really set, so the size and layout are taken from here and
    // not from the choice.
    const auto& pix = format.fmt.pix;
    if (pix.width == 0 || pix.height == 0 || pix.width > kMaxWidth || pix.height > kMaxHeight)
      return std::unexpected(OpenError{Fault::None, fmt::format("webcam frame {}x{} not readable", pix.width, pix.height)});
    pixel_ = pix.pixelformat, width_ = pix.width, height_ = pix.height;
    // Without a reported stride the rows count as unpadded: 1280 pixels take 2560 bytes in YUYV
    // and 1280 in NV12's luma plane. MJPEG does not use the stride.
    stride_ = pix.bytesperline ? pix.bytesperline : (pixel_ == V4L2_PIX_FMT_YUYV ? width_ * 2 : width_);
    if (choice.rate) limit_frame_rate(fd(), *choice.rate);

    v4l2_requestbuffers request{};
    request.count = kBufferCount, request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE, request.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd(), VIDIOC_REQBUFS, &request) != 0) return std::unexpected(open_error(errno, "cannot get buffers"));
    if (request.count == 0) return std::unexpected(OpenError{Fault::None, "cannot open the webcam: no buffers"});
    for (std::uint32_t i = 0; i < request.count; ++i) {
      v4l2_buffer buffer = make_buffer(i);
      if (xioctl(fd(), VIDIOC_QUERYBUF, &buffer) != 0) return std::unexpected(open_error(errno, "cannot map buffers"));
      void* start = ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd(), buffer.m.offset);
      if (start == MAP_FAILED) return std::unexpected(open_error(errno, "cannot map buffers"));
      // Recorded before queueing so that the destructor unmaps this buffer even if the next call
      // fails.
      maps_.emplace_back(start, buffer.length);
      if (xioctl(fd(), VIDIOC_QBUF, &buffer) != 0) return std::unexpected(open_error(errno, "cannot queue buffers"));
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd(), VIDIOC_STREAMON, &type) != 0) return std::unexpected(open_error(errno, "cannot start streaming"));
    streaming_ = true;
    return {};
  }

  std::expected<std::optional<vcam_core::DecodedFrame>, std::string> next_frame(
      std::chrono::milliseconds timeout) override {
    pollfd p{fd(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (ready < 0) {
      // An interrupting signal counts as no frame yet, not as a failure that would end the
      // capture.
      if (errno == EINTR) return std::nullopt;
      return std::unexpected("cannot read the webcam: " + errno_text(errno));
    }
    if (ready == 0) return std::nullopt;

    // Takes every filled buffer and keeps the newest; the others go back at once.
    std::optional<v4l2_buffer> newest;
    // Relies on a non-blocking descriptor: the loop ends when DQBUF reports EAGAIN, whereas a
    // blocking one would wait here for another frame.
    for (;;) {
      v4l2_buffer buffer = make_buffer(0);
      if (xioctl(fd(), VIDIOC_DQBUF, &buffer) != 0) {
        if (errno == EAGAIN) break;
        if (newest) (void)xioctl(fd(), VIDIOC_QBUF, &*newest);
        return std::unexpected(errno == ENODEV ? std::string("webcam disconnected")
                                               : "cannot read the webcam: " + errno_text(errno));
      }
      if (newest) (void)xioctl(fd(), VIDIOC_QBUF, &*newest);
      newest = buffer;
    }
    if (!newest) return std::nullopt;

    std::optional<vcam_core::DecodedFrame> frame;
    std::expected<void, std::string> converted;
    // A buffer the driver marked as damaged is passed over. Then frame stays empty and converted
    // keeps its default, success, so the caller sees only that no frame came.
    if (!(newest->flags & V4L2_BUF_FLAG_ERROR) && newest->index < maps_.size()) {
      frame.emplace();
      frame->width = width_, frame->height = height_;
      if (!spare_.empty()) {
        frame->data = std::move(spare_.back());
        spare_.pop_back();
      }
      // The filled length comes from the driver and is capped at the mapping's length, so the
      // conversion cannot read beyond it.
      const auto& [start, length] = maps_[newest->index];
      const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(start),
                                                std::min<std::size_t>(newest->bytesused, length));
      converted = convert(bytes, frame->data);
    }
    // The buffer goes back only after the conversion, because the driver may overwrite it from
    // then on. It goes back before the result is examined, so a bad picture does not cost the
    // queue a buffer.
    if (xioctl(fd(), VIDIOC_QBUF, &*newest) != 0)
      return std::unexpected("cannot read the webcam: " + errno_text(errno));
    if (!converted) return std::unexpected(converted.error());
    return frame;
  }

  // Keeps at most two buffers, so later frames can reuse their memory; further ones are freed.
  void recycle(std::vector<std::uint8_t> buffer) override {
    if (spare_.size() < 2) spare_.push_back(std::move(buffer));
  }

 private:
  // For DQBUF the index is just a placeholder that the driver overwrites with the filled buffer's
  // number.
  static v4l2_buffer make_buffer(std::uint32_t index) {
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE, buffer.memory = V4L2_MEMORY_MMAP, buffer.index = index;
    return buffer;
  }

  std::expected<void, std::string> convert(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    switch (pixel_) {
      case V4L2_PIX_FMT_YUYV: return yuyv_to_bgra(bytes, width_, height_, stride_, out);
      case V4L2_PIX_FMT_NV12: return vcam_core::nv12_to_bgra(bytes, width_, height_, stride_, out);
      // Only MJPEG is left here, since choose_format offers no other format.
      default: return mjpeg_.decode(bytes, width_, height_, out);
    }
  }

  int fd() const { return fd_.get(); }

  const base::OwnedFd fd_;
  bool streaming_ = false;
  std::vector<std::pair<void*, std::size_t>> maps_;
  std::uint32_t pixel_ = 0, width_ = 0, height_ = 0, stride_ = 0;
  MjpegDecoder mjpeg_;
  std::vector<std::vector<std::uint8_t>> spare_;
};

// Holds no state: both methods enumerate the nodes afresh, so a camera unplugged since the last
// listing is reported as not connected.
class V4l2Backend final : public Backend {
 public:
  std::expected<std::vector<Device>, std::string> devices() override {
    auto nodes = detail::capture_nodes();
    if (!nodes) return std::unexpected(nodes.error());
    std::vector<Device> list;
    for (auto& node : *nodes) list.push_back(std::move(node.device));
    return list;
  }

  std::expected<std::unique_ptr<Capture>, OpenError> open(const std::string& id) override {
    auto nodes = detail::capture_nodes();
    if (!nodes) return std::unexpected(OpenError{Fault::None, nodes.error()});
    const auto node = std::find_if(nodes->begin(), nodes->end(), [&](const auto& n) { return n.device.id == id; });
    if (node == nodes->end()) return std::unexpected(OpenError{Fault::NotConnected, "no webcam found"});
    auto fd = detail::open_node(node->path);
    if (!fd) return std::unexpected(open_error(errno, node->path));
    const auto choice = choose_format(fd.get());
    // The capture takes over the descriptor before the checks below, so returning early closes it.
    auto capture = std::make_unique<V4l2Capture>(std::move(fd));
    if (!choice)
      return std::unexpected(OpenError{Fault::None, node->device.name + " offers no YUYV, NV12 or MJPEG picture"});
    if (auto started = capture->start(*choice); !started) return std::unexpected(started.error());
    return capture;
  }
};

}  // namespace

std::unique_ptr<Backend> v4l2_backend() { return std::make_unique<V4l2Backend>(); }

}  // namespace webcam
