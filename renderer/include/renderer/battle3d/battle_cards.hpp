#pragma once
// The battle scene's flat pictures made in software: the names strip (both
// sides' avatars in circles and their titles) and the supporters' cards
// (avatar, name and score in a frame of the side's colour), where the cards
// sit, and the keys that say when a picture must be made again.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "renderer/battle3d/battle_layout.hpp"
#include "renderer/battle3d/picture_cache.hpp"
#include "stage_overlay/battle.hpp"

namespace renderer::battle3d {

inline constexpr std::uint32_t kStripWidth = 1536;
inline constexpr std::uint32_t kStripHeight = 32;
inline constexpr std::uint32_t kCardWidth = 256;
inline constexpr std::uint32_t kCardHeight = 384;
inline constexpr std::size_t kMostCards = 3;
inline constexpr Rgb kDark{14, 15, 24};

// Each channel c·7/10 + 77.
Rgb light_colour(Rgb colour);

// How many card or strip pictures a frame may still make: one, or any number
// when the stage waits for everything.
class RebuildAllowance {
 public:
  explicit RebuildAllowance(bool unlimited) : left_(unlimited ? std::numeric_limits<int>::max() : 1) {}
  bool left() const { return left_ > 0; }
  void use() { --left_; }

 private:
  int left_;
};

// One side of the strip: its title and one picture entry per avatar link
// (none while the picture is not ready).
struct StripSide {
  std::string title;
  std::vector<std::string> avatars;
  std::vector<SharedPicture> pictures;
};
std::string strip_key(const StripSide& left, const StripSide& right);
// kStripWidth x kStripHeight x 4 bytes of RGBA.
std::vector<std::uint8_t> strip_pixels(const StripSide& left, const StripSide& right);
// The x where a side's title starts (left) or stops short of the edge (right).
float strip_title_inset(std::size_t pictures);

// Where the cards of an `mvps` element go, in layout fractions.
struct CardRow {
  float x0 = 0, y0 = 0, aw = 0, ah = 0;
  float card_w = 0, card_h = 0, pitch = 0, start = 0;
  float centre_u(std::size_t i) const { return start + (static_cast<float>(i) + 0.5f) * pitch; }
  float centre_v() const { return y0 + ah / 2; }
};
// For `cards` cards (0 laid out as 1) at the frame's aspect.
CardRow card_row(const Box& box, std::size_t cards, float aspect);
// Cards left of the middle turn to face it, and so do those on the right.
inline float card_yaw(float u) { return (0.5f - u) * 1.2f; }

std::string card_key(const stage_overlay::model::Supporter& supporter, bool picture_ready, Rgb colour);
// kCardWidth x kCardHeight x 4 bytes of opaque RGBA.
std::vector<std::uint8_t> card_pixels(const stage_overlay::model::Supporter& supporter, const SharedPicture& picture,
                                      Rgb colour);

}  // namespace renderer::battle3d
