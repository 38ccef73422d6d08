#pragma once
// Power cards: the six built-in card designs, how a card enters, and one card
// painted at a moment of its life: a star burst with a face, an icon or a
// multiplier label, and a name plate, which slams, shakes or flashes in and
// shrinks out in its last 160 ms. Painting is stateless.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"
#include "stage_overlay/draw/geometry.hpp"
#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay::power {

enum class Art : std::uint8_t { Multiplier, Glove, Snipe, Shield, Fire };

struct Design {
  Art art;
  std::string_view label;  // multipliers only
  std::string_view id;
  std::string_view name;
  themes::Rgb deep;
  themes::Rgb light;
};

// In the order the powers module lists them.
inline constexpr std::array<Design, 6> DESIGNS = {{
    {Art::Multiplier, "X2", "x2", "X2", {0xFF, 0x84, 0x00}, {0xFF, 0xE0, 0x3C}},
    {Art::Multiplier, "X3", "x3", "X3", {0xD6, 0x24, 0x9F}, {0xFF, 0xD6, 0x4A}},
    {Art::Glove, "", "glove", "Glove", {0xE2, 0x26, 0x36}, {0xFF, 0xCE, 0x54}},
    {Art::Snipe, "", "snipe", "Snipe", {0x16, 0xA0, 0x5A}, {0xC4, 0xFF, 0x78}},
    {Art::Shield, "", "shield", "Shield", {0x26, 0x6E, 0xEB}, {0x8C, 0xDC, 0xFF}},
    {Art::Fire, "", "fire", "Fire", {0xF0, 0x50, 0x14}, {0xFF, 0xC8, 0x28}},
}};

// The design with exactly this id.
const Design* design(std::string_view id);

// How a card enters. JSON: "smash", "shake", "flash" or "none", also as
// {"smash": null}.
enum class Entry : std::uint8_t { Smash, Shake, Flash, None };

// The playing card, as the powers module hands it over.
struct Card {
  std::string design;
  float x = 0.5f;  // centre, fractions of the buffer width and height
  float y = 0.5f;
  std::uint64_t start = 0;     // milliseconds
  std::uint64_t duration = 0;  // milliseconds
  float size = 0.6f;           // diameter, fraction of the buffer width
  Entry entry = Entry::Smash;
};

struct Pose {
  float scale = 1;
  float shake_x = 0;  // fractions of the buffer width
  float shake_y = 0;
  float flash = 0;
};

// The card's pose `t` ms into its life of `duration` ms.
Pose pose(Entry entry, float t, float duration);

// Paints the card at `now` (ms) onto premultiplied RGBA pixels; nothing for an
// unknown design, a time outside the card's life or pixels that are not
// width·height·4 bytes.
void draw(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, const Card& card,
          std::uint64_t now);

// The fourteen-pointed star: 28 vertices clockwise from straight up, at
// `radius` for even ones and 0.74 of it for odd ones.
std::vector<draw::Point> burst(float radius);

// Text in the built-in "Bebas Neue" face, white inside eight copies in the
// outline colour, centred on (x, y); the size is made even, and the text
// shrinks (to 55 % at most) to fit `max_width`. Nothing below size 4.
void outlined(draw::Surface& surface, std::string_view text, themes::Rgb outline, float x, float y, float size,
              float max_width);

}  // namespace stage_overlay::power

template <>
inline constexpr auto json::shape<stage_overlay::power::Entry> =
    json::enumeration<stage_overlay::power::Entry>("smash", "shake", "flash", "none");
