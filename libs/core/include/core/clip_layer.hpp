#pragma once
// The clip element: a clip drawn as a layer over the finished picture, with
// an opacity and a blend mode.
#include <cstdint>
#include <string>

#include "json/record.hpp"

namespace core::scene {

// How the layer's premultiplied colour meets the picture below it:
// alpha-over, additive or screen.
enum class Blend : std::uint8_t { Over, Add, Screen };

// `src` is required.
struct ClipLayer {
  std::string src;
  float opacity = 1.0f;  // multiplies the clip's alpha
  Blend blend = Blend::Over;
  bool loop = false;
  friend bool operator==(const ClipLayer&, const ClipLayer&) = default;
};

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::Blend> =
    json::enumeration<core::scene::Blend>("over", "add", "screen");

template <>
inline constexpr auto json::shape<core::scene::ClipLayer> = [] {
  using core::scene::ClipLayer;
  return json::record("ClipLayer", json::field("src", &ClipLayer::src).required(),
                      json::field("opacity", &ClipLayer::opacity), json::field("blend", &ClipLayer::blend),
                      json::field("loop", &ClipLayer::loop));
}();
