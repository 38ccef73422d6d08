// The frame plan as a table: what is present in, drawing order out.
#include <gtest/gtest.h>

#include <string>

#include "gpu_compositor/plan.hpp"

namespace gpu_compositor {
namespace {

// One letter group per entry, e.g. "camera", "scene1", "clip", "person*" (graded).
std::string describe(const FramePlan& plan) {
  // Entries become words separated by spaces in drawing order, so a single string comparison
  // catches a missing, extra or misplaced layer.
  std::string out;
  for (const auto& e : plan.entries) {
    if (!out.empty()) out += ' ';
    // There is no default case: a layer without a case here would add no word to the text, so a
    // new PlanLayer needs its own line.
    switch (e.layer) {
      case PlanLayer::Camera: out += "camera"; break;
      case PlanLayer::Person: out += "person"; break;
      case PlanLayer::Backdrop: out += "backdrop"; break;
      case PlanLayer::Clip: out += "clip"; break;
      case PlanLayer::Scene: out += "scene" + std::to_string(e.slot); break;
      case PlanLayer::Fill: out += "fill"; break;
      case PlanLayer::Aura: out += "aura"; break;
      // The word is chosen by the pipeline of the entry, not by its layer, so a clip sent to the
      // wrong pipeline shows up as the wrong word.
      case PlanLayer::EffectClip: out += (e.pipeline == Pipeline::LayerScreen ? "screen" : "effect") + std::to_string(e.slot); break;
      case PlanLayer::Sprite: out += "sprite"; break;
      case PlanLayer::Lines: out += "lines"; break;
      case PlanLayer::Picture: out += "picture" + std::to_string(e.slot); break;
      case PlanLayer::Overlay: out += "overlay"; break;
      case PlanLayer::Stinger: out += "stinger"; break;
    }
    // Added after the slot number, so a graded entry reads as its whole word followed by the star.
    if (e.graded) out += '*';
  }
  return out;
}

// An empty `in` is a valid input and yields the camera alone. The plan is written in the words of
// describe().
struct Case {
  const char* name;
  PlanInputs in;
  const char* plan;
};

// Each call starts from fresh defaults and hands back its own copy, so a case states only what
// differs and cannot affect another. The defaults matter to the expected plans: clip_under_person,
// for one, is on unless a case turns it off.
PlanInputs with(auto change) {
  PlanInputs in;
  change(in);
  return in;
}

TEST(FramePlan, DrawsEachLayerInItsStage) {
  // The backdrop's place depends on the key. A keyed camera lets it show through, so it is drawn
  // first; an unkeyed camera would hide it, so it is drawn over the camera and the person is drawn
  // again on top. Effect clips are written as slot, front, screen: {1, true, true} is slot 1, in
  // front of the person, drawn as a screen.
  const Case cases[] = {
      {"the camera alone", {}, "camera"},
      {"a mask without clip draws the camera once, plainly", with([](auto& in) { in.mask = true; }), "camera"},
      {"a clip over the camera", with([](auto& in) { in.clip = true; }), "camera clip"},
      {"a backdrop is left out without key or cut-out", with([](auto& in) { in.backdrop = true; }), "camera"},
      {"a keyed camera over the backdrop",
       with([](auto& in) { in.backdrop = in.camera_key = true; }), "backdrop camera"},
      {"a cut-out with no key: camera, backdrop, person",
       with([](auto& in) { in.mask = in.cut_without_clip = in.backdrop = true; }), "camera backdrop person"},
      {"a cut-out with a key: backdrop, keyed camera, person",
       with([](auto& in) { in.mask = in.cut_without_clip = in.backdrop = in.camera_key = true; }),
       "backdrop camera person"},
      {"a clip's cut-out without cut_without_clip leaves the backdrop out",
       with([](auto& in) { in.mask = in.clip = in.backdrop = true; }), "camera clip person"},
      {"the clip above the person",
       with([](auto& in) { in.mask = in.clip = true; in.clip_under_person = false; }), "camera person clip"},
      {"back effect clips are absent without a cut-out",
       with([](auto& in) { in.effect_clips = {{0, false, false}, {1, true, true}}; }), "camera screen1"},
      {"effect clips around the person",
       with([](auto& in) { in.mask = in.cut_without_clip = true; in.effect_clips = {{0, false, false}, {1, true, true}}; }),
       "camera effect0 person screen1"},
      {"fill and aura follow the person",
       with([](auto& in) { in.mask = in.cut_without_clip = in.fill = in.aura = true; }), "camera person fill aura"},
      {"sprite, lines and overlay over the clip",
       with([](auto& in) { in.clip = in.sprite = in.lines = in.overlay = true; }), "camera clip sprite lines overlay"},
      {"scene layers: the camera goes first, back layers before the front",
       with([](auto& in) { in.scene_slots = {0, 1, 2}; in.scene_backs = {0, 1, 0}; in.overlay = true; }),
       "camera scene1 scene0 scene2 overlay"},
      {"placed pictures in order over the scene's front, under the overlay",
       with([](auto& in) { in.clip = in.overlay = in.stinger = true; in.scene_slots = {0}; in.pictures = 2; }),
       "camera clip scene0 picture0 picture1 overlay stinger"},
      {"a back list shorter than the slots leaves the rest in front",
       with([](auto& in) { in.scene_slots = {0, 1, 3}; in.scene_backs = {1}; }), "camera scene0 scene1 scene3"},
      {"hidden slots are not drawn",
       with([](auto& in) { in.scene_slots = {2}; in.scene_backs = {1, 1, 1}; }), "camera scene2"},
      {"scene layers with a cut-out: back layers behind the person",
       with([](auto& in) { in.mask = in.cut_without_clip = true; in.scene_slots = {0, 1}; in.scene_backs = {1, 0}; }),
       "camera scene0 person scene1"},
      {"scene layers with a keyed cut-out",
       with([](auto& in) {
         in.mask = in.cut_without_clip = in.camera_key = in.backdrop = true;
         // Slot 0 is marked as a back layer and slot 1 is not, so the person comes between them.
         // The key moves only the backdrop, to before the camera.
         in.scene_slots = {0, 1};
         in.scene_backs = {1, 0};
       }),
       "backdrop camera scene0 person scene1"},
      {"per-layer grade reaches only the camera and the person",
       with([](auto& in) { in.mask = in.cut_without_clip = in.clip = true; in.grade = GradeMode::PerLayer; }),
       "camera* clip person*"},
      {"the stinger comes last", with([](auto& in) { in.overlay = in.stinger = true; }), "camera overlay stinger"},
  };
  // The name is printed with a mismatch, since the two plans alone do not say which row failed.
  for (const auto& c : cases) EXPECT_EQ(describe(plan_frame(c.in)), c.plan) << c.name;
}

TEST(FramePlan, NamesThePipelinesAndTheGrade) {
  // No clip, fill or backdrop is set, so the plan is just the camera followed by the person, and
  // the checks below can go by index.
  auto in = with([](auto& in) { in.mask = in.cut_without_clip = true; in.grade = GradeMode::PerLayer; });
  auto plan = plan_frame(in);
  // Fatal, because the lines below index the entries and would read past the end of a shorter
  // plan.
  ASSERT_EQ(plan.entries.size(), 2u);
  EXPECT_EQ(plan.entries[0].pipeline, Pipeline::LayerGraded);
  EXPECT_EQ(plan.entries[1].pipeline, Pipeline::CutoutGraded);
  EXPECT_TRUE(plan.cutout);
  EXPECT_FALSE(plan.whole_frame_grade);

  // The grade now belongs to the finished frame, so both entries return to their plain pipelines;
  // graded ones would apply it to the camera and person a second time.
  in.grade = GradeMode::WholeFrame;
  plan = plan_frame(in);
  EXPECT_TRUE(plan.whole_frame_grade);
  EXPECT_EQ(plan.entries[0].pipeline, Pipeline::Layer);
  EXPECT_EQ(plan.entries[1].pipeline, Pipeline::Cutout);

  // The camera and the person keep indices 0 and 1, so the lines become entry 2 and the overlay
  // entry 3. Neither takes a graded pipeline.
  in.lines = in.overlay = true;
  plan = plan_frame(in);
  EXPECT_EQ(plan.entries[2].pipeline, Pipeline::Lines);
  EXPECT_EQ(plan.entries[3].pipeline, Pipeline::Overlay);
}

}  // namespace
}  // namespace gpu_compositor
