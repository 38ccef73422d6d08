/*
 * Builds the small composite pieces of the classic screens from the fills, strokes and text of the
 * paint helpers. Avatar discs and portraits ask the frame for a picture and otherwise draw a
 * gradient with initials, so a missing picture still leaves a filled shape. What is drawn later
 * covers what came before, which the ring and borders depend on.
 */
#include "pieces.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace stage_overlay::classic {
namespace {

constexpr char32_t kFirstUnicodeLetter = 170;

bool starts_initials(char32_t c) {
  const bool ascii = (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
  // Outside ASCII, code points below 170 are rejected without a lookup.
  return ascii || (c >= kFirstUnicodeLetter && base::is_alphanumeric(c));
}

}  // namespace

// The result points into one of the two strings, so both must outlive it. Trimming serves only the
// test; a name with outer spaces is returned with them.
std::string_view shown_name(const std::string& name, const std::string& handle) {
  return base::trim_unicode(name).empty() ? std::string_view(handle) : std::string_view(name);
}

std::string initials(std::string_view text) {
  // Leading symbols are skipped, so "@#anna" gives "A". Offset and length select the whole
  // character, even when it takes several bytes.
  for (const base::Scalar& s : base::scalars(text)) {
    if (starts_initials(s.code)) return base::uppercase_unicode(text.substr(s.offset, s.length));
  }
  return "?";
}

void card(draw::Surface& s, draw::Rect box, float radius, Border border, float fill_alpha) {
  fill(s, draw::rrect(box.x, box.y, box.w, box.h, radius), kBlack, fill_alpha);
  if (!(border.width > 0)) return;
  // A stroke straddles its path, so moving the path in by half the width keeps the outer edge on
  // the box. With width 4 and radius 20, the path is inset by 2 and its radius is 18, which keeps
  // the curves parallel.
  const float half = border.width / 2;
  stroke(s, draw::rrect(box.x + half, box.y + half, box.w - border.width, box.h - border.width,
                        std::max(radius - half, 0.0f)),
         border.rgb, border.alpha, border.width);
}

void avatar_disc(const Frame& f, const Disc& d, std::string_view picture, std::string_view name) {
  // The ring is a full larger disc underneath; the picture or placeholder then covers its middle
  // and leaves a band `ring.width` wide.
  if (d.ring.width > 0) fill(f.surface, draw::circle(d.cx, d.cy, d.r + d.ring.width), d.ring.rgb, d.ring.alpha);
  if (const auto image = f.picture(picture)) {
    f.surface.image_circle(*image, d.cx, d.cy, d.r);
    return;
  }
  fill_gradient(f.surface, draw::circle(d.cx, d.cy, d.r), {d.cx - d.r, d.cy - d.r}, d.first, {d.cx + d.r, d.cy + d.r},
                d.second);
  fit_text(f.surface, FaceKind::Text, kWhite, initials(name), 0.8f * d.r, 1, d.cx, d.cy, 2 * d.r);
}

void mvp_badge(draw::Surface& s, const Badge& b) {
  const draw::Type type{draw::faces::FACES[0], b.size, b.alpha, kBlack};
  const float w = type.width("MVP") + 2 * b.margin_x;
  // The height comes from the font size, not from measured glyphs: size 10 with a vertical margin
  // of 2 gives 16, and the radius of 8 rounds the ends fully.
  const float h = 2 * b.margin_y + 1.2f * b.size;
  const float x = b.cx - w / 2, y = b.cy - h / 2;
  fill_gradient(s, draw::rrect(x, y, w, h, std::min(h, 0.8f * b.size)), {x, y}, kGold, {x + w, y + h}, b.rgb,
                b.alpha);
  s.text(type, "MVP", draw::Align::Center, b.cx, b.cy);
}

void portrait(const Frame& f, draw::Rect box, std::string_view picture, std::string_view name) {
  if (const auto image = f.picture(picture)) {
    cover_picture(f.surface, *image, box.x, box.y, box.w, box.h, 30 * f.p);
  } else {
    fill_gradient(f.surface, draw::rect(box.x, box.y, box.w, box.h), {box.x, box.y}, kIndigo,
                  {box.x + box.w, box.y + box.h}, kPurple);
    fit_text(f.surface, FaceKind::Text, kWhite, initials(name), 0.4f * box.w, 1, box.x + box.w / 2,
             box.y + box.h / 2, f.w);
  }
  // Half of the 6-unit border width, so the stroke's outer edge lies on the edge of the box.
  const float inset = 3 * f.p;
  stroke(f.surface, draw::rect(box.x + inset, box.y + inset, box.w - 2 * inset, box.h - 2 * inset), kGold, 0.8f,
         6 * f.p);
}

}  // namespace stage_overlay::classic
