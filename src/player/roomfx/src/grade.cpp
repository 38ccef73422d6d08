/*
 * Builds a grade layer from its JSON entry: target, optional colour table, time window and colour
 * values, stopping at the first problem. The table is fetched through the file reader and parsed
 * at once, so the finished layer holds its pixels, not a path. Strength is set to 1 here and
 * replaced for each moment by `grade_at`.
 */
#include <algorithm>

#include "base/text.hpp"
#include "player/roomfx/layers.hpp"
#include "read_entry.hpp"

namespace player::roomfx {
namespace {

// Absent: the default; given: every component finite and within the range.
bool triple(const std::optional<raw::Triple>& given, Rgb& out, float low, float high) {
  if (!given) return true;
  // `out` is written before the check, so on false it holds the refused values; the caller then
  // drops the whole layer.
  out = *given;
  return std::all_of(out.begin(), out.end(), [&](float v) { return within(v, low, high); });
}

}  // namespace

std::expected<GradeLayer, std::string> grade_layer(const json::Value& entry, std::uint64_t pack_ms,
                                                   const FileReader& files) {
  auto record = read_entry<raw::Grade>(entry);
  if (!record) return std::unexpected(std::move(record.error()));
  const raw::Grade& r = *record;
  GradeLayer layer;
  if (!r.target || *r.target == "camera") layer.grade.target = Target::Camera;
  else if (*r.target == "frame") layer.grade.target = Target::Frame;
  else return std::unexpected("grade target " + *r.target);

  if (r.lut) {
    auto text = files(*r.lut);
    if (!text) return std::unexpected(std::move(text.error()));
    // `parse_cube` trims and splits at Unicode spaces, so the bytes must be valid UTF-8 before
    // they reach it.
    if (!base::is_valid_utf8(*text)) return std::unexpected(*r.lut + ": not text");
    auto lut = parse_cube(*text);
    if (!lut) return std::unexpected(std::move(lut.error()));
    layer.lut = std::move(*lut);
  }

  layer.from = r.from.value_or(0);
  layer.to = r.to.value_or(pack_ms);
  // This also catches a `from` past the end of the pack when `to` is absent: with a pack of 5000
  // ms, from 6000 is refused. Equal times pass.
  if (layer.to < layer.from) return std::unexpected("grade from after to");

  Grade& g = layer.grade;
  if (!triple(r.lift, g.lift, -1, 1) || !triple(r.gamma, g.gamma, 0.1f, 10) || !triple(r.gain, g.gain, 0, 4) ||
      !triple(r.tint, g.tint, 0, 4))
    return std::unexpected("grade value out of range");
  // Out of range is clamped here and not refused as above: 1.5 becomes 1.
  g.tint_mix = std::clamp(r.tint_mix.value_or(0), 0.0f, 1.0f);
  g.strength = 1;
  // A written 0 differs from an absent key: it turns the fade off, while absence means 300 ms.
  layer.fade = r.fade.value_or(300);
  return layer;
}

}  // namespace player::roomfx
