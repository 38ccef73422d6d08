// Carrying a character clip over onto a model's skeleton: bone map, rest
// corrections, per-key targets, the solve into local rotations and the spine
// turn.
#include "render/detail/anim/motion_retarget.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace render::anim {
namespace {

namespace math = frame::math;
namespace cm = character::math;
using anim::Mat4;
using anim::Quat;
using anim::Vec3;
using Map = std::vector<std::optional<std::size_t>>;

// Vectors shorter than this are treated as having no direction.
constexpr float kShortest = 1e-6f;

Vec3 vec(cm::Vec3 v) { return {v.x, v.y, v.z}; }
Quat quat(cm::Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 position(const Mat4& m) { return {m.c[3][0], m.c[3][1], m.c[3][2]}; }
Vec3 unit(Vec3 v) { return math::normalize_or(v, {}); }

// `candidate` is `base`, "_" and one or more decimal digits.
bool numbered(std::string_view candidate, std::string_view base) {
  // The size test guarantees a digit after the underscore and keeps the index in range: for base
  // "spine_01", "spine_01_4" passes and "spine_01_" does not.
  if (candidate.size() < base.size() + 2 || !candidate.starts_with(base) || candidate[base.size()] != '_') return false;
  return std::ranges::all_of(candidate.substr(base.size() + 1), [](char c) { return c >= '0' && c <= '9'; });
}

// The model joint each source bone drives; a source root drives nothing.
Map bone_map(const character::skin::Skeleton& source, const anim::Skeleton& model) {
  // Only nodes that are skinning joints may match, so a helper node with the same name is passed
  // over.
  std::vector<bool> joint(model.names.size(), false);
  for (const std::size_t j : model.joints)
    if (j < joint.size()) joint[j] = true;
  const auto first = [&](auto matches) -> std::optional<std::size_t> {
    for (std::size_t n = 0; n < model.names.size(); ++n)
      if (joint[n] && matches(model.names[n])) return n;
    return std::nullopt;
  };
  Map map(source.size());
  for (std::size_t b = 0; b < source.size(); ++b) {
    if (!source.parents[b]) continue;
    const std::string& name = source.names[b];
    // An exact name on any joint beats a numbered one, whatever their order; among equals the
    // lowest node index wins.
    map[b] = first([&](const std::string& n) { return n == name; });
    if (!map[b]) map[b] = first([&](const std::string& n) { return numbered(n, name); });
  }
  return map;
}

// World matrices of the local transforms `locals`, composed in the
// skeleton's order; nodes outside the order stay at the identity.
void world_matrices(const anim::Skeleton& model, const anim::Pose& locals, std::vector<Mat4>& out) {
  out.assign(model.rest.size(), math::kIdentity);
  // Relies on `order` listing parents before children, since a child reads its parent's finished
  // matrix.
  for (const std::size_t e : model.order) {
    const Mat4 local = locals[e].matrix();
    out[e] = model.parents[e] ? out[*model.parents[e]] * local : local;
  }
}

// The rotation of the frame whose y axis is `main` and whose x axis points
// from the "_r" child to the "_l" child; none when the two are parallel.
std::optional<Quat> side_frame(Vec3 main, Vec3 to_left, Vec3 to_right) {
  const Vec3 y = unit(main);
  Vec3 x = to_left - to_right;
  // Removes the part of x along y so the axes are perpendicular. With main (0, 2, 0), left (1, 1,
  // 0) and right (-1, 1, 0), x is (1, 0, 0), z is (0, 0, 1), and the rotation is the identity.
  x = x - y * math::dot(x, y);
  if (math::length(x) < kShortest) return std::nullopt;
  x = unit(x);
  const Vec3 z = math::cross(x, y);
  Mat4 m = math::kIdentity;
  for (int i = 0; const Vec3 axis : {x, y, z}) m.c[i++] = {axis.x, axis.y, axis.z, 0};
  return math::decompose(m).rotation;
}

struct Rest {
  std::vector<Mat4> world;      // per model node
  std::vector<Quat> rotations;  // per model node, scale removed
};

// Per source bone: the turn that lays the model's rest bone along the source's.
std::vector<Quat> corrections(const character::skin::Skeleton& source, const Map& map, const Rest& rest) {
  const std::optional<std::size_t> head = source.find("head");
  std::vector<bool> above_head(source.size(), false);
  // Marks the head and its ancestors, so that a branching bone is aligned along the branch that
  // leads to the head.
  for (std::optional<std::size_t> b = head; b; b = source.parents[*b]) above_head[*b] = true;
  std::vector<Quat> out(source.size());
  for (std::size_t b = 0; b < source.size(); ++b) {
    if (!map[b]) continue;
    std::vector<std::size_t> children;
    for (std::size_t c = 0; c < source.size(); ++c)
      if (source.parents[c] == b && map[c]) children.push_back(c);
    if (children.empty()) continue;
    // The first mapped child sets the bone's direction unless another one lies on the way to the
    // head.
    std::size_t main = children.front();
    if (head) {
      const auto on_chain = std::ranges::find_if(children, [&](std::size_t c) { return above_head[c]; });
      if (on_chain != children.end()) main = *on_chain;
    }
    const auto source_to = [&](std::size_t c) { return vec(source.heads[c] - source.heads[b]); };
    const auto model_to = [&](std::size_t c) {
      return position(rest.world[*map[c]]) - position(rest.world[*map[b]]);
    };
    const Vec3 source_main = source_to(main), model_main = model_to(main);
    if (math::length(source_main) < kShortest || math::length(model_main) < kShortest) continue;
    const auto side = [&](std::string_view suffix) -> std::optional<std::size_t> {
      for (const std::size_t c : children)
        if (c != main && source.names[c].ends_with(suffix)) return c;
      return std::nullopt;
    };
    const auto left = side("_l"), right = side("_r");
    // One direction leaves the twist about the bone open. A left and a right child settle it,
    // because whole frames can then be compared.
    if (left && right) {
      const auto s = side_frame(source_main, source_to(*left), source_to(*right));
      const auto m = side_frame(model_main, model_to(*left), model_to(*right));
      if (s && m) {
        // Undoes the model's frame, then applies the source's, which takes model rest directions
        // onto source ones.
        out[b] = math::normalize(*s * math::conjugate(*m));
        continue;
      }
    }
    // With no usable pair of sides, take the shortest turn between the two bone directions.
    out[b] = math::from_to(unit(model_main), unit(source_main));
  }
  return out;
}

// The local transforms that give the target world rotations, with the
// pelvis at `pelvis_at`; only rotations pass down the hierarchy.
struct Solver {
  const anim::Skeleton& model;
  std::size_t pelvis;
  Mat4 to_pelvis_parent;  // inverse rest world of the pelvis's parent

  // Walks parents first, keeping each node's world rotation in `world`. Both outputs are refilled
  // from scratch, so the same buffers can serve every frame.
  void solve(const std::vector<std::optional<Quat>>& targets, Vec3 pelvis_at, anim::Pose& locals,
             std::vector<Quat>& world) const {
    locals.assign(model.rest.begin(), model.rest.end());
    world.assign(model.rest.size(), Quat{});
    for (const std::size_t e : model.order) {
      const Quat parent = model.parents[e] ? world[*model.parents[e]] : Quat{};
      if (targets[e]) {
        // Solves parent * local = target. With a parent at 30 degrees and a target of 50 about the
        // same axis, the local rotation is 20.
        locals[e].rotation = math::normalize(math::conjugate(parent) * *targets[e]);
        world[e] = *targets[e];
      } else {
        // A node without a target keeps its rest rotation and so follows its parent.
        world[e] = parent * model.rest[e].rotation;
      }
    }
    // The conversion uses the parent's rest matrix, which holds as long as the nodes above the
    // pelvis stay at rest.
    locals[pelvis].translation = math::transform_point(to_pelvis_parent, pelvis_at);
  }
};

// q and -q are the same rotation. Choosing the sign nearer to the previous key keeps neighbouring
// keys in one hemisphere, so interpolating between them does not go the long way round.
void append_rotation(anim::Channel& channel, Quat q) {
  if (!channel.values.empty()) {
    const anim::Vec4& last = channel.values.back();
    if (last[0] * q.x + last[1] * q.y + last[2] * q.z + last[3] * q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
  }
  channel.values.push_back({q.x, q.y, q.z, q.w});
}

}  // namespace

// Builds a looping clip with one rotation channel per driven joint and one translation channel for
// the pelvis. Unusable input returns an error text.
std::expected<anim::Clip, std::string> retarget(const character::skin::Skeleton& source,
                                                const character::clip::DecodedClip& decoded,
                                                const anim::Skeleton& model, const std::string& name) {
  const std::size_t bones = source.size();
  // The rotations are one flat list indexed by frame times bone count, so a differing count would
  // read the wrong bones.
  if (decoded.bone_count != bones) return std::unexpected(fmt::format("clip has {} bones, skeleton {}", decoded.bone_count, bones));
  const std::size_t frames = decoded.roots.size();
  // The negated comparison also rejects a frame rate that is NaN.
  if (frames == 0 || !(decoded.fps > 0.0f)) return std::unexpected("empty clip");

  const Map map = bone_map(source, model);
  const std::size_t nodes = model.rest.size();
  Rest rest;
  world_matrices(model, model.rest, rest.world);
  for (const Mat4& m : rest.world) rest.rotations.push_back(math::decompose(m).rotation);

  const std::optional<std::size_t> pelvis = source.find("pelvis");
  if (!pelvis) return std::unexpected("source skeleton has no pelvis");
  if (!map[*pelvis]) return std::unexpected("model has no pelvis joint");
  const auto mapped = static_cast<std::size_t>(std::ranges::count_if(map, [](const auto& n) { return n.has_value(); }));
  if (mapped < 15) return std::unexpected(fmt::format("only {} source bones match model joints", mapped));
  const std::size_t pelvis_node = *map[*pelvis];
  const Vec3 pelvis_rest = position(rest.world[pelvis_node]);
  const float source_height = source.heads[*pelvis].y, model_height = pelvis_rest.y;
  // Both heights go into a ratio, so neither may be zero or negative.
  if (source_height <= 1e-4f || model_height <= 1e-4f) {
    return std::unexpected("pelvis at or below the floor in the rest pose");
  }
  // Fits pelvis travel to the model's size: with the source pelvis at 1.0 and the model's at 0.5,
  // a shift of 0.2 becomes 0.1.
  const float scale = model_height / source_height;
  const std::vector<Quat> correction = corrections(source, map, rest);

  // The spine: the mapped bones from below the neck down to the pelvis.
  std::vector<std::size_t> spine;
  const std::optional<std::size_t> neck = source.find("neck_01");
  if (neck && map[*neck]) {
    // Climbs from the neck's parent; neck and pelvis stay out of the list, so the later spine turn
    // leaves their own targets as they are.
    for (std::optional<std::size_t> b = source.parents[*neck]; b && *b != *pelvis; b = source.parents[*b])
      if (map[*b]) spine.push_back(*map[*b]);
  }

  // Two source bones can map to the same joint, so duplicates are dropped to give each joint a
  // single channel. The order matters: channel t belongs to targets[t].
  std::vector<std::size_t> targets{pelvis_node};
  for (std::size_t b = 0; b < bones; ++b)
    if (map[b] && std::ranges::find(targets, *map[b]) == targets.end()) targets.push_back(*map[b]);

  anim::Clip clip{name, {}, static_cast<float>(frames) / decoded.fps};
  // One key more than there are frames: 30 frames at 30 fps give 31 keys, the last at 1.0 s, which
  // equals the duration.
  std::vector<float> times(frames + 1);
  for (std::size_t i = 0; i <= frames; ++i) times[i] = static_cast<float>(i) / decoded.fps;
  for (const std::size_t n : targets) {
    clip.channels.push_back({times, {}, n, anim::Property::Rotation, anim::Interpolation::Linear});
    clip.channels.back().values.reserve(frames + 1);
  }
  // Added after the rotation channels, so it is reached with back() while the earlier indices
  // still match `targets`.
  clip.channels.push_back({times, {}, pelvis_node, anim::Property::Translation, anim::Interpolation::Linear});
  clip.channels.back().values.reserve(frames + 1);

  const auto parent_of_pelvis = model.parents[pelvis_node];
  const Solver solver{model, pelvis_node, parent_of_pelvis ? math::inverse(rest.world[*parent_of_pelvis]) : math::kIdentity};
  std::vector<cm::Mat4> posed(bones);
  character::skin::SkeletonPose source_pose;
  std::vector<std::optional<Quat>> goal(nodes);
  anim::Pose locals;
  std::vector<Quat> world;
  std::vector<Mat4> posed_world;
  for (std::size_t i = 0; i <= frames; ++i) {
    // The last key repeats the first frame so the clip loops seamlessly.
    const std::size_t f = i < frames ? i : 0;
    // Frames lie one after another: with 60 bones, frame 2 starts at entry 120.
    const auto first = decoded.rotations.begin() + static_cast<std::ptrdiff_t>(f * bones);
    source_pose.rotations.assign(first, first + static_cast<std::ptrdiff_t>(bones));
    source_pose.root = decoded.roots[f];
    character::skin::pose_model(source, source_pose, posed);

    std::ranges::fill(goal, std::nullopt);
    for (std::size_t k = 0; k < bones; ++k) {
      if (!map[k]) continue;
      // The model-space turn of the source bone away from its own rest rotation.
      const Quat turn = math::normalize(quat(cm::Mat4::rotation(posed[k]))) * math::conjugate(quat(source.rest_rotations[k]));
      // Read right to left: the model's rest rotation, the correction onto the source's rest
      // direction, then the source's turn. A source bone at rest thus gives the corrected rest
      // rotation, not the model's own.
      goal[*map[k]] = math::normalize(turn * correction[k] * rest.rotations[*map[k]]);
    }
    // Only the displacement from the source's rest is scaled; it is then added to the model's own
    // rest position.
    const Vec3 pelvis_at = pelvis_rest + (vec(posed[*pelvis].translation()) - vec(source.heads[*pelvis])) * scale;
    solver.solve(goal, pelvis_at, locals, world);

    if (!spine.empty()) {
      // Bone proportions differ, so equal rotations can still leave the torso leaning differently.
      // The first solve shows where the model's neck ends up relative to its pelvis.
      world_matrices(model, locals, posed_world);
      const Vec3 model_dir = position(posed_world[*map[*neck]]) - position(posed_world[pelvis_node]);
      const Vec3 source_dir = vec(posed[*neck].translation() - posed[*pelvis].translation());
      if (math::length(model_dir) >= kShortest && math::length(source_dir) >= kShortest) {
        // One world-space turn from the model's pelvis-to-neck direction to the source's, applied
        // equally to each spine joint.
        const Quat u = math::from_to(unit(model_dir), unit(source_dir));
        for (const std::size_t n : spine)
          if (goal[n]) goal[n] = math::normalize(u * *goal[n]);
        // Solved again because the children of the turned joints need new local rotations to keep
        // their world targets.
        solver.solve(goal, pelvis_at, locals, world);
      }
    }

    for (std::size_t t = 0; t < targets.size(); ++t) append_rotation(clip.channels[t], locals[targets[t]].rotation);
    const Vec3 hips = locals[pelvis_node].translation;
    // A translation uses the first three components only; the fourth is filler.
    clip.channels.back().values.push_back({hips.x, hips.y, hips.z, 0.0f});
  }
  return clip;
}

}  // namespace render::anim
