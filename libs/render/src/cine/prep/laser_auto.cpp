// Laser roots, the fire schedule and the beam directions.
#include "render/detail/cine/prep/laser_auto.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

#include "base/numeric.hpp"
#include "core/splitmix.hpp"

namespace render::cine::prep::laser_auto {
namespace {

using frame::math::dot;
using frame::math::normalize_or;

// Picks laser roots from wire dots around an anchor, then derives from seeded hashes when beams
// fire, from which root and in which direction. laser_candidates filters and thins the dots and
// links mirrored ones; fires merges the schedule with the cues and returns up to four fires,
// newest first; laser_beams turns one fire into one or two directions. No state is kept between
// calls. Roots and twins are indices, so fires and laser_beams must be given the same candidate
// list.
constexpr std::size_t kMostRoots = 256;
constexpr float kTwinReach = 0.08f;  // head heights

float unit(std::uint64_t h) { return core::unit_float(h); }

// Schedule draw r(x, K) of the settings' seed.
float draw(const AutoLaserSettings& settings, std::uint64_t x, std::uint64_t k) {
  // Each decision passes its own constant k, so draws for the same x are unrelated. For x below
  // 2^28 no two of the constants used here can yield the same x ^ k.
  return unit(core::splitmix64(core::splitmix64(x ^ k) ^ settings.seed));
}

// Counts an inclusive range: {2, 4} gives 3 and a reversed {4, 2} gives 1.
std::uint32_t span_of(const std::array<std::uint32_t, 2>& bars) {
  return bars[1] < bars[0] ? 1u : bars[1] - bars[0] + 1u;
}

// Bars of cycle `t`'s on and off parts.
std::pair<std::int64_t, std::int64_t> cycle_lengths(const AutoLaserSettings& settings, std::uint64_t t) {
  const auto part = [&](const std::array<std::uint32_t, 2>& bars, std::uint64_t k) {
    const std::uint32_t span = span_of(bars);
    const auto drawn = static_cast<std::uint32_t>(std::floor(draw(settings, t, k) * static_cast<float>(span)));
    // For bars {2, 4} a draw of 0.5 gives floor(1.5) = 1 and so 3 bars; the min stops a product
    // that rounds up to the span from adding a bar too many.
    return static_cast<std::int64_t>(bars[0]) + std::min(span - 1, drawn);
  };
  return {part(settings.on_bars, 0x20000002), part(settings.off_bars, 0x30000003)};
}

// Orders every double, NaN included, where a plain < on NaN would break the ordering that sorting
// needs.
bool total_less(double a, double b) { return std::strong_order(a, b) < 0; }

// Works in units of the anchor's height, so the fixed distances below hold at any size; the floor
// keeps a zero height from dividing.
Vec3 rel_of(Vec3 position, const Anchor& anchor) {
  return (position - anchor.point) * (1.0f / std::max(anchor.height, 1e-4f));
}

// The tests are symmetric in x, so a point and its mirror are kept or rejected together. For
// example (0.2, 0, 0) falls in the central box and is rejected, while (0.2, 0, -0.5) lies behind
// it and outside both spheres and is kept.
bool excluded(Vec3 rel) {
  const float ax = std::abs(rel.x);
  const auto near_eye = [&](float x) {
    const Vec3 d = rel - Vec3{x, 0.195f, -0.24f};
    return dot(d, d) < 0.22f * 0.22f;
  };
  return rel.y < -0.95f || (ax < 0.26f && rel.y >= -0.6f && rel.y < 0.14f && rel.z > -0.42f) ||
         (rel.z > -0.45f && rel.y < 0.36f && ax < 0.13f) || (rel.z > -0.45f && rel.y < -0.45f && ax < 0.2f) ||
         near_eye(-0.21f) || near_eye(0.21f);
}

// The depth test comes first, so a point behind -0.85 gets 0.3 even when it is high or wide.
float root_weight(Vec3 rel) {
  if (rel.z < -0.85f) return 0.3f;
  if (rel.y > 0.55f || std::abs(rel.x) >= 0.22f) return 1.0f;
  return 0.4f;
}

struct Root {
  Vec3 position;
  Vec3 normal;
  float weight = 0.0f;
  // Index in the wire items, not in the roots, so the thinning hash does not shift when other dots
  // are filtered out.
  std::uint32_t id = 0;
};

// Links each candidate to the one nearest its reflection across x = 0. Links can be one-way, as
// the twin may itself be nearer to another. They are indices into this list, so it must not be
// reordered or thinned afterwards.
void find_twins(std::vector<Cand>& cands, const Anchor& anchor) {
  for (std::size_t i = 0; i < cands.size(); ++i) {
    const Vec3 rel = rel_of(cands[i].position, anchor);
    // This near the centre line the reflection almost falls on the candidate itself.
    if (std::abs(rel.x) < kTwinReach) continue;
    const Vec3 mirror{-rel.x, rel.y, rel.z};
    float best = std::numeric_limits<float>::infinity();
    std::size_t at = i;
    for (std::size_t k = 0; k < cands.size(); ++k) {
      if (k == i) continue;
      const Vec3 d = rel_of(cands[k].position, anchor) - mirror;
      const float squared = dot(d, d);
      if (squared < best) best = squared, at = k;
    }
    if (at != i && best < kTwinReach * kTwinReach) {
      cands[i].has_twin = true;
      cands[i].twin = static_cast<std::uint32_t>(at);
    }
  }
}

struct Scheduled {
  double beat = 0.0;
  bool on_demand = false;
};

// Candidate beats 0..=horizon that fire.
void scheduled_beats(const AutoLaserSettings& settings, std::int64_t horizon, std::vector<Scheduled>& out) {
  const auto fires_on = [&](std::int64_t j) {
    // The first beat of each bar fires whatever the rate. Other beats are keyed by their index, so
    // the outcome does not change as the horizon moves.
    return j % 4 == 0 || settings.rate > draw(settings, static_cast<std::uint64_t>(j), 0x40000004);
  };
  if (settings.directed) {
    for (std::int64_t j = 0; j <= horizon; ++j)
      if (fires_on(j)) out.push_back({static_cast<double>(j), false});
    return;
  }
  std::int64_t bar = 0;
  // Cycle lengths are drawn one by one, so the walk has to start at bar 0. It ends because
  // auto_laser_settings holds both minimums at 1 or more; a cycle of zero bars would not advance.
  for (std::uint64_t t = 0; 4 * bar <= horizon; ++t) {
    const auto [on, off] = cycle_lengths(settings, t);
    for (std::int64_t j = 4 * bar; j < 4 * (bar + on) && j <= horizon; ++j)
      if (fires_on(j)) out.push_back({static_cast<double>(j), false});
    bar += on + off;
  }
}

// Gives fire i its root group, lead, band and seed.
class Attributes {
 public:
  // Keeps a reference and a view, so both arguments must outlive this object; assign needs at
  // least one candidate.
  Attributes(const AutoLaserSettings& settings, std::span<const Cand> cands) : settings_(settings), cands_(cands) {}

