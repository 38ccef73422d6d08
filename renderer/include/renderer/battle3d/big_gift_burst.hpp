#pragma once
// The big-gift burst's timeline and placement: which pieces of the gift's
// sheet fly where at a moment of the five-second burst, when a gift counts
// as big, and where the sheet's square sits on the canvas.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "renderer/battle3d/battle_layout.hpp"
#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"

namespace renderer::battle3d {

struct BurstSprite {
  float x0 = 0, x1 = 1, y0 = 0, y1 = 1;  // the part of the face shown, fractions of the face
  float dx = 0, dy = 0;                  // away from where that part rests
  float scale = 1;
  float yaw = 0;
  std::array<float, 4> tint{1, 1, 1, 1};
  bool back = false;  // the sheet's back face (its lower square)
};

inline constexpr std::size_t kBurstRoom = 62;
inline constexpr double kBurstLengthMs = 5000;

// The sprites `t` ms into a burst (none before 0, at 0 or from 5000 on): a
// glitching label band until 900 ms, 36 pieces flying in from a ring between
// 600 and 1700 ms, the whole face with the band from then, and the pieces
// flying out from 4200 ms.
std::vector<BurstSprite> big_gift_burst(std::uint64_t seed, double t, double diamonds);

// The visible big-gift element when the battle's last gift reaches its
// threshold ("bigFrom", else 500 diamonds), else nothing.
const stage_overlay::model::Element* big_gift_element(const stage_overlay::model::BattleState& battle,
                                                      const stage_overlay::model::OverlayLayout& layout);

// Changes whenever the gift's sender, name, diamonds or time do.
std::string big_gift_key(const stage_overlay::model::Gift& gift);
// The gift's own time, else now; a headless frame shows it 3 s in.
double burst_start_ms(const stage_overlay::model::Gift& gift, std::uint64_t now_ms, bool blocking);
// The burst's seed: the bits of its start time.
std::uint64_t burst_seed(double start_ms);

// Where the sheet's square lands: centred on the canvas, as large as fits.
struct BurstSquare {
  float sx = 1, sy = 1;
  explicit BurstSquare(const stage_overlay::model::Canvas& canvas);
  float u(float fx) const { return 0.5f - sx / 2 + sx * fx; }
  float v(float fy) const { return 0.5f - sy / 2 + sy * fy; }
};

// One sprite's quad: centre and size in layout shares, its turn and its
// window on the sheet (front face above, back face below).
struct SpriteQuad {
  float u = 0, v = 0, w = 0, h = 0, yaw = 0;
  std::array<float, 4> uv{};
};
SpriteQuad sprite_quad(const BurstSprite& sprite, const BurstSquare& square);

}  // namespace renderer::battle3d
