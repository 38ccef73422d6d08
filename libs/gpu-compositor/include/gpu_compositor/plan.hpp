#pragma once
// The frame plan: which layers one frame draws, in which order and with which
// pipeline, worked out from what is present alone. The compositor turns each
// entry into one draw.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gpu_compositor {

// The fourteen render pipelines, in the order they are made.
enum class Pipeline : std::uint8_t {
  Layer,
  LayerScreen,
  Cutout,
  Fill,
  Aura,
  LayerGraded,
  CutoutGraded,
  GradeFrame,
  Overlay,
  Lines,
  Y,
  Uv,
  Rgba,
  RgbaBgra,
};
inline constexpr std::size_t kPipelineCount = 14;

enum class GradeMode : std::uint8_t { None, PerLayer, WholeFrame };

// What one frame has.
struct PlanInputs {
  bool mask = false;              // a person mask is set
  bool clip = false;              // a clip layer is given this frame
  bool cut_without_clip = false;  // cut the person out even without a clip
  bool clip_under_person = true;  // with a cut-out, the clip goes below the person
  bool camera_key = false;        // the camera is green-keyed
  bool backdrop = false;          // the backdrop slot holds a picture
  // One per scene slot that holds a shown picture: its slot index.
  std::vector<std::size_t> scene_slots;
  // One byte per scene slot, non-zero for a slot drawn behind the person;
  // slots past its end are in front.
  std::vector<std::uint8_t> scene_backs;
  struct EffectClip {
    std::size_t slot = 0;
    bool front = false;   // drawn above the person
    bool screen = false;  // lightens only
  };
  std::vector<EffectClip> effect_clips;  // the visible ones, in slot order
  bool fill = false;                     // the fill layer and its uniform exist
  bool aura = false;                     // the aura uniform exists
  bool sprite = false;                   // set and placed
  bool lines = false;                    // at least one line
  std::size_t pictures = 0;  // placed pictures over the scene's front
  bool overlay = false;
  GradeMode grade = GradeMode::None;
  bool stinger = false;  // a stinger frame is showing
};

enum class PlanLayer : std::uint8_t {
  Camera,
  Person,  // the person cut out of the camera picture
  Backdrop,
  Clip,
  Scene,
  Fill,
  Aura,
  EffectClip,
  Sprite,
  Lines,
  Picture,  // a placed picture of the owner's list
  Overlay,
  Stinger,
};

struct PlanEntry {
  PlanLayer layer;
  Pipeline pipeline;
  std::size_t slot = 0;  // the scene, effect-clip or picture slot
  bool graded = false;   // drawn with the grade group
  bool operator==(const PlanEntry&) const = default;
};

struct FramePlan {
  std::vector<PlanEntry> entries;  // in drawing order, the stinger last
  bool cutout = false;             // the person cut-out is active
  bool whole_frame_grade = false;  // entries before the stinger go through the frame grade
};

FramePlan plan_frame(const PlanInputs& in);

}  // namespace gpu_compositor
