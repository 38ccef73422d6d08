#pragma once
// Auto-follow settings of a camera source: whether the framing follows the
// face, and how close, how fast and with how much room above the head.
#include <algorithm>
#include <cstdint>

#include "json/record.hpp"

namespace vision::follow {

struct Follow {
  bool on = false;
  std::uint8_t zoom = 42;
  std::uint8_t speed = 50;
  std::uint8_t headroom = 12;
  bool operator==(const Follow&) const = default;

  // zoom 25..60, speed at most 100, headroom at most 30.
  Follow clamped() const {
    return Follow{on, std::clamp<std::uint8_t>(zoom, 25, 60), std::min<std::uint8_t>(speed, 100),
                  std::min<std::uint8_t>(headroom, 30)};
  }
};

}  // namespace vision::follow

template <>
inline constexpr auto json::shape<vision::follow::Follow> =
    json::record("Follow", json::field("on", &vision::follow::Follow::on),
                 json::field("zoom", &vision::follow::Follow::zoom),
                 json::field("speed", &vision::follow::Follow::speed),
                 json::field("headroom", &vision::follow::Follow::headroom))
        .ignore_unknown();