  // Must be called in order from fire 0, because the current group carries over from one call to
  // the next.
  void assign(std::uint64_t i, Fire& fire) {
    if (left_ == 0) start_group(i);
    --left_;
    fire.root = root_;
    fire.both = both_;
    const float r = draw(settings_, i, 0x80000008);
    fire.lead = settings_.lead[0] + r * (settings_.lead[1] - settings_.lead[0]);
    fire.band = std::min(static_cast<std::uint32_t>(std::floor(3.0f * draw(settings_, i, 0x90000009))), 2u);
    fire.seed = draw(settings_, i, 0xA000000A);
  }

 private:
  void start_group(std::uint64_t i) {
    const auto count = static_cast<std::uint32_t>(cands_.size());
    std::uint32_t root = 0;
    if (count > 1) {
      root = std::min(static_cast<std::uint32_t>(std::floor(draw(settings_, i, 0x50000005) * count)), count - 1);
      if (started_) {
        const Cand& previous = cands_[root_];
        const auto taken = [&](std::uint32_t r) { return r == root_ || (previous.has_twin && r == previous.twin); };
        // Steps past the previous root and its twin so that the beam moves. With 5 candidates,
        // previous root 4 and twin 0, a draw of 4 walks 4, 0, 1. If the only two candidates are
        // twins, the step limit ends the walk where it began.
        for (std::uint32_t step = 0; step < count && taken(root); ++step) root = (root + 1) % count;
      }
    }
    root_ = root;
    started_ = true;
    // A group lasts 1 to 3 fires.
    left_ = std::min(static_cast<std::uint32_t>(std::floor(3.0f * draw(settings_, i, 0x60000006))), 2u) + 1;
    // A draw below single fires one beam alone: at 0.3, a draw of 0.5 fires both.
    both_ = cands_[root].has_twin && draw(settings_, i, 0x70000007) >= settings_.single;
  }

