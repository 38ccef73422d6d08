// The palette blend of the moment and the face's grid/accent pair guard.
#include "render/detail/cine/prep/scene_palette.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/color.hpp"
#include "core/fx_palette.hpp"
#include "core/splitmix.hpp"

namespace render::cine::prep {
namespace {

using core::scene::LinearRgb;

// Every blended slot may be this much redder than its base colour.
constexpr float kRedAllowance = 0.12f;

// The palette schedule in charge of the moment. It points into the scene, so it must not outlive
// the items or palettes there; grid and accent hold real references only when face is set.
struct Choice {
  const core::fx_channels::Palettes* palettes = nullptr;
  std::uint64_t seed = 0;
  bool face = false;
  std::size_t grid = 0;  // the face look's grid and accent references
  std::size_t accent = 0;
};

// The first face with all three switches on wins; later ones are not looked at.
std::optional<Choice> face_schedule(const CineScene& scene) {
  for (const ModelItem& item : scene.model_items) {
    const core::scene::FaceLook* face = item.face();
    if (face == nullptr) continue;
    const core::face_fx::FxDirector& director = face->fx_director;
    if (director.enabled && director.channels.enabled && director.channels.palettes.enabled)
      return Choice{&director.channels.palettes, director.seed, true, face->color, face->accent};
  }
  return std::nullopt;
}

// An enabled runway schedule takes precedence over the world's.
std::optional<Choice> scene_schedule(const CineScene& scene) {
  if (scene.runway && scene.runway->palettes.enabled)
    return Choice{.palettes = &scene.runway->palettes, .seed = kRunwayPaletteSalt ^ scene.runway_palette_seed};
  if (scene.world_palettes) return Choice{.palettes = &scene.world_palettes->palettes, .seed = scene.world_palettes->seed};
  return std::nullopt;
}

float lum(const LinearRgb& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

LinearRgb scaled(const LinearRgb& c, float s) { return {c[0] * s, c[1] * s, c[2] * s}; }

LinearRgb mix(const LinearRgb& a, const LinearRgb& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

LinearRgb grey(float l) { return {l, l, l}; }

// `c` brought to luminance `u`; a colour too dark to scale becomes grey.
LinearRgb at_luminance(const LinearRgb& c, float u) {
  const float l = lum(c);
  return l > 0.0001f ? scaled(c, u / l) : grey(u);
}

// A missing slot or text that does not parse yields nothing, and the caller then leaves that slot
// at its base colour.
std::optional<LinearRgb> set_colour(const std::vector<std::string>& set, std::size_t slot) {
  if (slot >= set.size()) return std::nullopt;
  auto parsed = core::scene::parse_hex(set[slot]);
  if (!parsed) return std::nullopt;
  return *parsed;
}

LinearRgb blend_slot(const LinearRgb& base, const LinearRgb& a, const LinearRgb& b, float t) {
  const float u = lum(base);
  // The share of red a blend may reach. A base of (0.5, 0.3, 0.2) gives (0.5 - 0.3) / 0.5 = 0.4,
  // plus the allowance 0.52.
  const float k = base[0] <= 0.0f ? kRedAllowance
                                  : std::clamp((base[0] - std::max(base[1], base[2])) / base[0], 0.0f, 1.0f) +
                                        kRedAllowance;
  // Both ends are brought to the base luminance before mixing, so the brighter one does not
  // dominate and the slot keeps its brightness throughout the blend.
  LinearRgb c = at_luminance(mix(at_luminance(a, u), at_luminance(b, u), t), u);
  if (c[0] > 0.0f) {
    const float e = c[0] - std::max(c[1], c[2]);
    if (e > c[0] * k) {
      const float l = lum(c);
      // Solves for the share of grey at which the red excess is exactly k times the red. Pure red
      // with k = 0.12 gives 0.88 / 0.9055, about 0.97. Mixing toward a grey of equal luminance
      // leaves the brightness alone.
      const float m = std::clamp((e - c[0] * k) / std::max((l - c[0]) * k + e, 0.00001f), 0.0f, 1.0f);
      c = mix(c, grey(l), m);
    }
  }
  return c;
}

// Judges the sum of both colours, so a red grid can be balanced by a cool accent; the result is 0
// when red does not lead.
float pair_red(const LinearRgb& x, const LinearRgb& y) {
  const float r = x[0] + y[0];
  if (r <= 0.0f) return 0.0f;
  return std::clamp((r - std::max(x[1] + y[1], x[2] + y[2])) / r, 0.0f, 1.0f);
}

// Pulls the accent toward its grey by the smallest share that keeps the
// grid/accent pair no redder than the base pair allows.
void guard_pair(std::vector<LinearRgb>& palette, const std::vector<LinearRgb>& base, std::size_t ra,
                std::size_t rb) {
  const float limit =
      base[ra][0] + base[rb][0] > 0.0f ? pair_red(base[ra], base[rb]) + kRedAllowance : kRedAllowance;
  const LinearRgb accent = palette[rb];
  if (pair_red(palette[ra], accent) <= limit) return;
  const LinearRgb target = grey(lum(accent));
  float lo = 0.0f;
  float hi = 1.0f;
  // Sixteen halvings narrow the share to 1/65536. hi is the end that met the limit, so it is the
  // one used; if even full grey fails, hi stays 1 and the accent turns grey.
  for (int step = 0; step < 16; ++step) {
    const float mid = (lo + hi) / 2.0f;
    if (pair_red(palette[ra], mix(accent, target, mid)) > limit)
      lo = mid;
    else
      hi = mid;
  }
  palette[rb] = mix(accent, target, hi);
}

}  // namespace

std::uint64_t rotation_key(std::uint64_t value, std::uint64_t scene_seed) {
  return core::splitmix64(core::rotl32(value) ^ scene_seed);
}

bool face_palette_on(const CineScene& scene) { return face_schedule(scene).has_value(); }

// Blends the palette in place and returns the prism share, or 0 when no schedule or moment
// applies. The palette must hold the base colours on entry, since a second call would take the
// blended ones as its base.
float scene_palette_at(CineScene& scene, float beat) {
  std::optional<Choice> choice = face_schedule(scene);
  if (!choice) choice = scene_schedule(scene);
  if (!choice) return 0.0f;
  const std::uint64_t seed = rotation_key(choice->seed, scene.scene_seed);
  const std::optional<core::fx_channels::PaletteBlend> moment = core::fx_channels::palette_at(*choice->palettes, seed, beat);
  if (!moment) return 0.0f;
  const float share = core::fx_channels::prism_share(*choice->palettes, *moment);
  // While the face's world focus is on, a runway or world schedule still yields its share but does
  // not recolour the scene.
  if (!choice->face && scene.face_world_focus.on) return share;

  // Copied before the loop overwrites the slots, because guard_pair measures its limit on the
  // unblended pair.
  const std::vector<LinearRgb> base = scene.palette;
  const std::vector<std::string>& from = choice->palettes->sets[moment->from];
  const std::vector<std::string>& to = choice->palettes->sets[moment->to];
  for (std::size_t i = 0; i < scene.palette.size(); ++i) {
    const std::optional<LinearRgb> a = set_colour(from, i);
    const std::optional<LinearRgb> b = set_colour(to, i);
    if (a && b) scene.palette[i] = blend_slot(scene.palette[i], *a, *b, moment->blend);
  }
  const std::size_t n = scene.palette.size();
  // Runs after every slot is blended, as it compares the final grid colour with the final accent.
  // The bounds test covers base too, which has the same size.
  if (choice->face && choice->grid < n && choice->accent < n) guard_pair(scene.palette, base, choice->grid, choice->accent);
  return share;
}

}  // namespace render::cine::prep
