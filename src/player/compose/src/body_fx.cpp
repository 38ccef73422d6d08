#include "player/compose/body_fx.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

namespace player::compose {
namespace {

using gpu_compositor::kOutputHeight;
using gpu_compositor::kOutputWidth;

// Where the reference length is measured when the shoulders are not seen.
constexpr Fraction2 kFallbackTop{0.5f, 0.4f}, kFallbackBottom{0.5f, 0.65f};
// A point within this output width of the mask's mean x can be its top.
constexpr float kTopBand = 0.05f;
// A held clip is 16 : 9.
constexpr float kClipAspect = 9.0f / 16.0f;

// Each axis is scaled to pixels before the length is taken, as equal fractions of width and height
// are different distances unless the output is square.
float pixels_between(Fraction2 a, Fraction2 b) {
  return std::hypot((a[0] - b[0]) * kOutputWidth, (a[1] - b[1]) * kOutputHeight);
}

// A joint's weight in what it places: twice its strength, at most 1.
float weight(float strength) { return std::min(2 * strength, 1.0f); }

struct Located {
  Fraction2 at;
  float strength = 0;
};

// Without a pose, or for an index past the joints, the strength is 0 and the place means nothing,
// so the strength has to be checked before the place is used.
Located joint(const BodyInputs& in, std::size_t j) {
  if (!in.pose || j >= vision::pose::kJoints) return {};
  const vision::pose::Point& p = in.pose->points[j];
  return {in.camera.upright_to_output({p.x, p.y}), p.strength};
}

// The output distance that sizes the body-bound layers, in pixels.
float reference_length(const BodyInputs& in) {
  const Located l = joint(in, vision::pose::shoulder_l), r = joint(in, vision::pose::shoulder_r);
  if (l.strength > 0 && r.strength > 0) return pixels_between(l.at, r.at);
  // One unseen shoulder is enough to come here. The two points lie a quarter of the upright
  // picture's height apart (0.4 to 0.65) and are mapped like the shoulders, so the sizes still go
  // with the camera's placement.
  return pixels_between(in.camera.upright_to_output(kFallbackTop), in.camera.upright_to_output(kFallbackBottom));
}

std::optional<Located> head_point(const BodyInputs& in) {
  if (const Located head = joint(in, vision::pose::head); head.strength > 0) return Located{head.at, weight(head.strength)};
  if (in.mask && in.mask->strength > 0)
    if (auto top = mask_top(*in.mask, in.camera)) return Located{*top, in.mask->strength};
  return std::nullopt;
}

// A box of `w` x `h` pixels whose point (ax, ay) of itself lies at `at`.
gpu_compositor::Transform box_at(Fraction2 at, float w, float h, float ax, float ay) {
  gpu_compositor::Transform t;
  t.rect = {at[0] - ax * w / kOutputWidth, at[1] - ay * h / kOutputHeight, w / kOutputWidth, h / kOutputHeight};
  return t;
}

std::optional<Placed> halo(const roomfx::SpriteLayer& sprite, const std::optional<Located>& head, float reference) {
  if (!head || sprite.width == 0) return std::nullopt;
  const float w = reference * sprite.size;
  const float h = w * static_cast<float>(sprite.height) / static_cast<float>(sprite.width);
  // The lift counts in reference lengths, and y grows downwards, so a positive lift moves the
  // centre up from the head.
  const Fraction2 centre{head->at[0], head->at[1] - reference * sprite.lift / kOutputHeight};
  return Placed{box_at(centre, w, h, 0.5f, 0.5f), head->strength};
}

void add_lines(const roomfx::LinesLayer& layer, std::uint64_t ms, const BodyInputs& in,
               std::vector<gpu_compositor::Line>& out) {
  const std::vector<roomfx::End> starts = layer.ends_at(ms);
  const std::size_t count = std::min(starts.size(), layer.to.size());
  for (std::size_t i = 0; i < count; ++i) {
    // A fixed start is in output fractions already and counts whole.
    Located start{{0, 0}, 1};
    if (const auto* point = std::get_if<roomfx::Point>(&starts[i])) {
      start.at = {point->x, point->y};
    } else {
      start = joint(in, std::get<roomfx::Wrist>(starts[i]).point);
      start.strength = weight(start.strength);
    }
    Located end = joint(in, layer.to[i]);
    end.strength = weight(end.strength);
    const float strength = std::min(start.strength, end.strength);
    if (!(strength > 0)) continue;
    // The weaker end thins the line: a wrist of strength 0.25 weighs 0.5 and a joint of 0.4 weighs
    // 0.8, so the line gets half its width.
    out.push_back({layer.color, {start.at[0], start.at[1], end.at[0], end.at[1]}, layer.width * strength, layer.glow});
  }
}

// A 16 : 9 box the anchor's size times the reference length wide, its anchor point on the hand.
HeldClip held_clip(const roomfx::Anchor& anchor, std::size_t slot, const BodyInputs& in, float reference) {
  // Without a pose the clip is still listed under its slot, with weight 0, not left out.
  if (!in.pose) return HeldClip{slot, {{}, 0}};
  const vision::pose::Point& hand = anchor.hand == roomfx::Hand::Left ? in.pose->hand_l : in.pose->hand_r;
  const float w = anchor.size * reference;
  const Fraction2 at = in.camera.upright_to_output({hand.x, hand.y});
  return HeldClip{slot, {box_at(at, w, w * kClipAspect, anchor.x, anchor.y), weight(hand.strength)}};
}

}  // namespace

// Turns the point about the picture's centre by the 2 x 2 matrix `m`, row by row, then places it
// as a frame point. With m = {0, -1, 1, 0}, (0.5, 0.4) becomes (0.6, 0.5) in the frame.
Fraction2 CameraPlace::upright_to_output(Fraction2 point) const {
  const float u = point[0] - 0.5f, v = point[1] - 0.5f;
  const Fraction2 in_frame{0.5f + u * static_cast<float>(m[0]) + v * static_cast<float>(m[1]),
                           0.5f + u * static_cast<float>(m[2]) + v * static_cast<float>(m[3])};
  return frame_to_output(in_frame);
}

std::optional<Fraction2> mask_top(const vision::person::Mask& mask, const CameraPlace& camera) {
  const std::uint32_t w = mask.size.width, h = mask.size.height;
  if (mask.alpha.size() < std::size_t{w} * h) return std::nullopt;
  std::vector<Fraction2> points;
  double sum_x = 0;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      if (mask.alpha[std::size_t{y} * w + x] > 128) {
        // Pixel centres are mapped before they are compared, so the top is the highest point in
        // the output even when the camera is turned.
        points.push_back(camera.frame_to_output({(static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                                                 (static_cast<float>(y) + 0.5f) / static_cast<float>(h)}));
        sum_x += points.back()[0];
      }
  if (points.empty()) return std::nullopt;
  const float mean_x = static_cast<float>(sum_x / static_cast<double>(points.size()));
  // A person parted in the middle has no pixel near the mean: the highest of all stands in.
  std::optional<float> top, highest;
  for (const Fraction2& p : points) {
    highest = std::min(highest.value_or(p[1]), p[1]);
    if (std::abs(p[0] - mean_x) <= kTopBand) top = std::min(top.value_or(p[1]), p[1]);
  }
  // `*highest` is evaluated even when `top` is set, so this line relies on the early return for an
  // empty list.
  return Fraction2{mean_x, top.value_or(*highest)};
}

// The camera source asks this to decide on body tracking, so a layer kind that `body_fx` places by
// the pose has to be counted here too.
bool follows_body(const roomfx::Pack& pack) {
  return std::ranges::any_of(pack.layers, [](const roomfx::Layer& layer) {
    if (const auto* clip = std::get_if<roomfx::ClipLayer>(&layer)) return clip->anchor.has_value();
    return std::holds_alternative<roomfx::SpriteLayer>(layer) || std::holds_alternative<roomfx::LinesLayer>(layer);
  });
}

BodyFx body_fx(const roomfx::Pack& pack, std::uint64_t ms, const BodyInputs& in) {
  BodyFx fx;
  const float reference = reference_length(in);
  const std::optional<Located> head = head_point(in);
  bool sprite_seen = false;
  std::size_t clip_slot = 0;
  for (const roomfx::Layer& layer : pack.layers) {
    if (const auto* sprite = std::get_if<roomfx::SpriteLayer>(&layer); sprite && !sprite_seen) {
      sprite_seen = true;
      fx.halo = halo(*sprite, head, reference);
    } else if (const auto* lines = std::get_if<roomfx::LinesLayer>(&layer)) {
      add_lines(*lines, ms, in, fx.lines);
    } else if (const auto* clip = std::get_if<roomfx::ClipLayer>(&layer)) {
      // Clips without an anchor use up a slot as well: in a pack with a plain clip and then an
      // anchored one, the held clip has slot 1.
      const std::size_t slot = clip_slot++;
      if (clip->anchor) fx.clips.push_back(held_clip(*clip->anchor, slot, in, reference));
    }
  }
  return fx;
}

}  // namespace player::compose
