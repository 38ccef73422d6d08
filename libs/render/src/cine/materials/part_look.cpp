// The part look and the part glow.
#include "render/detail/cine/materials/part_look.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/numeric.hpp"
#include "core/splitmix.hpp"
#include "render/detail/cine/materials/materials.hpp"

namespace render::cine::materials {
namespace {

using core::splitmix64;

// The unit value of the low 20 bits of a 64-bit word.
float unit20(std::uint64_t x) { return static_cast<float>(x & 0xFFFFF) / 1048575.0f; }

using frame::math::smooth;

// Uses floor, so negative input also lands in 0..1: -0.25 gives 0.75. Scan needs this when the
// phase is ahead of the clock.
float fract(float x) { return x - std::floor(x); }

// A whole step of a non-negative clock as an unsigned key.
std::uint64_t step_of(float x) { return base::saturate_cast<std::uint64_t>(std::floor(x)); }

// Four bits of a 0..1 lane, halves away from zero.
std::uint32_t quarter(float x) { return static_cast<std::uint32_t>(std::round(15.0f * std::clamp(x, 0.0f, 1.0f))); }

// Scales the brightest channel to 1 and keeps the hue: (0.2, 0.1, 0) becomes (1, 0.5, 0). The
// floor leaves black as black.
Vec3 normalised(Vec3 v) { return v * (1.0f / std::max({v.x, v.y, v.z, 0.0001f})); }

float largest(Vec3 v) { return std::max({v.x, v.y, v.z}); }

Vec3 mix(Vec3 a, Vec3 b, float t) { return a * (1.0f - t) + b * t; }

// Groups past 3 share the last row. A negative group would wrap to a huge index, so the caller
// tests for it first.
std::uint32_t glow_row(std::int32_t group) { return static_cast<std::uint32_t>(std::min(group, 3)); }

// The factor of one of the three timed behaviours at clock `d` with phase `phase`.
float timed_factor(gear::Behaviour behaviour, float d, float phase, std::uint64_t seed) {
  switch (behaviour) {
    case gear::Behaviour::Flicker: {
      const float x = d + phase;
      // One draw per whole step and seed, so the value holds for the full step. Steps that draw
      // 0.6 or more stay at full brightness.
      const float h = unit20(splitmix64(std::rotl(step_of(x), 32) ^ seed));
      const float f = fract(x);
      return h < 0.6f ? 1.0f - 0.7f * smooth((f - 0.2f) / 0.1f) * (1.0f - smooth((f - 0.5f) / 0.1f)) : 1.0f;
    }
    case gear::Behaviour::Scan: {
      const float h = fract(d - phase);
      // The smaller of h and 1 - h is the distance around the loop: 0.1 and 0.9 are equally far
      // from the bright band.
      return 0.25f + 0.75f * (1.0f - smooth(std::min(h, 1.0f - h) / 0.15f));
    }
    case gear::Behaviour::Dissolve: {
      const float f = fract(d);
      // The absolute value falls from 1 to 0 at mid-cycle and climbs back, so a part with a higher
      // phase stays lit for longer.
      return smooth((phase + std::abs(2.0f * f - 1.0f) - 1.0f) / 0.1f + 0.5f);
    }
    default:
      return 1.0f;
  }
}

}  // namespace

std::uint32_t material_id(std::string_view name) {
  static const std::vector<std::string> names = materials::material_snippets().names;
  const auto at = std::ranges::find(names, name);
  // The position plus one, as assemble numbers its cases. An unknown name gives 0, the default
  // case.
  return at == names.end() ? 0 : static_cast<std::uint32_t>(at - names.begin()) + 1;
}

std::uint32_t material_code(const core::gear::Gear& look, const gear::PartMeta& meta) {
  const gear::Surface settings = gear::resolve_part_settings(meta, look);
  const std::uint32_t id = settings.snippet ? std::min(material_id(*settings.snippet), 127u) : 0;
  // Packs 19 bits: the id in bits 0 to 6, then four bits each for transmission, clearcoat and
  // sheen. Id 3 with transmission 1, clearcoat 0.5 and sheen 0 gives 3 + 128 * 15 + 2048 * 8 =
  // 18307. The cap of 127 keeps an id out of the transmission bits.
  return id + 128 * quarter(meta.transmission) + 2048 * quarter(meta.clearcoat) + 32768 * quarter(meta.sheen);
}

PartLookRow part_look(const core::gear::Gear& look, const gear::PartLook& part, const gear::PartMeta* meta, float a,
                      float b) {
  const auto& c = part.base_color;
  if (meta == nullptr) return {{c[0], c[1], c[2], c[3]}, {a, part.metallic, part.roughness, b}};
  // One number carries the mode and its value: 2 is opaque, a negative one is a mask's cutoff and
  // 0..1 is a blend. The cutoff is divided by the base alpha, so 0.5 at alpha 0.5 gives -1; its
  // floor keeps a cutoff of 0 negative and apart from a blend of 0.
  float alpha = 2.0f;  // opaque
  if (meta->alpha_mode == "MASK")
    alpha = -std::max(meta->alpha_cutoff / std::max(c[3], 0.001f), 0.001f);
  else if (meta->alpha_mode == "BLEND")
    alpha = std::clamp(c[3], 0.0f, 1.0f);
  const auto code = static_cast<float>(material_code(look, *meta));
  // The code is below 2^19, so it adds less than 1/8 to b. Both can be told apart only if b is a
  // multiple of 1/8, and the sum must stay below 4, where a float still resolves steps of 2^-22.
  return {{c[0], c[1], c[2], alpha}, {a, part.metallic, part.roughness, b + code * 0x1p-22f}};
}

std::vector<Vec3> vivid_colours(Palette palette) {
  std::vector<Vec3> out;
  for (const auto& colour : palette) {
    const Vec3 v = frame::math::vec3(colour);
    const float mx = largest(v);
    // Keeps colours that are neither near black nor greyish. (0.8, 0.6, 0.5) has a spread of 0.3 /
    // 0.8 = 0.375 and stays. The brightness test comes first and avoids a division by zero.
    if (mx > 0.05f && (mx - std::min({v.x, v.y, v.z})) / mx >= 0.35f) out.push_back(v);
  }
  // A palette with no vivid colour is used whole, so the result is empty only for an empty
  // palette.
  if (out.empty())
    for (const auto& colour : palette) out.push_back(frame::math::vec3(colour));
  return out;
}

std::vector<Vec3> palette_picks(std::span<const std::uint64_t> indices, Palette palette) {
  std::vector<Vec3> out;
  for (const std::uint64_t i : indices)
    if (i < palette.size()) out.push_back(frame::math::vec3(palette[i]));
  return out;
}

std::uint64_t part_seed(const gear::PartMeta& meta) {
  // Parts with the same island seed behave alike; others get a seed hashed from their node index,
  // the same on every run.
  if (meta.island_seed) return *meta.island_seed;
  return splitmix64(splitmix64(std::rotl(static_cast<std::uint64_t>(meta.node_index), 32) ^ 0xd15c));
}

Vec3 part_emissive(const core::gear::Gear& look, const gear::PartMeta& meta, const PaletteRows& rows, Palette palette,
                   const core::features::MusicFrame& music) {
  const gear::Surface settings = gear::resolve_part_settings(meta, look);
  // The resolved setting overrides the part's own group. A negative group means none: the glow
  // then follows look.emissive and no palette row.
  const std::int32_t g = settings.group.value_or(meta.emissive_group);
  const Vec3 e = frame::math::vec3(meta.emissive);
  const float m = largest(e);
  const PaletteRow row = g >= 0 ? rows[glow_row(g)] : PaletteRow{};
  Vec3 base{};
  if (m > 0.0f) {
    if (g < 0) {
      base = e * std::max(look.emissive, 0.0f);
    } else {
      const float d = std::clamp(look.disco, 0.0f, 1.0f);
      // Disco 0 keeps the part's own hue and 1 takes the row's. Both are scaled to a brightest
      // channel of 1 first, so the blend changes hue while m * row.level sets the strength.
      base = (normalised(row.rgb) * d + e * ((1.0f - d) / m)) * (m * row.level);
    }
  }
  const float beat = 4.0f * music.bar;
  if (settings.behaviour == gear::Behaviour::Disco) {
    if (!meta.island_seed || !(look.disco_tiles > 0.5f || !settings.from_gear_kind) || g < 0 || m <= 0.0f)
      return base;
    const std::vector<Vec3> vivid = vivid_colours(palette);
    if (vivid.empty()) return base;
    const std::uint64_t f = *meta.island_seed;
    const float c = std::max(beat, 0.0f);
    const std::uint64_t step = step_of(c);
    // The previous step's draw: at step 5, i uses key 4 and j uses key 5. The fade therefore
    // starts from the colour the last step ended on. Step 0 uses key 0 for both and shows no
    // change.
    const std::uint64_t i = splitmix64(std::rotl(step == 0 ? 0 : step - 1, 32) ^ f) % vivid.size();
    const std::uint64_t j = splitmix64(std::rotl(step, 32) ^ f) % vivid.size();
    const float q = smooth(8.0f * fract(c));
    return mix(normalised(vivid[i]), normalised(vivid[j]), q) * (m * row.level);
  }
  const GlowContext context{palette, rows, {music.bass, music.mid, music.high, music.kick}, beat};
  return behaviour_emissive(settings, base, part_seed(meta), static_cast<std::uint32_t>(std::max(g, 0)), context, m);
}

Vec3 behaviour_emissive(const gear::Surface& settings, Vec3 base, std::uint64_t seed, std::uint32_t group,
                        const GlowContext& context, float strength) {
  const std::uint32_t band = settings.band ? static_cast<std::uint32_t>(*settings.band) : group;
  const float level = context.levels[std::min(band, 3u)];
  // The rate is in beats per step: beat 6 at rate 2 gives clock 3. The clock must not be negative,
  // as step_of expects, and the floor avoids a division by zero.
  const float clock = std::max(context.beat, 0.0f) / std::max(settings.rate, 0.001f);
  switch (settings.behaviour) {
    case gear::Behaviour::None:
    // part_emissive handles Disco itself and returns before it gets here.
    case gear::Behaviour::Disco:
      return base;
    case gear::Behaviour::PaletteCycle: {
      const std::vector<Vec3> colours =
          settings.colors.empty() ? vivid_colours(context.palette) : palette_picks(settings.colors, context.palette);
      if (colours.empty() || strength <= 0.0f) return base;
      const std::uint64_t n = colours.size();
      // With tiles on, the seed shifts each part by up to n steps, so they show different colours
      // at the same moment.
      const float f = clock + (settings.tiles ? static_cast<float>(n) * unit20(seed) : 0.0f);
      const std::uint64_t step = step_of(f) % n;
      const float q = smooth(4.0f * fract(f));
      float w = context.rows[std::min(group, 3u)].level;
      if (settings.band) w *= 0.55f + 0.45f * std::clamp(level, 0.0f, 1.0f);
      // Adding n before subtracting 1 avoids unsigned wrap at step 0: with four colours the
      // previous one is then 3. The result is built from strength and the row's level; base is not
      // used.
      return mix(normalised(colours[(step + n - 1) % n]), normalised(colours[step]), q) * (strength * w);
    }
    case gear::Behaviour::BandPulse:
      return base * (0.4f + 0.6f * std::clamp(level, 0.0f, 1.0f));
    default: {
      const float phase = unit20(splitmix64(seed ^ (std::uint64_t{0x5CA9} << 32)));
      return base * timed_factor(settings.behaviour, clock, phase, seed);
    }
  }
}

gear::PartLook part_record(const models::Material& material) {
  return {material.base_color, material.metallic, material.roughness};
}

}  // namespace render::cine::materials
