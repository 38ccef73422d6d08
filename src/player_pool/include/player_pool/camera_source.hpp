#pragma once
// A camera frame source: what a camera session of the camera pool reads from,
// whether the camera is a webcam or a phone lane.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/setup/status.hpp"
#include "vcam_core/frame.hpp"

namespace player_pool {

// A failure of a camera source. `fault` tells the camera status apart from a
// plain failure; `text` is the message with its causes, joined by ": ".
struct CameraError {
  std::optional<player::setup::CameraFault> fault;
  std::string text;

  static CameraError of(player::setup::CameraFault fault) {
    return {fault, std::string(player::setup::fault_text(fault))};
  }
  // `context`, then this error as its cause.
  CameraError within(const std::string& context) const { return {fault, context + ": " + text}; }
  bool operator==(const CameraError&) const = default;
};

class CameraSource {
 public:
  virtual ~CameraSource() = default;
  // The next new frame, waiting at most about 100 ms; nothing when none came.
  // An error ends the camera session.
  virtual std::expected<std::optional<vcam_core::DecodedFrame>, CameraError> next_frame() = 0;
  // A function another thread may call to make a blocked `next_frame` return soon.
  virtual std::function<void()> canceller() { return {}; }
  // The bytes of an earlier frame of this source, for reuse.
  virtual void recycle(std::vector<std::uint8_t> buffer) { (void)buffer; }
};

using CameraKey = std::optional<std::string>;
using SourcePtr = std::unique_ptr<CameraSource>;
// Opens the camera a key names.
using CameraOpener = std::function<std::expected<SourcePtr, CameraError>(const CameraKey&)>;
// The device each wanted key resolves to (same length); nothing where none does.
using CameraResolver = std::function<std::vector<CameraKey>(const std::vector<CameraKey>&)>;

}  // namespace player_pool
