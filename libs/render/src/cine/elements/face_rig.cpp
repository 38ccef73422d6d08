// The small face rig beside a model and the four face weights it gives a
// point of the model's surface.
#include <algorithm>
#include <cmath>

#include "json/parse.hpp"
#include "render/detail/cine/elements/mesh_samples.hpp"
#include "render/detail/json_number.hpp"

namespace render::cine::elements {
namespace {

using Vec = std::array<float, 3>;

// Reads a face rig from JSON and works out how strongly each part of the face acts on a surface
// point. The small readers give nothing for a missing or malformed value, and read_face_rig
// rejects the rig if any required field fails. face_weights then measures a point against the rig
// with distances and smooth ramps.
std::optional<Vec> point_of(const json::Value* v) {
  const json::Array* list = v != nullptr ? v->if_array() : nullptr;
  if (list == nullptr || list->size() < 3) return std::nullopt;
  Vec out{};
  for (std::size_t k = 0; k < 3; ++k) {
    const auto number = json_number((*list)[k]);
    if (!number) return std::nullopt;
    out[k] = static_cast<float>(*number);
  }
  return out;
}

// Two points, or one point and its mirror across x = 0.
std::optional<std::array<Vec, 2>> pair_of(const json::Value* v) {
  // The single point is tried first; a list of two points fails there, being too short, and is
  // read below. One eye at x = 0.3 gives a second at x = -0.3.
  if (const auto one = point_of(v)) return std::array<Vec, 2>{*one, Vec{-(*one)[0], (*one)[1], (*one)[2]}};
  const json::Array* list = v != nullptr ? v->if_array() : nullptr;
  if (list == nullptr || list->size() < 2) return std::nullopt;
  const auto first = point_of(&(*list)[0]), second = point_of(&(*list)[1]);
  if (!first || !second) return std::nullopt;
  return std::array<Vec, 2>{*first, *second};
}

std::optional<float> number_of(const json::Value* v) {
  if (v == nullptr) return std::nullopt;
  const auto number = json_number(*v);
  if (!number) return std::nullopt;
  return static_cast<float>(*number);
}

// Eases in and out between 0 and 1 and stays flat beyond: 0.25 gives about 0.16.
float smooth_edge(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float distance(Vec a, Vec b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

}  // namespace

std::optional<FaceRigValues> read_face_rig(std::string_view text) {
  const auto value = json::parse(text);
  const json::Object* rig = value ? value->if_object() : nullptr;
  if (rig == nullptr) return std::nullopt;
  const auto jaw = point_of(rig->find("jaw_pivot"));
  const auto mouth = point_of(rig->find("mouth"));
  const auto width = number_of(rig->find("mouth_width"));
  const auto upper = point_of(rig->find("upper_lip"));
  const auto lower = point_of(rig->find("lower_lip"));
  const auto brows = pair_of(rig->find("brows"));
  const auto eyes = pair_of(rig->find("eyes"));
  // The eye radius is the one field that may be absent, and then counts as 0.12.
  if (!jaw || !mouth || !width || !upper || !lower || !brows || !eyes) return std::nullopt;
  FaceRigValues out{*jaw, *mouth, *width, number_of(rig->find("eye_radius")).value_or(0.12f), *brows, *eyes,
                    *upper, *lower};
  return out;
}

FaceWeights face_weights(const FaceRigValues& rig, Vec p) {
  const auto [x, y, z] = p;
  FaceWeights w;
  for (const Vec& eye : rig.eyes) {
    // Only the upper half of an eye blinks: the lid never pulls the cheek.
    if (y < eye[1]) continue;
    // Fades to 0 at 1.3 radii from the eye's centre, 0.156 for a radius of 0.12; the nearer eye
    // decides.
    w.lid = std::max(w.lid, std::clamp(1.0f - distance(p, eye) / (1.3f * rig.eye_radius), 0.0f, 1.0f));
  }
  // Rises from 0.1 behind the jaw pivot to full at 0.25 in front, so the back of the head stays
  // still.
  const float forward = smooth_edge((z - (rig.jaw_pivot[2] - 0.1f)) / 0.35f);
  // Starts 0.01 above the mouth's centre and is full 0.10 below it.
  const float below = smooth_edge((rig.mouth[1] + 0.01f - y) / 0.11f);
  w.jaw = below * forward;
  float near_brow = 0.0f;
  for (const Vec& brow : rig.brows) {
    const float d = distance(p, brow);
    // A bell curve around each brow: at a distance of 0.12 the weight is about 0.61.
    near_brow = std::max(near_brow, std::exp(-(d * d) / 0.0288f));
  }
  w.brow = forward * near_brow;
  // The least gap of 0.04 keeps the division below finite when the lips touch.
  const float lip_gap = std::max(std::abs(rig.upper_lip[1] - rig.lower_lip[1]), 0.04f);
  const float across = (x - rig.mouth[0]) / (0.6f * rig.mouth_width);
  const float up = (y - rig.mouth[1]) / (1.4f * lip_gap);
  // An oval around the mouth, strongest at its centre, and limited to the front by the ramp in z.
  const float lip = smooth_edge((z - (rig.mouth[2] - 0.2f)) / 0.15f) *
                    std::clamp(1.0f - std::sqrt(across * across + up * up), 0.0f, 1.0f);
  // The sign tells the lips apart: negative below the mouth's centre, positive at or above it.
  w.lip = y < rig.mouth[1] ? -lip : lip;
  return w;
}

}  // namespace render::cine::elements
