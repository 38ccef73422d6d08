#include "vcam_core/camera_sink.hpp"

#include <fmt/format.h>

#include "camcore/surface.hpp"

namespace vcam_core {

std::string CameraOff::text() const { return fmt::format("the {} camera is not turned on", kSinkName); }

std::expected<std::unique_ptr<DaemonSink>, SinkError> DaemonSink::start(std::uint32_t width, std::uint32_t height,
                                                                        std::shared_ptr<camhost::Host> host) {
  if (width == 0 || width % 2 != 0 || width > 3840 || height == 0 || height % 2 != 0 || height > 2160)
    return std::unexpected(SinkError{fmt::format("{}: unsupported frame size {}x{}", kSinkName, width, height), {}});
  const auto opened = host->feeder().start();
  if (opened == camhost::PushResult::notAvailable) return std::unexpected(SinkError{host->last_error(), CameraOff{}});
  if (static_cast<std::int32_t>(opened) < 0)
    return std::unexpected(SinkError{fmt::format("{} is not available: {}", kSinkName, host->last_error()), {}});
  return std::unique_ptr<DaemonSink>(new DaemonSink(std::move(host), width, height));
}

DaemonSink::~DaemonSink() { host_->feeder().stop(); }

std::expected<void, std::string> DaemonSink::pushed(std::int32_t code) const {
  // A dropped frame (the camera's queue is full) is not a failure.
  if (code == 0 || code == 1) return {};
  return std::unexpected(fmt::format("{} push failed ({}): {}", kSinkName, code, host_->last_error()));
}

std::expected<void, std::string> DaemonSink::push(const SinkFrame& frame) {
  if (frame.format != PixelFormat::Bgra) return std::unexpected(fmt::format("{} takes BGRA frames", kSinkName));
  if (frame.width != width_ || frame.height != height_)
    return std::unexpected(
        fmt::format("frame {}x{} does not match sink {}x{}", frame.width, frame.height, width_, height_));
  if (frame.data.size() < std::size_t{width_} * 4 * height_) return std::unexpected(std::string("frame buffer too small"));
  return pushed(host_->feeder().push_bgra(frame.data.data(), width_, height_, width_ * 4, 0));
}

std::expected<void, std::string> DaemonSink::set_idle() {
  host_->feeder().stop();
  return {};
}

SurfaceHandle DaemonSink::acquire_surface() { return host_->feeder().acquire_surface(width_, height_); }

// The feeder's surfaces stay mapped in its ring, and only this sink's
// loans write into them, so a pushed surface keeps its pixels until the next loan.
std::optional<SurfacePixels> DaemonSink::acquire_pixels() {
  auto* surface = static_cast<camcore::SharedSurface*>(acquire_surface());
  if (!surface) return std::nullopt;
  const auto stride = static_cast<std::size_t>(surface->stride());
  return SurfacePixels{surface, {surface->data(), stride * height_}, stride};
}

std::expected<void, std::string> DaemonSink::push_surface(SurfaceHandle surface) {
  return pushed(host_->feeder().push_surface(surface, 0));
}

}  // namespace vcam_core
