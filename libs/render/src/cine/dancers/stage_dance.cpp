// The dance of the stage dancers: the pack read once and checked against the
// cast, then every frame the music of the bar recorded for the planner, each
// dancer evaluated at the frame's beat and posed at its place on the stage.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "render/detail/cine/dancers/character_files.hpp"
#include "render/detail/cine/dancers/dancers.hpp"

namespace render::cine::dancers {
namespace {

namespace fs = std::filesystem;
using character::dance::plan::BarIn;

constexpr std::size_t kHistoryRoom = 8192;
constexpr double kLastBar = 1048576.0;    // 2^20
constexpr double kLastBeat = 4194304.0;   // 2^22

float tempo_of(float tempo_bpm) {
  return std::isfinite(tempo_bpm) && tempo_bpm > 0.0f ? std::clamp(tempo_bpm, 40.0f, 240.0f) : 120.0f;
}

// The beat position: from the bar clock when it runs, else the beat clock.
double beats_of(const core::features::MusicFrame& music) {
  if (std::isfinite(music.bar) && music.bar > 0.0f) return static_cast<double>(music.bar) * 4.0;
  return music.beat > 0.0f ? static_cast<double>(music.beat) : 0.0;
}

}  // namespace

BarIn bar_word(float tempo_bpm, float energy) {
  const float bpm = tempo_of(tempo_bpm);
  const std::uint32_t tempo_class = bpm < 92.0f ? 3u : bpm >= 124.0f ? 2u : 0u;
  const float level = std::isfinite(energy) ? std::clamp(energy, 0.0f, 1.0f) : 0.0f;
  const auto energy_byte = static_cast<std::uint32_t>(std::floor(level * 255.0f));
  const auto beat_ms = static_cast<std::uint32_t>(std::floor(std::clamp(1000.0f * 60.0f / bpm, 0.0f, 65535.0f)));
  return tempo_class << 24 | energy_byte << 16 | beat_ms;
}

Mat4 placement_matrix(const Place& place) {
  const float c = std::cos(place[3]), s = std::sin(place[3]);
  Mat4 m;
  m.m = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, place[0], place[1], place[2], 1};
  return m;
}

std::uint32_t StageDance::seed(std::size_t dancer) {
  return (static_cast<std::uint32_t>(dancer) * 0x9E3779B1u) ^ 0x5EED0000u;
}

std::expected<StageDance, std::string> StageDance::load(const fs::path& pack, const Dancers& cast,
                                                        std::span<const Place> places) {
  auto library = cine::dancers::read_dance_pack(pack);
  if (!library) return std::unexpected(std::move(library.error()));
  StageDance out;
  out.library = *std::move(library);
  for (const CastSlot& slot : cast.slots) {
    if (out.library.bones != slot.skeleton.size()) {
      return std::unexpected(fmt::format("{}: library has {} bones, cast skeleton {}", pack.string(),
                                         out.library.bones, slot.skeleton.size()));
    }
  }
  for (const CastSlot& slot : cast.slots) {
    auto body = character::dance::play::Body::create(slot.skeleton, out.library);
    if (!body) return std::unexpected(body.error());
    out.bodies.push_back(*std::move(body));
  }
  for (std::size_t i = 0; i < out.bodies.size(); ++i) out.dancers.emplace_back(out.library, out.bodies[i], seed(i));
  out.places.assign(places.begin(), places.end());
  out.history.reserve(kHistoryRoom);
  return out;
}

void StageDance::drive(Dancers& cast, const core::features::MusicFrame& music) {
  const float spb = 60.0f / tempo_of(music.tempo_bpm);
  const double beats = beats_of(music);
  const auto bar = static_cast<std::size_t>(std::min(std::floor(std::max(0.25 * beats, 0.0)), kLastBar));
  const BarIn word = bar_word(music.tempo_bpm, music.energy);
  // The music moved back more than one bar before the latest recorded one:
  // the planner starts over. One bar back (a bar clock wavering at a bar
  // line) keeps what was planned.
  if (!history.empty() && bar + 1 < history.size() - 1) history.clear();
  if (bar >= history.size()) history.resize(bar + 1, word);

  const std::size_t n = std::min({cast.slots.size(), places.size(), dancers.size()});
  const double time = std::min(beats, kLastBeat);
  const auto lookup = [this](std::uint32_t k) { return history[std::min<std::size_t>(k, history.size() - 1)]; };
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t bones = std::min(cast.slots[j].skeleton.size(), kDancerBones);
    const std::span<Mat4> out(pose.data(), bones);
    dancers[j].eval(library, bodies[j], lookup, out, time, spb);
    cast.set_pose(j, out, placement_matrix(places[j]));
  }
}

}  // namespace render::cine::dancers
