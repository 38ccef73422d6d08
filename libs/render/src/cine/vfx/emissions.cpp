// The emissions of the effect step: each effect's run state on its
// trigger, its envelope and music level, and the instances, runs,
// reactions and lights it adds this frame.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "core/band.hpp"
#include "core/splitmix.hpp"
#include "render/detail/cine/drive/palette.hpp"
#include "render/detail/cine/vfx/step.hpp"

namespace render::cine::vfx {

namespace {

using core::vfx::VfxAnchor;
using core::vfx::VfxKind;
using core::vfx::VfxMode;
using frame::math::normalize_or;

float smoothstep01(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}
float luma(Vec3 c) { return 0.2126f * c.x + 0.7152f * c.y + 0.0722f * c.z; }
float largest(Vec3 c) { return std::max({c.x, c.y, c.z}); }

// Shoulders and bottom are big, slow washes: long fades and little music.
bool wide(VfxAnchor anchor) { return anchor == VfxAnchor::Shoulders || anchor == VfxAnchor::Bottom; }

struct Live {
  float age = 0.0f;
};

// Moves the run state on by the trigger; the age when the emission is live.
std::optional<Live> run_state(Item& item, const core::features::MusicFrame& m, bool triggered) {
  const core::vfx::VfxTrigger& t = item.record.trigger;
  RunState& run = item.run;
  const bool ready = run.fired == 0 || m.time_s - run.fired_at >= t.cooldown;
  const auto start = [&] {
    run.fired = 1;
    run.fired_at = m.time_s;
  };
  switch (t.mode) {
    case VfxMode::Always: return Live{std::max(m.time_s, 0.0f)};
    case VfxMode::Bar: {
      const float period = std::max(t.every, 0.25f);
      float at = std::fmod(m.bar, period);
      if (at < 0.0f) at += period;
      return Live{at * 4.0f * 60.0f / std::max(m.tempo_bpm, 1.0f)};
    }
    case VfxMode::Manual:
      if (triggered && ready) start();
      break;
    case VfxMode::Kick:
    case VfxMode::Band: {
      const float level = t.mode == VfxMode::Kick ? m.kick : core::visuals::level(t.band, m);
      if ((triggered || (run.last_level < t.threshold && t.threshold <= level)) && ready) start();
      run.last_level = level;
      break;
    }
  }
  if (run.fired == 0) return std::nullopt;
  const float age = m.time_s - run.fired_at;
  return age >= 0.0f ? std::optional(Live{age}) : std::nullopt;
}

bool is_triggered(const std::string& name, std::span<const std::string> pending) {
  if (name.empty()) return false;
  return std::ranges::any_of(pending, [&](const std::string& p) { return p == name || p == "all"; });
}

// One storm window of the beat clock and whether its seeded flash shows.
struct Flash {
  bool on = false;
  float level = 0.0f;
  Vec4 c{};
  std::size_t colour = 0;
};

Flash storm_flash(const core::vfx::Flash& flash, std::uint64_t seed, const core::features::MusicFrame& m) {
  const float window = std::round(std::clamp(flash.every, 2.0f, 4.0f));
  const float n = std::floor(m.beat / window);
  const float start = n * window;
  const float i = std::floor(m.beat) - start;
  const float entry = 3.0f - i;
  const float q = entry >= 0.0f && entry <= 7.0f ? m.kick_strength[static_cast<std::size_t>(entry)] : 0.0f;
  const std::uint64_t base = 64 * static_cast<std::uint64_t>(std::max(n, 0.0f));
  const auto u = [&](std::uint64_t k) { return unit_draw(seed, base + k); };
  Flash out;
  if (!(u(1) < clamp01(q) * clamp01(flash.share))) return out;
  const float since = m.beat - start;
  const float level = smoothstep01(since / 0.2f) * std::exp(-since / std::max(flash.decay, 0.05f));
  if (level < 0.01f) return out;
  out.on = true;
  out.level = level * std::max(flash.gain, 0.0f);
  out.c = {1.4f * u(2) - 0.7f, 0.6f * u(3) - 0.3f, u(4) - 0.5f, 0.0f};
  const float pick = u(5);
  out.colour = flash.colors.empty()
                   ? static_cast<std::size_t>(std::floor(8.0f * pick)) % 8
                   : flash.colors[static_cast<std::size_t>(std::floor(pick * static_cast<float>(flash.colors.size()))) %
                                  flash.colors.size()];
  return out;
}

std::uint32_t instance_kind(VfxKind kind) {
  switch (kind) {
    case VfxKind::Plasma: return 1;
    case VfxKind::Fire: return 2;
    case VfxKind::Smoke: return 3;
    case VfxKind::Clouds: return 4;
    case VfxKind::Fractal: return 6;
    case VfxKind::Lattice: return 7;
    case VfxKind::Chains: return 8;
    case VfxKind::Flipbook: return 3;  // without its atlas
  }
  return 3;
}

// Everything one emission shares between its places this frame.
struct Emission {
  const core::vfx::Vfx& r;
  const Book* book = nullptr;
  float age = 0.0f;
  float duration = 0.0f;
  float fade_in = 1.0f;
  float fade_out = 1.0f;
  float react = 0.0f;
  float gain = 0.0f;
  float channel = 1.0f;
  std::uint64_t seed = 0;
  Vec3 colour1, colour2;
};

void add_instance(VfxState& state, const VfxInst& inst, const Book* atlas, std::uint32_t book) {
  const auto first = static_cast<std::uint32_t>(state.instances.size());
  state.instances.push_back(inst);
  state.draws.push_back({atlas != nullptr, atlas != nullptr ? book : 0u, first, 1});
}

void emit_places(VfxState& state, StepFrame& step, const Item& item, const Emission& e) {
  const core::vfx::Vfx& r = e.r;
  const elements::FaceAnchor& face = step.in.face;
  const Vec3 c = face.centre;
  const float s = face.size;
  const Vec3 nose{face.nose.x - c.x, 0.0f, face.nose.z - c.z};
  const Vec3 across = normalize_or({nose.z, 0.0f, -nose.x}, {});
  const bool shoulders = r.anchor == VfxAnchor::Shoulders;
  const bool bottom = r.anchor == VfxAnchor::Bottom;
  const bool flipbook = e.book != nullptr && r.kind == VfxKind::Flipbook;
  const bool glow_texture = r.kind == VfxKind::Plasma && bottom && e.book != nullptr && r.glow_mix > 0.0f;
  const float soft = std::max(r.soft, 0.001f);
  const float fade = std::min(std::max(r.opacity, 0.0f), 1.0f) * e.fade_in * e.fade_out;
  const Flash flash = r.kind == VfxKind::Clouds ? storm_flash(r.flash, e.seed, step.in.music) : Flash{};
  const Vec3 colour2 = flash.on ? drive::palette_colour(step.in.colours, step.in.world, flash.colour) : e.colour2;
  const float high = state.high;

  const std::array<float, 2> sides{shoulders ? -1.0f : 1.0f, 1.0f};
  for (std::size_t place = 0; place < (shoulders ? 2u : 1u); ++place) {
    const float side = sides[place];
    Vec3 anchor{};
    switch (r.anchor) {
      case VfxAnchor::World: break;
      case VfxAnchor::Head: anchor = c; break;
      case VfxAnchor::Crown: anchor = c + Vec3{0.0f, 1.05f * s, 0.0f}; break;
      case VfxAnchor::Shoulders: anchor = c + across * (side * 1.5f * s) - Vec3{0.0f, 1.8f * s, 0.0f}; break;
      case VfxAnchor::Bottom: anchor = c - Vec3{0.0f, 2.2f * s, 0.0f}; break;
    }
    const Vec3 p = anchor + Vec3{side * r.position[0], r.position[1], r.position[2]};
    const auto index = static_cast<std::uint32_t>(state.instances.size());
    VfxInst inst;
    Vec3 emission;
    float kind = 0.0f;
    if (flipbook) {
      const auto frames = static_cast<float>(e.book->frame_count);
      const bool endless = r.trigger.mode == VfxMode::Always || e.duration <= 0.0f;
      const float f = endless && r.loop ? std::fmod(r.fps * e.age, frames) : std::min(r.fps * e.age, frames - 1.0f);
      inst.c = {static_cast<float>(e.book->cols), static_cast<float>(e.book->rows), clamp01(r.grade), soft};
      inst.b = {e.age, std::floor(f), f - std::floor(f), e.react};
      inst.d = {r.speed, e.book->motion ? std::max(clamp01(r.motion_strength), 1e-6f) : 0.0f, 0.0f,
                std::clamp(r.pulse, 0.0f, 2.0f) * state.kick + 1.0f};
      const auto& mean = e.book->emission[std::min<std::size_t>(e.book->frame_count - 1,
                                                                  static_cast<std::size_t>(std::floor(f)))];
      emission = {mean[0], mean[1], mean[2]};
    } else {
      kind = static_cast<float>(instance_kind(r.kind));
      const bool bright = r.kind == VfxKind::Plasma || r.kind == VfxKind::Fire || r.kind == VfxKind::Flipbook;
      emission = bright ? e.colour1 * 0.35f + Vec3{0.08f, 0.08f, 0.08f} : e.colour1 * 0.05f;
      const float h = std::max(r.size / 2.0f, 0.0001f);
      const float setting = shoulders ? side : bottom ? 2.0f : 0.0f;
      inst.c = {(c.y - p.y) / h, s / h, setting, soft};
      inst.d = {1.0f, (c.x - p.x) / h, (c.z - p.z) / h, setting == 0.0f ? 1.75f : 1.4f};
      inst.b = {item.run.phase, 0.0f, high, e.react * (wide(r.anchor) ? 0.3f : 1.0f)};
      if (glow_texture) {
        const float g = std::fmod(r.fps * e.age, static_cast<float>(e.book->frame_count));
        inst.c[0] = static_cast<float>(e.book->cols);
        inst.c[1] = static_cast<float>(e.book->rows);
        inst.b[1] = std::floor(g);
        inst.b[2] = g - std::floor(g);
        inst.a[2] = clamp01(r.glow_mix);
      }
      switch (r.kind) {
        case VfxKind::Fractal:
          inst.c = {std::clamp(r.fractal.density, 0.2f, 4.0f), std::clamp(r.fractal.morph, 0.2f, 2.0f), 0.0f, soft};
          inst.d = {1.0f, 0.0f, 0.0f, 1.0f};
          break;
        case VfxKind::Lattice:
          inst.c = {std::clamp(static_cast<float>(r.lattice.rings), 2.0f, 8.0f), std::clamp(r.lattice.arc, 0.2f, 1.0f),
                    std::clamp(r.lattice.tilt, 0.0f, 1.4f), soft};
          inst.d = {1.0f, 0.0f, 0.0f, 1.0f};
          break;
        case VfxKind::Chains:
          inst.c = {r.chains.strands == 0 ? 1.0f : static_cast<float>(std::min(r.chains.strands, 8u)),
                    std::clamp(r.chains.link, 0.03f, 0.3f), std::clamp(r.chains.sway, 0.0f, 0.2f), soft};
          inst.d = {1.0f, 0.0f, 0.0f, 1.0f};
          break;
        case VfxKind::Clouds:
          inst.c = flash.on ? Vec4{flash.c[0], flash.c[1], flash.c[2], soft} : Vec4{0.0f, 0.0f, 0.0f, soft};
          inst.d = {flash.on ? flash.level : 0.0f, std::max(r.flash.radius, 0.01f), 0.0f, 1.0f};
          break;
        default: break;
      }
    }
    const bool bottom_plasma = r.kind == VfxKind::Plasma && bottom;
    inst.pos = bottom_plasma ? lanes(step.eye + step.forward * 3.0f, 4.0f) : lanes(p, r.size);
    inst.col = lanes(e.colour1, e.gain);
    inst.col2 = lanes(colour2, fade);
    inst.a[0] = kind;
    inst.a[1] = static_cast<float>(
        core::splitmix_mix((std::uint64_t{index} << 32) + core::kSplitMixStep + 7) % 997);
    add_instance(state, inst, flipbook || glow_texture ? e.book : nullptr, item.book);

    const float grade = clamp01(r.grade);
    const Vec3 light = emission * (1.0f - grade) + e.colour1 * (grade * largest(emission));

    if (r.kind == VfxKind::Plasma && r.beam > 0.0f) {
      const Vec3 root = shoulders ? p : c + Vec3{0.0f, 1.15f * s, 0.0f};
      VfxInst laser;
      laser.pos = lanes(root, shoulders ? 0.22f * s : 0.5f * s);
      laser.col = lanes(e.colour1, r.beam * e.gain / std::max(r.intensity, 0.001f));
      laser.col2 = inst.col2;
      laser.a = {5.0f, 0.0f, 0.0f, 0.0f};
      laser.b = {item.run.phase, 0.0f, high, e.react};
      laser.c = {0.0f, 0.0f, 0.0f, soft};
      laser.d = {1.0f, 0.0f, 0.0f, 1.0f};
      add_instance(state, laser, nullptr, 0);
    }
    if (r.kind == VfxKind::Clouds && r.flash.rim > 0.0f && flash.on) {
      const Vec3 toward = normalize_or(c - step.eye, {});
      add_light(state, step, c + Vec3{0.0f, 0.6f * s, 0.0f} + toward * (3.0f * s),
                colour2 * (std::min(r.flash.rim, 2.0f) * flash.level * e.channel), true);
    }
    if (!r.name.empty() || r.light > 0.0f) {
      const Vec3 given = light * e.gain;
      state.reactions.push_back({r.name, {p.x, p.y, p.z}, {given.x, given.y, given.z}});
    }
    if (r.light > 0.0f && (r.kind != VfxKind::Clouds || flash.on)) {
      const Vec3 at = p + Vec3{side * r.light_offset[0], r.light_offset[1], r.light_offset[2]};
      const Vec3 colour = r.kind == VfxKind::Clouds ? colour2 * (flash.level * r.light * e.channel)
                                                    : light * (e.gain * std::max(r.light, 0.0f));
      add_light(state, step, at, colour, false);
    }
  }
}

}  // namespace

void emission_instances(VfxState& state, StepFrame& step) {
  const core::features::MusicFrame& m = step.in.music;
  for (std::size_t index = 0; index < state.items.size(); ++index) {
    Item& item = state.items[index];
    const core::vfx::Vfx& r = item.record;
    const bool triggered = is_triggered(r.name, state.pending);
    const float channel = channel_value(step.in.channels, item.element);
    const std::optional<Live> live = run_state(item, m, triggered);
    if (!live || channel <= 0.0f) continue;

    Emission e{.r = r, .age = live->age, .channel = channel};
    e.book = item.has_book && item.book < state.books.size() ? &state.books[item.book] : nullptr;
    const bool always = r.trigger.mode == VfxMode::Always;
    e.duration = e.book != nullptr && r.kind == VfxKind::Flipbook
                     ? static_cast<float>(e.book->frame_count) / r.fps
                     : r.duration;
    if (e.duration > 0.0f && !always) {
      if (r.loop) {
        e.age = std::fmod(e.age, e.duration);
      } else if (e.age > e.duration) {
        continue;
      }
    }
    const float fade_time_in = wide(r.anchor) ? 1.5f : 0.12f;
    const float fade_time_out = wide(r.anchor) ? 1.5f : 0.3f;
    if (!always) {
      e.fade_in = smoothstep01(e.age / fade_time_in);
      if (e.duration > 0.0f && !r.loop) e.fade_out = smoothstep01((e.duration - e.age) / fade_time_out);
    }

    RunState& run = item.run;
    run.react = smooth_level(run.react, core::visuals::level(r.band, m), step.dt, 4.0f * step.dt);
    e.react = run.react;
    const float share = wide(r.anchor) ? std::min(r.react, 0.15f) : r.react;
    const float music = e.react * share + (1.0f - share);
    run.phase = wrap_phase(run.phase + (0.25f + 0.75f * clamp01(e.react)) * r.speed * step.db);

    const float g7 = step.in.light.aura;
    if (g7 <= 0.0f) continue;
    e.gain = std::max(g7, 0.0f) * std::max(music, 0.0f) * r.intensity * e.fade_in * e.fade_out * channel;
    e.seed = core::splitmix64(core::rotl32(index) ^ 0xC10Dull);

    e.colour1 = drive::palette_colour(step.in.colours, step.in.world, r.color);
    e.colour2 = drive::palette_colour(step.in.colours, step.in.world, r.color2);
    const std::optional<Vec3>& slot = step.in.light.first_world_slot;
    const float most = largest(e.colour1);
    const bool dull = most <= 0.0f || (most - std::min({e.colour1.x, e.colour1.y, e.colour1.z})) / most < 0.4f;
    if (r.anchor == VfxAnchor::Bottom && slot && dull && luma(*slot) > 0.0001f) {
      e.colour1 = *slot * std::min(luma(e.colour1) / luma(*slot), 4.0f);
    }
    emit_places(state, step, item, e);
  }
}

}  // namespace render::cine::vfx
