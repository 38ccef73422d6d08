// The now-playing card: the track's title and artist, on one line or two,
// optionally on a rounded background.
#include <algorithm>
#include <numeric>

#include <fmt/format.h>

#include "base/text.hpp"
#include "kind_painters.hpp"
#include "stage_overlay/caption.hpp"
#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/options.hpp"
#include "stage_overlay/validate.hpp"

namespace stage_overlay::elements {
namespace {

constexpr std::size_t kLineChars = 200;
// Line height as a multiple of the text size.
constexpr float kLeading = 1.3f;
constexpr float kDefaultBgAlpha = 0.6f;

void background(draw::Surface& s, const model::Element& element, draw::Rect box) {
  const auto colour = options::text(element.opts, "bgColor");
  const themes::Rgb rgb = colour ? validate::parse_color(*colour).value_or(themes::Rgb{}) : themes::Rgb{};
  const auto percent = options::number(element.opts, "bgAlpha");
  // bgAlpha is a percentage, so 45 gives 0.45. A missing, out-of-range or NaN value falls back to
  // the default.
  const float alpha = percent && *percent >= 0 && *percent <= 100 ? static_cast<float>(*percent / 100) : kDefaultBgAlpha;
  s.paint(draw::rrect(box.x, box.y, box.w, box.h, 0.18f * std::min(box.w, box.h)),
          draw::Solid{draw::Color::of(rgb, draw::byte(alpha))});
}

}  // namespace

// A line left empty by the cleaning is dropped, so the result holds zero, one or two lines, with
// the title first. draw_now_playing relies on there being no more than two.
std::vector<std::string> now_playing_lines(const model::Element& element, const model::NowPlaying& track) {
  std::vector<std::string> lines;
  for (const std::string& text : {track.title, track.artist}) {
    std::string line = drawable(base::scalar_prefix(text, kLineChars), display_face(element)).text;
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

bool one_line(const model::Element& element) {
  const json::Value* value = element.opts.find("lines");
  if (!value) return false;
  // The JSON number may be held as signed or unsigned, so both forms are tried. Anything else
  // keeps two lines.
  const auto* u = value->if_unsigned();
  const auto* i = value->if_signed();
  return (u && *u == 1) || (i && *i == 1);
}

std::vector<Drawable> with_faces(const model::Element& element, const std::vector<std::string>& lines) {
  std::vector<Drawable> drawn;
  for (const std::string& line : lines) drawn.push_back(drawable(line, display_face(element)));
  return drawn;
}

void draw_now_playing(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs) {
  if (!inputs.now_playing) return;
  std::vector<std::string> lines = now_playing_lines(element, *inputs.now_playing);
  if (lines.empty()) return;
  // The title and artist may have been cleaned for different faces, so the joined line is cleaned
  // again for a single one. A lone line gets no separator.
  if (one_line(element)) lines = {drawable(fmt::format("{}", fmt::join(lines, " - ")), display_face(element)).text};
  const std::vector<Drawable> drawn = with_faces(element, lines);
  const auto [x, y, w, h] = box;
  float pad = 0;
  if (options::flag(element.opts, "bg") == true) {
    pad = std::min(0.12f * h, 0.06f * w);
    background(ctx.target, element, box);
  }
  // The artist is drawn at three quarters of the title's size.
  const std::vector<float> weights = drawn.size() == 1 ? std::vector<float>{1.0f} : std::vector<float>{1.0f, 0.75f};
  const float total = std::accumulate(weights.begin(), weights.end(), 0.0f);
  // Fills the height left inside the padding: 91 high with no padding and two lines is 91 / (1.75
  // * 1.3), so 40 for the title and 30 for the artist. element.size can only lower this.
  float size = (h - 2 * pad) / (total * kLeading);
  if (element.size > 0) size = std::min(size, element.size);
  const Anchor at = anchor(element, box, pad);
  // Centres the block, which matters when element.size has made it shorter than the box.
  float top = y + (h - total * kLeading * size) / 2;
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    draw::Type type{drawn[k].face, caption::laddered(size * weights[k]), 1, text_color(element)};
    // Each line is fitted to the width by itself. The row positions still use the common size, so
    // one long title does not shift the artist.
    type.size = fitted_size(type, drawn[k].text, w - 2 * pad);
    ctx.target.text(type, type.clip(drawn[k].text, w - 2 * pad), at.align, at.x,
                    top + 0.5f * weights[k] * kLeading * size);
    top += weights[k] * kLeading * size;
  }
}

}  // namespace stage_overlay::elements
