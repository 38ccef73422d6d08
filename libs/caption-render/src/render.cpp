/*
 * Paints the words a caption view holds into a raw frame of four bytes a pixel, at the places a
 * layout plan gives. render_in turns the view's idle time into a strength, asks for a plan and has
 * draw_plan draw the spoken block, then the translated one. At full strength the words go straight
 * into the frame. While they fade, the rows the blocks span are copied first, drawn over at full
 * strength and then blended with that copy.
 */
#include "caption_render/render.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "caption_render/fade.hpp"
#include "stage_overlay/caption.hpp"

namespace caption_render {
namespace {

namespace caption = stage_overlay::caption;
using layout::Block;
using layout::Rect;

constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};
// The look's second colour, read with the bytes around it as the two colours
// of the glitch's split fringes.
constexpr Rgb kSplitA{0xFF, 0x2B, 0xD6};
constexpr Rgb kSplitB{0x00, 0xF0, 0xFF};
constexpr Rgba kShadow = 0xA0000000;
constexpr std::uint64_t kKeyRange = 1'000'000;

// A negative value becomes 0 instead of wrapping to a huge unsigned one. Each of the four is
// clamped on its own, so a negative x does not shorten the width.
caption::Box box_of(const Rect& r) {
  const auto u = [](std::int32_t v) { return v > 0 ? static_cast<std::uint32_t>(v) : 0u; };
  return {u(r.x), u(r.y), u(r.width), u(r.height)};
}

caption::Style look(std::uint64_t appear, std::uint64_t now, const Style& style) {
  return {.glitch_start = appear,
          .now = now,
          .text = style.color.value_or(kWhite),
          .split_a = kSplitA,
          .split_b = kSplitB,
          .show_all = true};
}

void draw_block(std::span<std::uint8_t> frame, const Block& block, const std::vector<Shown>& words,
                std::uint64_t parity, std::uint64_t now, const Style& style) {
  const caption::Box box = box_of(block.box);
  if (style.shadow) {
    const std::uint32_t dx = box.w / 8, dy = box.h / 2;
    const caption::Box shade{box.x > dx ? box.x - dx : 0, box.y > dy ? box.y - dy : 0, box.w + 2 * dx,
                             box.h + 2 * dy};
    caption::haze(frame, kFrameWidth, kFrameHeight, shade, kShadow, 1.0f);
  }
  if (style.bg) caption::draw(frame, kFrameWidth, kFrameHeight, box, {}, 1.0f, style.bg_color, look(0, now, style));
  // The plan leaves out the first skip words, so rects[i] belongs to words[skip + i]. The
  // comparison keeps the subtraction from wrapping when the list is no longer than skip.
  const std::size_t shown = words.size() > block.skip ? words.size() - block.skip : 0;
  const std::size_t count = std::min(block.rects.size(), shown);
  for (std::size_t i = 0; i < count; ++i) {
    const Shown& word = words[block.skip + i];
    // Spoken words get even keys and translated ones odd, so id 7 gives 14 in one line and 15 in
    // the other. The remainder keeps the largest key at 1'999'999, well within 32 bits.
    const auto key = static_cast<std::uint32_t>(word.id % kKeyRange * 2 + parity);
    caption::draw_line_in(frame, kFrameWidth, kFrameHeight, box_of(block.rects[i]), word.text,
                          look(word.at, now, style), key, style.font);
  }
}

// The rows drawing a block can touch: half its height above and below it.
std::pair<std::uint32_t, std::uint32_t> rows_of(const Block& block) {
  const caption::Box box = box_of(block.box);
  // This matches the shadow's dy in draw_block; a taller shadow there needs more rows here, or
  // part of it would escape the fade.
  const std::uint32_t half = box.h / 2;
  const std::uint32_t from = box.y > half ? box.y - half : 0;
  const std::uint64_t to = std::uint64_t{box.y} + box.h + half;
  return {from, static_cast<std::uint32_t>(std::min<std::uint64_t>(to, kFrameHeight))};
}

}  // namespace

float strength(std::uint64_t idle_us) {
  // Returning early also keeps the unsigned subtraction below from wrapping.
  if (idle_us <= kStillUs) return 1.0f;
  return 1.0f - std::min(static_cast<float>(idle_us - kStillUs) / static_cast<float>(kFadeUs), 1.0f);
}

void draw_plan(std::span<std::uint8_t> frame, const CaptionView& view, std::uint64_t now_us,
               const layout::Plan& plan, const Style& style) {
  if (plan.spoken) draw_block(frame, *plan.spoken, view.spoken, 0, now_us, style);
  if (plan.translated) draw_block(frame, *plan.translated, view.translated, 1, now_us, style);
}

void render_in(std::span<std::uint8_t> frame, const CaptionView& view, std::uint64_t now_us, layout::Rect place,
               const Style& style) {
  if (frame.size() != kFrameBytes || view.empty()) return;
  const float alpha = strength(view.idle(now_us));
  if (alpha <= 0) return;
  const std::optional<layout::Plan> plan = layout::layout(view, place, style.lines, style.show, style);
  if (!plan) return;
  if (alpha >= 1) {
    draw_plan(frame, view, now_us, *plan, style);
    return;
  }
  std::optional<std::pair<std::uint32_t, std::uint32_t>> rows;
  for (const auto* block : {&plan->spoken, &plan->translated}) {
    if (!*block) continue;
    const auto [from, to] = rows_of(**block);
    rows = rows ? std::pair{std::min(rows->first, from), std::max(rows->second, to)} : std::pair{from, to};
  }
  // A band that starts at or below the frame's last row comes out empty or reversed, and its
  // length would wrap in the subspan.
  if (!rows || rows->first >= rows->second) return;
  constexpr std::size_t kRow = std::size_t{kFrameWidth} * 4;
  const std::span<std::uint8_t> band = frame.subspan(rows->first * kRow, (rows->second - rows->first) * kRow);
  const std::vector<std::uint8_t> before(band.begin(), band.end());
  draw_plan(frame, view, now_us, *plan, style);
  fade(band, before, alpha);
}

}  // namespace caption_render
