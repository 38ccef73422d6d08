/*
 * Draws the battle's two flat pictures, the strip and the supporter card, as RGBA bytes on the
 * CPU, and works out where a row of cards sits. Both painters let render_elements_rgba lay out the
 * text first and then write shapes or photos around it with put. strip_key and card_key gather the
 * inputs of those pictures into one text, with "ready" or "waiting" for each avatar, so the key
 * changes when a photo arrives although its avatar text stays the same.
 */
#include "renderer/battle3d/battle_cards.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "renderer/battle3d/battle_labels.hpp"
#include "renderer/battle3d/flat_drawing.hpp"
#include "stage_overlay/elements/names.hpp"

namespace renderer::battle3d {
namespace {

constexpr Rgb kStripLeft{255, 45, 111};
constexpr Rgb kStripRight{47, 123, 255};
// Photos are read as squares of this side. The literal 224s in circle and card_pixels are the same
// length and must change with it.
constexpr std::uint32_t kPictureSide = 224;

// index is a byte offset, four per pixel, not a pixel number.
void put(std::vector<std::uint8_t>& pixels, std::size_t index, Rgb c, std::uint8_t alpha = 255) {
  pixels[index] = c.r;
  pixels[index + 1] = c.g;
  pixels[index + 2] = c.b;
  pixels[index + 3] = alpha;
}

// The photo's own alpha is dropped, so a transparent photo pixel shows its stored colour.
Rgb picture_pixel(const Picture& picture, std::uint32_t column, std::uint32_t row) {
  const std::size_t i = (static_cast<std::size_t>(row) * kPictureSide + column) * 4;
  return {picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]};
}

// A head and shoulders in a square of -1..1, y downwards.
bool silhouette(float px, float py) {
  // The head is a circle of radius 0.34 around (0, -0.2). The shoulders are an ellipse around (0,
  // 0.9), 0.62 by 0.5 in half-axes, cut to a circle of radius 0.97.
  const bool head = px * px + (py + 0.2f) * (py + 0.2f) <= 0.1156f;
  const float sx = px / 0.62f, sy = (py - 0.9f) * 2;
  const bool shoulders = px * px + py * py <= 0.9409f && sx * sx + sy * sy <= 1;
  return head || shoulders;
}

void circle(std::vector<std::uint8_t>& pixels, int cx, int cy, const SharedPicture& picture, Rgb side) {
  for (int dy = -15; dy <= 15; ++dy)
    for (int dx = -15; dx <= 15; ++dx) {
      // Keeps radius 15: (15, 0) gives 225 and is drawn, (15, 1) gives 226 and is not.
      if (dx * dx + dy * dy >= 226) continue;
      const int x = cx + dx, y = cy + dy;
      // Only columns are checked. Rows rely on the callers' cy of 16, which gives rows 1 to 31.
      if (x < 0 || x >= static_cast<int>(kStripWidth)) continue;
      Rgb colour = kDark;
      if (picture)
        colour = picture_pixel(*picture, static_cast<std::uint32_t>((dx + 15) * 224 / 31),
                               static_cast<std::uint32_t>((dy + 15) * 224 / 31));
      else if (silhouette(static_cast<float>(dx) / 15, static_cast<float>(dy) / 15))
        colour = light_colour(side);
      put(pixels, (static_cast<std::size_t>(y) * kStripWidth + static_cast<std::size_t>(x)) * 4, colour);
    }
}

std::string ready_mark(bool ready) { return ready ? "ready" : "waiting"; }

}  // namespace

Rgb light_colour(Rgb c) {
  // Integer maths that cannot overflow a byte: 0 becomes 77, 45 becomes 108 and 255 becomes 178 +
  // 77 = 255.
  auto light = [](std::uint8_t v) { return static_cast<std::uint8_t>(v * 7 / 10 + 77); };
  return {light(c.r), light(c.g), light(c.b)};
}

std::string strip_key(const StripSide& left, const StripSide& right) {
  std::string key = left.title + "\n" + right.title;
  for (const StripSide* side : {&left, &right})
    for (std::size_t i = 0; i < side->avatars.size(); ++i)
      key += "\n" + side->avatars[i] + "\n" + ready_mark(i < side->pictures.size() && side->pictures[i]);
  return key;
}

float strip_title_inset(std::size_t pictures) {
  // Room for the circles plus a gap: two pictures reach column 55 (centre 40, radius 15) and the
  // title starts at 62.
  return pictures > 0 ? static_cast<float>(pictures * 24 + 14) / kStripWidth : 0.0f;
}

