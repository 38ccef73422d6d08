#pragma once
// Dancing bodies: a Body prepares one character skeleton for a dance pack
// (its legs, the scale of the pack's motion to the character, the height of
// the feet above the floor, the mirror), and a Dancer turns the bar plans
// into bone matrices at any moment of the music, blending across bar lines
// and keeping planted feet still with the two-bone leg solver. A dancer
// allocates everything when it is created and nothing while it dances; one
// thread at a time.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "character/dance/library.hpp"
#include "character/dance/mirror.hpp"
#include "character/dance/plan.hpp"
#include "character/math.hpp"
#include "character/skin.hpp"

namespace character::dance::play {

using math::Mat4;
using math::Vec3;

// Bone indices of one leg; the thigh's position is the hip, the calf's the
// knee, the foot's the ankle.
struct Leg {
  std::size_t thigh = 0, calf = 0, foot = 0, ball = 0;
  bool operator==(const Leg&) const = default;
};

// Bends and swings the leg so that the ankle reaches `target` as nearly as
// the leg's reach allows, keeping the foot's orientation and the ball's place
// on the foot. A leg with a bone shorter than 0.0001 or 0.001 apart from the
// other, or with an index past the matrices, is left as posed.
void two_bone(std::span<Mat4> matrices, const Leg& leg, Vec3 target);

// The head height of the first "thigh_l", at least 0.1; 1 without one.
float hip_height(const skin::Skeleton& skeleton);

struct Body {
  // Fails with "skeleton has no {}" and the first missing leg bone.
  static std::expected<Body, std::string> create(skin::Skeleton skeleton, const Library& library);

  skin::Skeleton skeleton;
  Mirror mirror;
  Leg left_leg, right_leg;
  float scale = 1;   // the character's hip height over the pack's
  float ground = 0;  // added to the scaled root's height
};

// How far the posed balls of the feet lie below their rest height while
// planted, averaged over at most 512 contact frames spread over the pack;
// 0 for a pack without contacts.
float ground_offset(const Library& library, const skin::Skeleton& skeleton, const Leg& left, const Leg& right,
                    float scale);

// Places the plan's segment on the floor: samples its first frame into the
// pose (root scaled) and returns the matrix that turns the recorded facing
// into the plan's heading and moves the root onto the plan's position.
Mat4 anchor(const Library& library, const Body& body, const plan::BarPlan& plan, skin::SkeletonPose& pose);

// The bone matrices `beat` beats into the bar of `current` (seconds per
// beat `spb`), eased in from the end of `previous` during the first 0.6 s.
void base(const Library& library, const Body& body, const plan::BarPlan& current, const plan::BarPlan* previous,
          skin::SkeletonPose& pose, skin::SkeletonPose& blend, float beat, float spb, std::span<Mat4> out);

class Dancer {
 public:
  Dancer(const Library& library, const Body& body, std::uint32_t seed);

  // Writes the first min(out.size(), bones) bone matrices at `time` beats
  // (not finite or negative counts as 0), with `spb` seconds per beat.
  void eval(const Library& library, const Body& body, plan::BarLookup lookup, std::span<Mat4> out, double time,
            float spb);

  plan::Planner planner;
  skin::SkeletonPose pose, blend_pose;
  std::vector<Mat4> scratch;  // the pose a planted foot's contact began in
  bool foot_lock = true;

 private:
  void lock_foot(const Library& library, const Body& body, const plan::BarPlan& current,
                 const plan::BarPlan* previous, std::span<Mat4> out, const Leg& leg, std::uint8_t bit,
                 const FrameAt& now, float spb);
};

}  // namespace character::dance::play
