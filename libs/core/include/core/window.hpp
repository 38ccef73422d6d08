#pragma once
// The time window of an element (a mesh-particle or a model element): fully
// shown from `start` to `end`, faded in before and out after over `fade`.
#include "core/ease.hpp"
#include "json/record.hpp"

namespace core::visuals {

// `start` and `end` are required; the initialisers only make a blank record.
struct Window {
  float start = 0.0f;
  float end = 0.0f;
  float fade = 0.3f;  // length of the opening and closing ramps
  scene::Ease ease = scene::Ease::Smooth;  // shape of the ramps

  // How much of the element shows at time `t` (seconds), 0 to 1.
  float factor(float t) const;
  friend bool operator==(const Window&, const Window&) = default;
};

// A ramp from 0 at `start` to 1 after `length`; a `length` of 0 or less is a
// step to 1 at `start`.
float bar_ramp(float t, float start, float length);

}  // namespace core::visuals

template <>
inline constexpr auto json::shape<core::visuals::Window> = [] {
  using core::visuals::Window;
  return json::record("Window", json::field("start", &Window::start).required(),
                      json::field("end", &Window::end).required(), json::field("fade", &Window::fade),
                      json::field("ease", &Window::ease));
}();
