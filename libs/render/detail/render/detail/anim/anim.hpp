#pragma once
// The skeleton of a skinned model, its animation clips, and what turns a
// clip into a pose and a pose into the joint matrices the skinning pass
// reads. Pure computation over caller-owned lists: the output lists are
// cleared and refilled, so a caller reusing them allocates nothing per frame.
// A skeleton and its clips never change once loaded and are shared by every
// instance of the model.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/detail/frame/math.hpp"

namespace render::anim {

using frame::math::Mat4;
using frame::math::Quat;
using frame::math::Vec3;
using Vec4 = std::array<float, 4>;

// The local transform of one node.
struct NodeTransform {
  Quat rotation;
  Vec3 translation;
  Vec3 scale{1, 1, 1};
  // Translation · rotation · scale.
  Mat4 matrix() const { return frame::math::compose(translation, rotation, scale); }
};
// One transform per node, in node order.
using Pose = std::vector<NodeTransform>;

enum class Property : std::uint8_t { Translation = 0, Rotation = 1, Scale = 2 };
enum class Interpolation : std::uint8_t { Linear = 0, Step = 1, CubicSpline = 2 };

// One animated property of one node.
struct Channel {
  std::vector<float> times;  // seconds, ascending
  // One value per key; three per key (in-tangent, value, out-tangent) for a
  // cubic spline. Translation and scale use x, y, z; a rotation is x, y, z, w.
  std::vector<Vec4> values;
  std::size_t node = 0;
  Property property = Property::Translation;
  Interpolation interpolation = Interpolation::Linear;

  // The value at `time` seconds: the first key at or before the first time
  // (and for a time that is not a number), the last at or after the last,
  // zero without keys.
  Vec4 sample(float time) const;
};

struct Clip {
  std::string name;
  std::vector<Channel> channels;
  float duration = 0.0f;  // seconds; the clip loops over [0, duration)
};

// Built by the skinned loader, which keeps its invariants: one name, parent
// and rest transform per node; every index in parents, order and joints a
// node; one value per key (three for a cubic spline). An operation meeting
// a broken invariant stops as a programming error.
struct Skeleton {
  Mat4 root = frame::math::kIdentity;  // in front of every joint matrix
  std::vector<std::string> names;
  std::vector<std::optional<std::size_t>> parents;
  Pose rest;
  std::vector<std::size_t> order;  // each node once, parents before children
  std::vector<std::size_t> joints;
  std::vector<Mat4> inverse_binds;
  std::vector<Clip> clips;

  // root · world(joint) · inverse bind, for each joint below both the joint
  // and inverse-bind counts. Nodes past the end of `pose` take their rest.
  void joint_matrices(std::span<const NodeTransform> pose, std::vector<Mat4>& out) const;
};

// The time within a clip of `duration` seconds: locked to the music's beat
// when `beat` is finite and `tempo` (beats per minute) positive, so the clip
// spans a whole number of beats; otherwise `clock` seconds times `speed`,
// looped. A duration not above 0 gives 0.
float clip_time(float duration, float clock, float beat, float tempo, float speed);

// `out` becomes the rest pose with clip `clip` (none, or an unknown index:
// nothing) sampled over it.
void sample_clip(const Skeleton& skeleton, std::optional<std::size_t> clip, float clock, float beat, float tempo,
                 float speed, Pose& out);

// The clip player of one model instance. Its fields are set by the rig that
// drives it; playing never changes them.
struct Player {
  std::optional<std::size_t> current;   // none: the rest pose
  std::optional<std::size_t> previous;  // the clip before the last change; none: no cross-fade
  std::optional<float> fade;            // seconds; none: 0.3
  float switched_at = 0.0f;             // clock at the last change
  bool started = false;

  // `out` becomes the current clip's pose, cross-faded from the previous
  // clip (which keeps running) over the fade length after the change.
  void pose(const Skeleton& skeleton, Pose& out, float clock, float beat, float tempo, float speed) const;
};

// Lays a sample of `clip` over the finished `pose` with `weight` (1: the
// clip alone; 0 or less: nothing changes). With `beats` above 0 and a tempo
// the clip is stretched to span that many beats.
void blend_from(const Skeleton& skeleton, const Clip& clip, std::uint32_t beats, Pose& pose, float beat, float clock,
                float tempo, float weight);

// One skinned vertex; its first 32 bytes are the skinning pass's joint-weight record.
struct SkinVert {
  std::array<std::uint32_t, 4> joints{};  // positions in the skeleton's joints
  std::array<float, 4> weights{};         // summing to 1
  std::array<float, 3> position{};        // rest position in the mesh's own space
  std::array<float, 3> normal{};          // rest normal, unit length or zero
};
static_assert(sizeof(SkinVert) == 56);
static_assert(offsetof(SkinVert, weights) == 16 && offsetof(SkinVert, position) == 32 &&
              offsetof(SkinVert, normal) == 44);

// The skinning data of a mesh, shared by handle and never changed once loaded.
struct SkinData {
  Skeleton skeleton;  // with the model's clips
  std::vector<SkinVert> verts;  // one per mesh vertex, in the same order
  std::uint32_t joint_count() const { return static_cast<std::uint32_t>(skeleton.joints.size()); }
};

}  // namespace render::anim