  const AutoLaserSettings& settings_;
  std::span<const Cand> cands_;
  std::uint32_t root_ = 0;
  std::uint32_t left_ = 0;
  bool both_ = false;
  bool started_ = false;
};

}  // namespace

// Each lower bound is clamped before the upper one that uses it, or a range could come out
// reversed. On bars {0, 20} become {1, 8}, and {5, 2} become {5, 5}.
AutoLaserSettings auto_laser_settings(const core::scene::FaceLook& face) {
  AutoLaserSettings s;
  s.on_bars[0] = std::clamp(face.laser_on_bars[0], 1u, 8u);
  s.on_bars[1] = std::clamp(face.laser_on_bars[1], s.on_bars[0], 8u);
  s.off_bars[0] = std::max(face.laser_off_bars[0], 1u);
  s.off_bars[1] = std::max(face.laser_off_bars[1], s.off_bars[0]);
  s.seed = face.laser_seed;
  s.lead[0] = std::clamp(face.laser_lead[0], 0.05f, 0.5f);
  s.lead[1] = std::clamp(face.laser_lead[1], s.lead[0], 0.5f);
  s.rate = std::clamp(face.laser_rate, 0.0f, 1.0f);
  s.single = std::clamp(face.laser_single, 0.0f, 1.0f);
  s.automatic = face.laser_auto;
  return s;
}

std::vector<Cand> laser_candidates(std::span<const wire::WireInst> items, const Anchor& anchor) {
  std::vector<Root> roots;
  float total = 0.0f;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const wire::WireInst& item = items[i];
    if (std::lround(item.b[3]) != static_cast<long>(wire::WireKind::Dot)) continue;
    // A value of 37 gives region 2; the small addend keeps a value just under a multiple of 16
    // from dropping a region.
    const float region = std::floor(item.na[3] / 16.0f + 0.001f);
    if (region == 1.0f || region == 2.0f || region == 5.0f) continue;
    const Vec3 position{item.a[0], item.a[1], item.a[2]};
    const Vec3 rel = rel_of(position, anchor);
    if (excluded(rel)) continue;
    const Vec3 normal = normalize_or({item.na[0], item.na[1], item.na[2]}, {0.0f, 0.0f, 1.0f});
    roots.push_back({position, normal, root_weight(rel), static_cast<std::uint32_t>(i)});
    total += roots.back().weight;
  }
  // Scales the weights so that about 256 roots are expected to survive. A total of 1024 gives
  // 0.25, so a root of weight 0.4 stays if its threshold is below 0.1.
  const float keep = std::min(static_cast<float>(kMostRoots) / std::max(total, 0.001f), 1.0f);
  std::vector<Cand> cands;
  for (const Root& root : roots) {
    const float threshold = unit(core::splitmix64(core::splitmix64(root.id ^ 0x10000001ull) ^ 0x5EEDull));
    if (root.weight * keep > threshold) cands.push_back({false, 0, root.position, root.normal});
    // The scaling bounds only the expected count, so the hard cap is still needed; it drops the
    // roots latest in item order.
    if (cands.size() == kMostRoots) break;
  }
  find_twins(cands, anchor);
  return cands;
}

std::vector<Fire> fires(const AutoLaserSettings& settings, std::span<const double> cues, std::span<const Cand> cands,
                        double beat, float tempo) {
  if (!settings.automatic || cands.empty() || !std::isfinite(beat)) return {};
  const double spb = 60.0 / std::max(static_cast<double>(tempo), 1.0);
  // Reaches one beat past the longest lead: at 120 bpm, beat 10.2 and lead 0.5 s this is floor(1 +
  // 10.2) + 1 = 12.
  const double horizon_beats = std::floor(settings.lead[1] / spb + beat) + 1.0;
  // A tempo that is not a number leaves no horizon to walk to.
  if (!std::isfinite(horizon_beats) || horizon_beats < 0.0) return {};
  const auto horizon = base::saturate_cast<std::int64_t>(horizon_beats);

  std::vector<Scheduled> list;
  scheduled_beats(settings, horizon, list);
  for (double cue : cues)
    if (cue <= static_cast<double>(horizon)) list.push_back({cue, true});
  // Equal beats must be adjacent for the merge below, which folds a cue on a scheduled beat into
  // one fire.
  std::stable_sort(list.begin(), list.end(),
                   [](const Scheduled& a, const Scheduled& b) { return total_less(a.beat, b.beat); });
  std::vector<Fire> merged;
  for (const Scheduled& s : list) {
    if (!merged.empty() && std::strong_order(merged.back().beat, s.beat) == 0) {
      merged.back().on_demand = merged.back().on_demand || s.on_demand;
      continue;
    }
    merged.push_back({.beat = s.beat, .on_demand = s.on_demand});
  }
  Attributes attributes(settings, cands);
  // Runs over the whole history before the newest are picked, since roots follow from earlier
  // groups. An extra cue shifts the index, and so the draws, of the fires after it.
  for (std::size_t i = 0; i < merged.size(); ++i) attributes.assign(i, merged[i]);

  std::vector<Fire> newest;
  for (auto it = merged.rbegin(); it != merged.rend() && newest.size() < 4; ++it) {
    it->age = static_cast<float>((beat - it->beat) * spb);
    // Skips a fire whose lead has not begun: 0.3 s ahead with a lead of 0.2 s. The walk goes on,
    // as earlier beats may already show.
    if (it->age < -it->lead) continue;
    newest.push_back(*it);
  }
  return newest;
}

