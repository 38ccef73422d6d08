#pragma once
// Webcams as the camera sources see them: a list of attached devices and an
// open capture that yields the newest BGRA frame. The V4L2 backend captures
// real devices; the fake backend stands in for them in tests.
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vcam_core/frame.hpp"

namespace webcam {

struct Device {
  std::string id;    // stable unique identifier (the /dev/v4l/by-id name)
  std::string name;  // the name a person knows the camera by
  bool operator==(const Device&) const = default;
};

// Why a webcam did not open, as far as the camera status cares.
enum class Fault : std::uint8_t {
  None,          // any other failure; `text` tells
  Blocked,       // the user may not use the device (EACCES)
  Busy,          // another program holds it
  NotConnected,  // no such device any more
};

struct OpenError {
  Fault fault = Fault::None;
  std::string text;
  bool operator==(const OpenError&) const = default;
};

class Capture {
 public:
  virtual ~Capture() = default;
  // The newest frame that arrived since the last call, waiting up to
  // `timeout` for one; nothing when none came. An error ends the capture.
  virtual std::expected<std::optional<vcam_core::DecodedFrame>, std::string> next_frame(
      std::chrono::milliseconds timeout) = 0;
  // A buffer of an earlier frame, for the next one.
  virtual void recycle(std::vector<std::uint8_t> buffer) { (void)buffer; }
};

class Backend {
 public:
  virtual ~Backend() = default;
  // The attached capture devices, in a stable order.
  virtual std::expected<std::vector<Device>, std::string> devices() = 0;
  // Opens the listed device with this id; ids not in the list do not open.
  virtual std::expected<std::unique_ptr<Capture>, OpenError> open(const std::string& id) = 0;
};

// Frame rates a camera format offers: (lowest, highest) per range.
using RateRange = std::pair<double, double>;

// The rate to capture at: `target` when a range holds it, else the smallest
// lowest rate above it, else nothing (leave the camera as it is).
std::optional<double> capture_rate(const std::vector<RateRange>& ranges, double target);

inline constexpr double kTargetFps = 30;
// The capture size asked of every camera; the driver picks its nearest.
inline constexpr std::uint32_t kCaptureWidth = 1280;
inline constexpr std::uint32_t kCaptureHeight = 720;
// The largest frame a capture accepts.
inline constexpr std::uint32_t kMaxWidth = 3840;
inline constexpr std::uint32_t kMaxHeight = 2160;

}  // namespace webcam