std::vector<std::uint8_t> strip_pixels(const StripSide& left, const StripSide& right) {
  std::vector<stage_overlay::model::Element> titles;
  auto title = [&](const StripSide& side, const char* id, float x, const char* align) {
    const std::size_t count = side.pictures.size();
    std::string text = cleaned(side.title, count > 0 ? 64 : 24);
    if (text.empty()) return;
    titles.push_back(text_element(id, std::move(text), {x, 0, 0.5f - strip_title_inset(count), 1}, "#ffffff", align));
  };
  // Each title gets its half of the strip less its own circles' inset, so the right one ends where
  // the right circles' margin begins.
  title(left, "left", strip_title_inset(left.pictures.size()), "left");
  title(right, "right", 0.5f, "right");
  auto pixels = render_elements_rgba(kStripWidth, kStripHeight, std::move(titles), no_pictures());
  // The first circle is drawn last, over its neighbours.
  for (std::size_t i = left.pictures.size(); i-- > 0;)
    circle(pixels, 16 + 24 * static_cast<int>(i), 16, left.pictures[i], kStripLeft);
  // Mirrors the left row: centres at 1520, 1496 and so on, 24 apart for discs 31 wide, so
  // neighbours overlap.
  for (std::size_t i = right.pictures.size(); i-- > 0;)
    circle(pixels, 1520 - 24 * static_cast<int>(i), 16, right.pictures[i], kStripRight);
  return pixels;
}

CardRow card_row(const Box& box, std::size_t cards, float aspect) {
  CardRow row;
  // An empty row is laid out as one card, which avoids dividing by zero.
  const float n = static_cast<float>(std::max<std::size_t>(cards, 1));
  row.x0 = box.x <= 0.03f ? 0.03f : box.x;
  row.y0 = box.y <= 0.03f ? 0.03f : box.y;
  row.aw = std::max(std::min(box.x + box.w, 0.97f) - row.x0, 0.0f);
  row.ah = std::max(std::min(box.y + box.h, 0.97f) - row.y0, 0.0f);
  // Takes the tighter of two limits: 86% of an equal share of the width, or the width whose card
  // just fills the height. For a full 0..1 box, two cards and aspect 16/9, these are 0.404 and
  // 0.3525, so the height wins: card_h is 0.94, pitch 0.41 and start 0.09. With four cards the
  // width wins at 0.202 and start stays 0.03.
  row.card_w = std::min(row.aw / n * 0.86f, row.ah * (2.0f / 3.0f) / aspect);
  if (std::isnan(row.card_w)) row.card_w = row.aw / n * 0.86f;
  row.pitch = row.card_w / 0.86f;
  row.start = row.x0 + (row.aw - n * row.pitch) / 2;
  row.card_h = row.card_w * aspect * 1.5f;
  return row;
}

std::string card_key(const stage_overlay::model::Supporter& supporter, bool picture_ready, Rgb colour) {
  return fmt::format("{}\n{}\n{}\n{}\n{}\n{:02x}{:02x}{:02x}", supporter.name, supporter.handle, supporter.score,
                     supporter.avatar, ready_mark(picture_ready), colour.r, colour.g, colour.b);
}

std::vector<std::uint8_t> card_pixels(const stage_overlay::model::Supporter& supporter, const SharedPicture& picture,
                                      Rgb colour) {
  std::vector<stage_overlay::model::Element> texts{text_element("score", stage_overlay::format_score(supporter.score),
                                                                {0.06f, 0.81f, 0.88f, 0.14f}, "#ffd666", "center")};
  if (std::string label = cleaned(person_label(supporter.name, supporter.handle), 18); !label.empty())
    texts.push_back(text_element("name", std::move(label), {0.06f, 0.65f, 0.88f, 0.14f}, "#ffffff", "center"));
  const auto text = render_elements_rgba(kCardWidth, kCardHeight, std::move(texts), no_pictures());

  const Rgb light = light_colour(colour);
  const Rgb half{static_cast<std::uint8_t>(colour.r / 2), static_cast<std::uint8_t>(colour.g / 2),
                 static_cast<std::uint8_t>(colour.b / 2)};
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kCardWidth) * kCardHeight * 4);
  for (std::uint32_t r = 0; r < kCardHeight; ++r)
    for (std::uint32_t c = 0; c < kCardWidth; ++c) {
      const std::size_t i = (static_cast<std::size_t>(r) * kCardWidth + c) * 4;
      const bool frame = c < 6 || c >= 250 || r < 6 || r >= 378;
      const bool square = c >= 16 && c < 240 && r >= 16 && r < 240;
      // Skipping the blend below means text reaching into the photo square would not show.
      if (square && picture) {
        put(pixels, i, picture_pixel(*picture, c - 16, r - 16));  // a photo is shown as it is
        continue;
      }
      Rgb background = kDark;
      if (frame) {
        background = colour;
      } else if (square) {
        // Samples pixel centres, so columns 16 and 239 map to -0.9955 and 0.9955 and the figure
        // stays symmetric.
        const float px = (static_cast<float>(c - 16) + 0.5f) / 224 * 2 - 1;
        const float py = (static_cast<float>(r - 16) + 0.5f) / 224 * 2 - 1;
        background = silhouette(px, py) ? light : half;
      }
      const unsigned a = text[i + 3];
      auto over = [&](std::size_t k, std::uint8_t base) {
        // The text's colour is added unscaled, as already multiplied by its alpha. With a = 128,
        // text 128 and base 20 the result is 128 + 9 = 137.
        return static_cast<std::uint8_t>(std::min(255u, text[i + k] + base * (255u - a) / 255u));
      };
      put(pixels, i, {over(0, background.r), over(1, background.g), over(2, background.b)});
    }
  return pixels;
}

}  // namespace renderer::battle3d
