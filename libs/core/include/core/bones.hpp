#pragma once
// How a model's animation plays: the clip cross-fade and speed, a second clip
// blended over the playing one, and procedural drivers that turn or swing
// single bones toward a target or with the beat.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/signal.hpp"
#include "json/record.hpp"

namespace core::bones {

// What "look_at" and "reach" turn toward when a driver names no target.
inline std::string camera() { return "camera"; }

enum class Drive : std::uint8_t {
  LookAt,  // turn the bone's forward direction (or `aim`) toward the target
  Reach,   // turn the bone's +Y axis (or `aim`) toward the target
  Sway,    // swing the bone about `axis` with the beat
};

// A second clip of the same model blended over the playing one.
struct ClipMix {
  std::string clip;  // required
  float weight = 0.5f;
  std::optional<features::Signal> band;  // set: the weight follows that signal's level
  friend bool operator==(const ClipMix&, const ClipMix&) = default;
};

// Nothing is clamped while reading; the renderer limits the values it uses.
struct BoneDriver {
  std::string bone;  // required
  Drive drive = Drive::LookAt;  // required
  std::string target = bones::camera();  // "camera" or the name of a bone
  std::optional<std::array<float, 3>> aim;  // none: the drive's own axis
  float amount = 1.0f;
  std::optional<features::Signal> band;  // none: full strength
  float max_deg = 30.0f;
  std::array<float, 3> axis{0.0f, 0.0f, 1.0f};  // the sway axis in the bone's space
  float amp_deg = 8.0f;
  float rate_beats = 4.0f;
  float smooth = 0.25f;  // seconds

  // `max_deg` held to 0 .. 45 (NaN: 0), in radians.
  float max_rad() const;
  friend bool operator==(const BoneDriver&, const BoneDriver&) = default;
};

// `Anim{}` is the record that reading "{}" gives.
struct Anim {
  std::optional<float> fade;  // cross-fade seconds; none: the renderer's own
  std::optional<features::Signal> speed_band;
  float speed_gain = 1.0f;
  std::optional<ClipMix> mix;
  std::vector<BoneDriver> bones;  // applied in list order
  friend bool operator==(const Anim&, const Anim&) = default;
};

// The animation as a value tree with its keys in declaration order: unset
// options and an empty "bones" left out, and each driver's "target" left out
// while it is exactly "camera".
json::Value write_anim(const Anim& anim);

}  // namespace core::bones

template <>
inline constexpr auto json::shape<core::bones::Drive> =
    json::enumeration<core::bones::Drive>("look_at", "reach", "sway");

template <>
inline constexpr auto json::shape<core::bones::ClipMix> = [] {
  using core::bones::ClipMix;
  return json::record("ClipMix", json::field("clip", &ClipMix::clip).required(),
                      json::field("weight", &ClipMix::weight), json::field("band", &ClipMix::band));
}();

template <>
inline constexpr auto json::shape<core::bones::BoneDriver> = [] {
  using core::bones::BoneDriver;
  constexpr auto at_camera = [](const std::string& target) { return target == core::bones::camera(); };
  return json::record(
      "BoneDriver", json::field("bone", &BoneDriver::bone).required(),
      json::field("drive", &BoneDriver::drive).required(),
      json::field("target", &BoneDriver::target).omit_when(at_camera),
      json::field("aim", &BoneDriver::aim), json::field("amount", &BoneDriver::amount),
      json::field("band", &BoneDriver::band), json::field("max_deg", &BoneDriver::max_deg),
      json::field("axis", &BoneDriver::axis), json::field("amp_deg", &BoneDriver::amp_deg),
      json::field("rate_beats", &BoneDriver::rate_beats), json::field("smooth", &BoneDriver::smooth));
}();

template <>
inline constexpr auto json::shape<core::bones::Anim> = [] {
  using core::bones::Anim;
  return json::record("Anim", json::field("fade", &Anim::fade), json::field("speed_band", &Anim::speed_band),
                      json::field("speed_gain", &Anim::speed_gain), json::field("mix", &Anim::mix),
                      json::field("bones", &Anim::bones).omit_when([](const auto& bones) { return bones.empty(); }));
}();
