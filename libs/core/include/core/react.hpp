#pragma once
// One audio reaction of an element or of the sky: a property of its holder
// follows a music signal. What each target changes is the holder's business.
#include <cstdint>

#include "core/signal.hpp"
#include "json/record.hpp"

namespace core::scene {

enum class Target : std::uint8_t { Scale, Spin, Glow, Lift, Twist, Hue, Push, Spread };

// Every key is required; the member initialisers only make a blank record.
struct React {
  Target to = Target::Scale;
  features::Signal from = features::Signal::Energy;
  float amount = 0.0f;  // kept as written, negative included
  friend bool operator==(const React&, const React&) = default;
};

// The reaction as a value tree: "to", "from" and "amount".
json::Value write_react(const React& react);

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::Target> = json::enumeration<core::scene::Target>(
    "scale", "spin", "glow", "lift", "twist", "hue", "push", "spread");

template <>
inline constexpr auto json::shape<core::scene::React> = [] {
  using core::scene::React;
  return json::record("React", json::field("to", &React::to).required(),
                      json::field("from", &React::from).required(),
                      json::field("amount", &React::amount).required());
}();
