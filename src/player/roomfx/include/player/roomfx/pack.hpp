#pragma once
// A loaded room-effect pack: what a gift power lays over the camera picture
// (a colour grade, a halo sprite, glowing lines to the wrists, video clips, a
// tinted fill with an aura, and a camera move). Immutable once loaded and
// shared by reference between the pack cache, the powers, the camera
// control and the compose loop.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace player::roomfx {

using Rgb = std::array<float, 3>;

// The wrists among the seven tracked body points of the pose tracker.
inline constexpr std::uint8_t kLeftWrist = 5;
inline constexpr std::uint8_t kRightWrist = 6;

// A camera move key: shift x, y (|x|, |y| <= 1) and scale s (0.05 to 4).
struct Cam {
  float x = 0;
  float y = 0;
  float s = 1;
  friend bool operator==(const Cam&, const Cam&) = default;
};

struct CamKey {
  std::uint64_t ms = 0;  // since the effect began
  Cam cam;
};

// Where a grade applies; None is what `frame` gives when no grade shows.
enum class Target : std::uint8_t { Camera = 0, Frame = 1, None = 2 };

// The grade values handed to the compositor.
struct Grade {
  Rgb lift{0, 0, 0};
  Rgb gamma{1, 1, 1};
  Rgb gain{1, 1, 1};
  Rgb tint{1, 1, 1};
  float tint_mix = 0;  // 0 to 1
  float strength = 1;  // 0 to 1: how much of the graded colour shows
  Target target = Target::None;
};

// A 3D colour table: size^3 entries of R, G, B, 255, red varying fastest.
struct Lut {
  std::vector<std::uint8_t> rgba;
  std::uint32_t size = 0;  // 2 to 64
};

struct GradeLayer {
  std::optional<Lut> lut;
  std::uint64_t from = 0;  // ms
  std::uint64_t to = 0;    // ms, not below `from`
  std::uint64_t fade = 300;
  Grade grade;  // strength 1
};

// The halo over the head.
struct SpriteLayer {
  std::vector<std::uint8_t> bgra;  // width x height x 4, rows packed
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float size = 1.4f;  // width in head sizes
  float lift = 0.6f;  // centre above the head point, in head sizes
};

struct Point {
  float x = 0;  // output-frame fractions, 0, 0 top-left
  float y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};
struct Wrist {
  std::uint8_t point = kLeftWrist;  // kLeftWrist or kRightWrist
  friend bool operator==(const Wrist&, const Wrist&) = default;
};
// One end of a glowing line.
using End = std::variant<Point, Wrist>;

struct LinesKey {
  std::uint64_t ms = 0;
  std::vector<End> ends;  // one per line
};

struct LinesLayer {
  std::vector<std::uint8_t> to;  // per line: the wrist it ends at
  std::vector<LinesKey> keys;    // at least one, times rising
  std::array<float, 4> color{1, 1, 1, 1};
  float width = 0.004f;
  float glow = 0.012f;

  // Where each line starts at `t` ms: points eased between the keys around
  // `t`, wrists as the earlier key has them.
  std::vector<End> ends_at(std::uint64_t t) const;
};

enum class Hand : std::uint8_t { Left = 0, Right = 1 };
enum class ClipZ : std::uint8_t { Behind = 0, Front = 1 };
enum class ClipAlpha : std::uint8_t { Key = 0, Packed = 1 };
enum class Blend : std::uint8_t { Normal = 0, Screen = 1 };

// Pins a clip to a hand.
struct Anchor {
  float x = 0;  // the point of the clip on the hand, fractions of its box
  float y = 0;
  Hand hand = Hand::Right;
  float size = 2;  // width in head sizes
};

struct ClipLayer {
  std::optional<Anchor> anchor;
  std::filesystem::path src;  // relative to the pack folder
  ClipZ z = ClipZ::Behind;
  ClipAlpha alpha = ClipAlpha::Key;
  Blend blend = Blend::Normal;
};

struct Aura {
  Rgb color{1, 1, 1};
  float width = 0.02f;  // fraction of the camera picture
};

struct FillLayer {
  std::optional<std::filesystem::path> src;  // relative to the pack folder
  std::optional<Aura> aura;
  float mix = 0.8f;
};

using Layer = std::variant<GradeLayer, SpriteLayer, LinesLayer, ClipLayer, FillLayer>;

struct Pack {
  std::string id;
  std::vector<CamKey> cam;  // times rising; empty: no camera move
  std::vector<Layer> layers;
  std::filesystem::path dir;  // as given to `PackCache::load`
  std::uint64_t ms = 0;       // the effect's length
  bool mask = false;          // the effect needs the person mask
};

}  // namespace player::roomfx
