#pragma once
// The scene camera: how the rig moves, an optional physical lens whose
// optics replace the camera's own field of view and depth of field, and an
// optional list of shots played instead of the rig's motion.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ease.hpp"
#include "json/record.hpp"

namespace core::scene {

enum class CameraMode : std::uint8_t { Orbit, Fly, Static, Crane, Dolly, Handheld };

// A physical lens. `Lens{}` is the default lens (50 mm, f 2.8, full frame,
// framing kept), which is also what every absent key takes.
struct Lens {
  float mm = 50.0f;  // focal length
  float f = 2.8f;    // f-number
  std::string sensor = "ff";  // "s35", "m43" (exact, case-sensitive); any other text is full frame
  bool keep_framing = true;

  // The vertical field of view in degrees for an output of width / height
  // `aspect`; an output taller than wide turns the sensor upright.
  float fov(float aspect) const;
  // The blur-circle diameter of this lens focused at `focus` (scene units,
  // taken as metres) as a share of the frame's vertical size, per unit of
  // relative defocus.
  float coc_scale(float focus, float aspect) const;

  friend bool operator==(const Lens&, const Lens&) = default;
};

// One camera shot. `Shot{}` is the record that reading "{}" gives.
struct Shot {
  float lens = 50.0f;  // focal length in millimetres (a number here, not a `Lens`)
  float zoom = 1.0f;   // factor on the focal length reached at the end of the shot
  float distance = 0.0f;  // 0 or less: the camera's distance scaled by lens / 50
  float dolly = 1.0f;     // factor on the distance reached at the end of the shot
  float yaw = 0.0f;       // degrees at the start of the shot
  float arc = 0.0f;       // degrees added over the shot
  float angle = 0.0f;     // elevation in degrees
  float roll = 0.0f;      // degrees
  std::array<float, 3> frame{0.0f, 0.0f, 0.0f};  // offset of the framed point
  float bars = 0.0f;      // 0 or less: the camera's `shot_bars`
  std::uint32_t look = 0;  // selector carried with the active shot
  float exposure = 1.0f;
  friend bool operator==(const Shot&, const Shot&) = default;
};

// `Camera{}` is the camera that reading "{}" gives, and the scene's camera
// when its "camera" key is absent.
struct Camera {
  CameraMode mode = CameraMode::Orbit;
  float distance = 10.0f;
  float height = 2.0f;
  float speed = 0.15f;
  float fov = 60.0f;  // vertical, degrees; replaced by the lens's when a lens is set
  float shake = 0.05f;
  std::array<float, 3> target{0.0f, 0.0f, 0.0f};
  float pitch = 0.0f;       // fly mode, degrees
  float move_beats = 0.0f;  // 0 or less: continuous motion
  Ease ease = Ease::Smooth;  // not the first keyword
  float travel = 4.0f;      // crane and dolly amplitude
  float aperture = 0.0f;    // depth of field without a lens
  float focus = 0.0f;       // 0 or less: automatic focus
  std::string focus_track;  // what the automatic focus follows ("face")
  float focus_smooth = 0.12f;
  float focus_band = 0.025f;
  std::optional<Lens> lens;
  float forward = 0.0f;  // fly mode: travel per beat
  float push = 0.0f;     // fly mode: eased push per beat
  std::vector<Shot> shots;  // when not empty, played instead of the rig motion
  float shot_bars = 2.0f;   // length of a shot whose own `bars` is 0 or less
  friend bool operator==(const Camera&, const Camera&) = default;
};

// The shot as a value tree with its keys in declaration order, each always
// but "exposure", which is written (last) only when it is not exactly 1.
json::Value write_shot(const Shot& shot);

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::CameraMode> = json::enumeration<core::scene::CameraMode>(
    "orbit", "fly", "static", "crane", "dolly", "handheld");

template <>
inline constexpr auto json::shape<core::scene::Lens> = [] {
  using core::scene::Lens;
  return json::record("Lens", json::field("mm", &Lens::mm), json::field("f", &Lens::f),
                      json::field("sensor", &Lens::sensor), json::field("keep_framing", &Lens::keep_framing));
}();

template <>
inline constexpr auto json::shape<core::scene::Shot> = [] {
  using core::scene::Shot;
  return json::record("Shot", json::field("lens", &Shot::lens), json::field("zoom", &Shot::zoom),
                      json::field("distance", &Shot::distance), json::field("dolly", &Shot::dolly),
                      json::field("yaw", &Shot::yaw), json::field("arc", &Shot::arc),
                      json::field("angle", &Shot::angle), json::field("roll", &Shot::roll),
                      json::field("frame", &Shot::frame), json::field("bars", &Shot::bars),
                      json::field("look", &Shot::look),
                      json::field("exposure", &Shot::exposure).omit_when([](float e) { return e == 1.0f; }));
}();

template <>
inline constexpr auto json::shape<core::scene::Camera> = [] {
  using core::scene::Camera;
  return json::record(
      "Camera", json::field("mode", &Camera::mode), json::field("distance", &Camera::distance),
      json::field("height", &Camera::height), json::field("speed", &Camera::speed), json::field("fov", &Camera::fov),
      json::field("shake", &Camera::shake), json::field("target", &Camera::target),
      json::field("pitch", &Camera::pitch), json::field("move_beats", &Camera::move_beats),
      json::field("ease", &Camera::ease), json::field("travel", &Camera::travel),
      json::field("aperture", &Camera::aperture), json::field("focus", &Camera::focus),
      json::field("focus_track", &Camera::focus_track), json::field("focus_smooth", &Camera::focus_smooth),
      json::field("focus_band", &Camera::focus_band), json::field("lens", &Camera::lens),
      json::field("forward", &Camera::forward), json::field("push", &Camera::push),
      json::field("shots", &Camera::shots), json::field("shot_bars", &Camera::shot_bars));
}();