// Walks the same cycles as scheduled_beats; the end bar is exclusive. If the first cycle is 2 on
// and 3 off, bar 1 gives {0, 2} and bar 4 gives nothing.
std::optional<std::pair<std::int64_t, std::int64_t>> laser_run_at(std::int64_t bar,
                                                                  const AutoLaserSettings& settings) {
  if (bar < 0 || !settings.automatic) return std::nullopt;
  if (settings.directed) return std::pair{bar, bar + 1};
  std::int64_t start = 0;
  for (std::uint64_t t = 0;; ++t) {
    const auto [on, off] = cycle_lengths(settings, t);
    if (bar < start + on) return std::pair{start, start + on};
    if (bar < start + on + off) return std::nullopt;
    start += on + off;
  }
}

void push_laser_cue(std::vector<double>& cues, double beat) {
  if (std::ranges::any_of(cues, [&](double c) { return std::strong_order(c, beat) == 0; })) return;
  cues.push_back(beat);
  std::ranges::sort(cues, total_less);
  // The list is sorted, so the smallest beats go, which may include the one just added.
  if (cues.size() > kMostCues) cues.erase(cues.begin(), cues.end() - kMostCues);
}

FireBeams laser_beams(const Fire& fire, std::span<const Cand> cands, const Anchor& anchor) {
  const auto g = static_cast<std::uint64_t>(base::saturate_cast<std::int64_t>(static_cast<double>(fire.seed) * 65535.0));
  const auto q = [&](std::uint64_t k) { return unit(core::splitmix64(core::splitmix64(g ^ k) ^ 0xBull)); };
  const Vec3 jitter{(q(0) - 0.5f) * 0.5f, (q(0x10000001) - 0.5f) * 0.5f, 0.0f};
  FireBeams out;
  if (fire.root >= cands.size()) return out;
  const Cand& root = cands[fire.root];
  out.beam = beam_direction(rel_of(root.position, anchor), root.normal, jitter);
  if (root.has_twin && fire.both && root.twin < cands.size()) {
    const Cand& twin = cands[root.twin];
    const float b = (q(0x20000002) - 0.5f) * 0.08f;
    out.has_twin = true;
    out.twin_position = twin.position;
    out.twin_normal = twin.normal;
    // The sideways jitter is negated so that the pair mirrors, and b, at most 0.04 either way,
    // keeps it from being exact.
    out.twin_beam = beam_direction(rel_of(twin.position, anchor), twin.normal, {b - jitter.x, jitter.y + b, 0.0f});
  }
  return out;
}

Vec3 steer_beam(Vec3 rel, Vec3 normal, Vec3 jitter) {
  const Vec3 radial{rel.x, rel.y - 0.25f, rel.z + 0.45f};
  Vec3 d = normalize_or(normal, {}) + 0.8f * normalize_or(radial, {}) + jitter;
  d = normalize_or(d, {0.0f, 1.0f, 0.0f});
  // From here on the vector is no longer of unit length; beam_direction normalizes it again.
  d.z = std::min(d.z, 0.0f);
  if (std::abs(rel.x) > 0.08f) {
    const float s = rel.x < 0.0f ? -1.0f : 1.0f;
    // Forces the beam outward on its own side: with rel.x = -0.5, a d.x of 0.2 becomes -0.6.
    d.x = s * std::max(s * d.x, 0.6f);
  } else {
    d.y = std::max(d.y, 0.85f);
  }
  if (std::abs(rel.x) < 0.3f && rel.z > -0.45f) {
    if (rel.y >= 0.14f) d.y = std::max(d.y, 0.0f);
    if (rel.y <= -0.6f) d.y = std::min(d.y, 0.0f);
  }
  return d;
}

Vec3 beam_direction(Vec3 rel, Vec3 normal, Vec3 jitter) {
  return normalize_or(steer_beam(rel, normal, jitter), {0.0f, 1.0f, 0.0f});
}

}  // namespace render::cine::prep::laser_auto
