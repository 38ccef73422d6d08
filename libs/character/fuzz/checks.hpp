#pragma once
// Properties every input must keep, shared by the libFuzzer targets and the
// test that replays the committed corpus. Each gives an empty text when the
// property holds, otherwise what broke.
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "character/clip.hpp"
#include "character/dance/pack.hpp"
#include "character/format.hpp"

namespace character_fuzz {

inline std::span<const std::byte> as_bytes(std::string_view input) {
  return std::as_bytes(std::span(input.data(), input.size()));
}

inline bool unit(const character::math::Quat& q, float tolerance) {
  const float length = std::sqrt(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
  return std::abs(length - 1) <= tolerance;
}

// A model that reads holds one entry per point in every list, joints below
// the bone count, weights of 255, ascending shape points and unit bone
// rotations; the same file cut by its last byte is refused (sections run to
// the very end). A refusal has both renderings.
inline std::string check_character(std::string_view input) {
  namespace format = character::format;
  const auto model = format::read(as_bytes(input));
  if (!model) {
    if (model.error().display().empty() || model.error().debug().empty()) return "an error without a text";
    return {};
  }
  const std::size_t n = model->positions.size();
  if (model->normals.size() != n || model->joints.size() != n || model->weights.size() != n)
    return "per-point lists of different lengths";
  if (!model->attr_word.empty() && (model->attr_word.size() != n || model->attr_byte_b.size() != n))
    return "attributes not one per point";
  if (model->bones.empty() || model->bones.size() > 255) return "bone count out of range";
  for (std::size_t b = 0; b < model->bones.size(); ++b) {
    const auto& bone = model->bones[b];
    if (b == 0 ? bone.parent != 0xFFFF : bone.parent >= b) return "a parent not below its bone";
    if (!unit(bone.rotation, 1e-5f)) return "a bone rotation not unit";
  }
  for (std::size_t i = 0; i < n; ++i) {
    int sum = 0;
    for (std::size_t s = 0; s < 4; ++s) {
      if (model->joints[i][s] >= model->bones.size()) return "a joint past the bones";
      sum += model->weights[i][s];
    }
    if (sum != 255) return "weights not summing to 255";
    const auto& p = model->positions[i];
    if (p.x < model->min.x || p.x > model->max.x || p.y < model->min.y || p.y > model->max.y ||
        p.z < model->min.z || p.z > model->max.z)
      return "a position outside the bounds";
  }
  for (const auto& shape : model->shapes) {
    if (shape.deltas.size() != shape.indices.size()) return "shape deltas not one per index";
    for (std::size_t k = 0; k < shape.indices.size(); ++k)
      if (shape.indices[k] >= n || (k > 0 && shape.indices[k] <= shape.indices[k - 1])) return "shape indices";
  }
  if (format::read(as_bytes(input.substr(0, input.size() - 1)))) return "the file cut by a byte still reads";
  return {};
}

// A clip that reads has one root per frame and one unit rotation per bone
// and frame; its length is exact, so one byte less is refused.
inline std::string check_clip(std::string_view input) {
  namespace clip = character::clip;
  const auto decoded = clip::read(as_bytes(input));
  if (!decoded) return decoded.error().display().empty() ? "an error without a text" : "";
  if (decoded->bone_count < 1 || decoded->bone_count > 255) return "bone count out of range";
  if (decoded->rotations.size() != decoded->roots.size() * decoded->bone_count) return "rotations not per bone and frame";
  if (!std::isfinite(decoded->fps) || !(decoded->fps > 0)) return "fps not finite and positive";
  for (const auto& root : decoded->roots)
    if (!character::math::is_finite(root)) return "a root not finite";
  for (const auto& q : decoded->rotations)
    if (!unit(q, 1e-5f)) return "a rotation not unit";
  if (clip::read(as_bytes(input.substr(0, input.size() - 1)))) return "the clip cut by a byte still reads";
  return {};
}

// A library that reads keeps its takes, beats, edges and frames consistent
// with one another, and every frame of every bone has a rotation.
inline std::string check_pack(std::string_view input) {
  const auto library = character::dance::pack::read(as_bytes(input));
  if (!library) return library.error().empty() ? "an error without a text" : "";
  const std::size_t frames = library->frames(), beats = library->beats.size();
  std::size_t frame_sum = 0, beat_sum = 0;
  for (const auto& take : library->takes) {
    if (take.frame_start != frame_sum || take.beat_start != beat_sum) return "take starts not running sums";
    if (take.frames < 1 || take.beats < 10) return "a take too short";
    frame_sum += take.frames;
    beat_sum += take.beats;
  }
  if (frame_sum != frames || beat_sum != beats || library->contacts.size() != frames) return "sums do not add up";
  for (const auto& beat : library->beats) {
    if (beat.take >= library->takes.size()) return "a beat without a take";
    if (!(beat.frame >= 0) || beat.frame > static_cast<float>(library->takes[beat.take].frames - 1))
      return "a beat frame outside its take";
  }
  if (library->edges.size() != 2 * beats * library->edges_per_node) return "edge table not 2BK";
  for (const auto& edge : library->edges)
    if (edge.target >= 2 * beats) return "an edge target past the nodes";
  if (library->sine.size() != 1024 || library->default_pose.size() != library->bones ||
      library->tracks.size() != library->bones)
    return "tables of the wrong size";
  for (std::size_t j = 0; j < library->bones; ++j) {
    if (!library->tracks[j].empty() && library->tracks[j].size() != frames) return "a track not one per frame";
    for (std::size_t f = 0; f < frames; f += 1 + frames / 7)
      if (!library->tracks[j].empty() && !unit(library->rotation(f, j), 1e-4f)) return "a track rotation not unit";
  }
  return {};
}

}  // namespace character_fuzz
