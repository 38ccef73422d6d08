#pragma once
// What the front end is told about the live camera.
#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace player::setup {

struct CameraStatus {
  enum class State : std::uint8_t { Off, Opening, Live, NoSignal, Busy, NotConnected, Blocked, Failed };
  State state = State::Off;
  std::string message;  // only with Failed

  static CameraStatus failed(std::string message) { return {State::Failed, std::move(message)}; }
  // Equal states; for Failed also equal messages.
  bool operator==(const CameraStatus& other) const {
    return state == other.state && (state != State::Failed || message == other.message);
  }
  // {"state":"live"}; Failed adds "message".
  json::Value to_value() const;
};

// Camera failures with a status of their own.
enum class CameraFault : std::uint8_t { Busy, NotConnected, Blocked, NoPicture };

std::string_view fault_text(CameraFault fault);
CameraStatus fault_status(CameraFault fault);

}  // namespace player::setup
