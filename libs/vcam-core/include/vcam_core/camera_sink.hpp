#pragma once
// The virtual-camera sink: frames pushed here reach the sink stream of the
// camera daemon, and from there every program reading the camera.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "camhost/host.hpp"
#include "vcam_core/sink.hpp"

namespace vcam_core {

inline constexpr std::string_view kSinkName = "Zarnell Zovuzo";

// The virtual camera is not turned on (its daemon does not answer).
struct CameraOff {
  // "the Zarnell Zovuzo camera is not turned on"
  std::string text() const;
};

struct SinkError {
  std::string message;
  // Set when the camera is off, so callers can tell that apart from other failures.
  std::optional<CameraOff> cause;
};

// Surfaces lent by this sink are `camcore::SharedSurface*`: BGRA of the
// sink's size, rows `stride()` bytes apart.
class DaemonSink final : public VideoSink {
 public:
  // Width and height even, 1 to 3840 by 1 to 2160. The sink keeps a share
  // of `host`, whose feeder it stops when it goes.
  static std::expected<std::unique_ptr<DaemonSink>, SinkError> start(std::uint32_t width, std::uint32_t height,
                                                                     std::shared_ptr<camhost::Host> host);
  ~DaemonSink() override;  // closes the camera's sink stream
  DaemonSink(const DaemonSink&) = delete;
  DaemonSink& operator=(const DaemonSink&) = delete;

  std::expected<void, std::string> push(const SinkFrame& frame) override;
  // Closes the sink stream, so that the camera shows its standby picture.
  std::expected<void, std::string> set_idle() override;
  std::string name() const override { return std::string(kSinkName); }
  PixelFormat format() const override { return PixelFormat::Bgra; }
  bool paced() const override { return true; }
  bool takes_surfaces() const override { return true; }
  SurfaceHandle acquire_surface() override;
  std::expected<void, std::string> push_surface(SurfaceHandle surface) override;
  std::optional<SurfacePixels> acquire_pixels() override;

 private:
  DaemonSink(std::shared_ptr<camhost::Host> host, std::uint32_t width, std::uint32_t height)
      : host_(std::move(host)), width_(width), height_(height) {}
  std::expected<void, std::string> pushed(std::int32_t code) const;

  const std::shared_ptr<camhost::Host> host_;
  std::uint32_t width_;
  std::uint32_t height_;
};

}  // namespace vcam_core
