#include "gpu_compositor/plan.hpp"

namespace gpu_compositor {
namespace {

bool is_back(const PlanInputs& in, std::size_t slot) { return slot < in.scene_backs.size() && in.scene_backs[slot] != 0; }

}  // namespace

FramePlan plan_frame(const PlanInputs& in) {
  FramePlan plan;
  plan.cutout = in.mask && (in.clip || in.cut_without_clip);
  plan.whole_frame_grade = in.grade == GradeMode::WholeFrame;
  const bool per_layer = in.grade == GradeMode::PerLayer;
  const bool cut = plan.cutout;
  const bool backdrop = in.backdrop && (in.camera_key || (in.cut_without_clip && cut));
  const bool scenes = !in.scene_slots.empty();
  auto& out = plan.entries;

  auto camera = [&] {
    out.push_back({PlanLayer::Camera, per_layer ? Pipeline::LayerGraded : Pipeline::Layer, 0, per_layer});
  };
  auto scene_layers = [&](bool back) {
    for (std::size_t slot : in.scene_slots)
      if (is_back(in, slot) == back) out.push_back({PlanLayer::Scene, Pipeline::Layer, slot});
  };
  auto effect_clips = [&](bool front) {
    for (const auto& clip : in.effect_clips)
      if (clip.front == front)
        out.push_back({PlanLayer::EffectClip, clip.screen ? Pipeline::LayerScreen : Pipeline::Layer, clip.slot});
  };

  // Stage 0: what lies behind everything.
  if (cut && !in.camera_key) camera();
  if (backdrop) out.push_back({PlanLayer::Backdrop, Pipeline::Layer});
  if (cut && in.camera_key) {
    camera();
    scene_layers(true);
  } else if (cut) {
    scene_layers(true);
  } else if (scenes) {
    camera();
    scene_layers(true);
  }

  // Stage 1: what goes between the camera and the person.
  const bool clip_below = cut && in.clip && in.clip_under_person;
  if (cut) {
    if (clip_below) out.push_back({PlanLayer::Clip, Pipeline::Layer});
    effect_clips(false);
  }

  // Stage 2: the person, or the camera itself.
  if (cut) {
    out.push_back({PlanLayer::Person, per_layer ? Pipeline::CutoutGraded : Pipeline::Cutout, 0, per_layer});
    if (in.fill) out.push_back({PlanLayer::Fill, Pipeline::Fill});
    if (in.aura) out.push_back({PlanLayer::Aura, Pipeline::Aura});
  } else if (!scenes) {
    camera();
  }

  // Stage 3: what lies over the person.
  if (in.clip && !clip_below) out.push_back({PlanLayer::Clip, Pipeline::Layer});
  if (in.sprite) out.push_back({PlanLayer::Sprite, Pipeline::Layer});
  if (in.lines) out.push_back({PlanLayer::Lines, Pipeline::Lines});
  effect_clips(true);

  // Stage 4: the front of the scene, the placed pictures and the overlay.
  scene_layers(false);
  for (std::size_t i = 0; i < in.pictures; ++i) out.push_back({PlanLayer::Picture, Pipeline::Layer, i});
  if (in.overlay) out.push_back({PlanLayer::Overlay, Pipeline::Overlay});

  // The stinger covers the finished frame, outside any grade.
  if (in.stinger) out.push_back({PlanLayer::Stinger, Pipeline::Overlay});
  return plan;
}

}  // namespace gpu_compositor
