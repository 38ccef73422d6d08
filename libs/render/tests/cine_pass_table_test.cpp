// The cinematic pass table, without a GPU: every pass has one complete
// entry, the plan draws every pass as its entry declares, and the entries
// agree with the pipelines, groups and timing slots they name.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "render/detail/cine/pass_table.hpp"
#include "render/frame_timing.hpp"

namespace render_test {
namespace {

using namespace render::cine;

int id_of(PassId id) { return static_cast<int>(id); }

// Conditions that between them bring every pass into a plan.
std::vector<PassConditions> every_kind_of_frame() {
  const WireRanges face_wires{3, 5, 9};
  return {
      {},
      {.history = 1, .bloom_levels = 1},
      {.shadow_light = true, .wire_glow = 1, .wires = face_wires, .cut_front_off = false, .model_draws = true,
       .model_groups = true, .particles = 5, .text_layer = true, .dancers = true, .aperture = 2, .motion_blur = 1,
       .inner_light = true, .dust = 4, .dust_gain = 1, .shaft = 1, .vfx_result = 0},
      {.wires = face_wires, .model_draws = true, .model_groups = true, .motion_blur = 1, .inner_light = true,
       .bloom_levels = 3},
  };
}

TEST(PassTable, ThePlanDrawsEveryPassAsItsEntryDeclares) {
  std::set<PassId> seen;
  for (const PassConditions& c : every_kind_of_frame()) {
    for (const PlannedPass& pass : plan_passes(c).passes) {
      seen.insert(pass.id);
      const PassEntry& entry = entry_of(pass.id);
      const std::string what(entry.label);
      EXPECT_EQ(entry.id, pass.id) << what;
      EXPECT_EQ(pass.label, entry.label);
      std::vector<Target> declared;
      for (const auto& use : entry.colour) {
        if (use) declared.push_back(use->target);
      }
      std::vector<Target> drawn;
      for (const PlannedAttachment& a : pass.colour) drawn.push_back(a.target);
      EXPECT_EQ(drawn, declared) << what;
      EXPECT_EQ(pass.depth.has_value(), entry.depth.has_value()) << what;
      if (pass.depth && entry.depth) {
        EXPECT_EQ(pass.depth->target, entry.depth->target) << what;
      }
      // A planned pass times only the slot its entry names, if any.
      if (pass.timing) {
        EXPECT_EQ(pass.timing, entry.timing) << what;
      }
      if (!entry.timing) {
        EXPECT_FALSE(pass.timing_begin || pass.timing_end) << what;
      }
    }
  }
  EXPECT_EQ(seen.size(), kPassCount) << "some pass is in no plan, so its entry is never checked";
}

TEST(PassTable, EveryEntryIsCompleteAndConsistent) {
  for (const PassEntry& entry : kPasses) {
    const std::string what(entry.label);
    EXPECT_FALSE(entry.label.empty()) << id_of(entry.id);
    ASSERT_NE(entry.encode, nullptr) << what;
    if (entry.pipeline) {
      EXPECT_LT(static_cast<std::size_t>(*entry.pipeline), kPipelineLabels.size()) << what;
    }
    const bool render_pass = entry.colour[0].has_value() || entry.depth.has_value();
    if (entry.encode == encode::full_screen) {
      EXPECT_TRUE(entry.pipeline.has_value()) << what << ": a full-screen pass draws with its pipeline";
      EXPECT_TRUE(entry.colour[0].has_value()) << what << ": and into a colour target";
      EXPECT_FALSE(entry.depth.has_value()) << what;
    }
    if (render_pass) {
      EXPECT_TRUE(entry.pipeline.has_value()) << what;
    }
    // Every pipeline layout of the frame puts the frame group at 0 and
    // another group at 1; the inner light's adds its own at 2.
    const bool own_groups = entry.id == PassId::VfxEarly || entry.id == PassId::VfxLate;
    if (!own_groups) {
      EXPECT_EQ(entry.groups[0], Group::Frame) << what;
      EXPECT_TRUE(entry.groups[1].has_value()) << what;
    }
    const bool inner_pipeline = entry.pipeline && (*entry.pipeline == Pipeline::InnerOpen ||
                                                   *entry.pipeline == Pipeline::InnerShaft ||
                                                   *entry.pipeline == Pipeline::InnerComp ||
                                                   *entry.pipeline == Pipeline::InnerDust);
    EXPECT_EQ(entry.groups[2].has_value(), inner_pipeline) << what;
    const bool bloom_level = entry.groups[1] == Group::BloomAbove || entry.groups[1] == Group::BloomLevel;
    EXPECT_EQ(bloom_level, entry.id == PassId::Down || entry.id == PassId::Up) << what << ": only they have a level";
    if (entry.timing) {
      EXPECT_FALSE(render::kPassNames[static_cast<std::size_t>(*entry.timing)].empty()) << what;
    }
  }
}

// Passes sharing a timing slot follow one another, and the slot's first
// pass marks its begin and its last its end.
TEST(PassTable, ASlotSharedByPassesBeginsAtTheFirstAndEndsAtTheLast) {
  for (std::size_t slot = 0; slot <= static_cast<std::size_t>(TimingSlot::Inner); ++slot) {
    std::vector<const PassEntry*> users;
    for (const PassEntry& entry : kPasses) {
      if (entry.timing && static_cast<std::size_t>(*entry.timing) == slot) users.push_back(&entry);
    }
    if (users.size() < 2 || users.front()->encode == encode::vfx) continue;  // the effects time either pass alone
    const std::string what(render::kPassNames[slot]);
    EXPECT_EQ(users.front()->marks, Marks::Begin) << what;
    EXPECT_EQ(users.back()->marks, Marks::End) << what;
    for (std::size_t i = 1; i + 1 < users.size(); ++i) EXPECT_EQ(users[i]->marks, Marks::Both) << what;
  }
}

// The frame laps a CPU span when the next pass counts to another, so a
// span's passes must follow one another.
TEST(PassTable, EachCpuSpanIsOneRunOfPasses) {
  std::set<std::string_view> closed;
  std::string_view open;
  for (const PassEntry& entry : kPasses) {
    if (entry.cpu_span == open) continue;
    if (!open.empty()) closed.insert(open);
    EXPECT_FALSE(closed.contains(entry.cpu_span)) << entry.label << " goes back to span " << entry.cpu_span;
    open = entry.cpu_span;
  }
}

// A pass's pipeline is made from the recipe in its entry, so the recipe
// must fit the targets the entry declares: the GPU layer refuses a pass
// whose attachments differ from its pipeline's.
TEST(PassTable, EachPassPipelineFitsTheTargetsItsEntryDeclares) {
  for (const PassEntry& entry : kPasses) {
    if (!entry.pipeline) continue;
    const PipelineRecipe& recipe = entry.recipe;
    const std::string what(entry.label);
    const auto declared = std::ranges::count_if(entry.colour, [](const auto& use) { return use.has_value(); });
    const auto written = std::ranges::count_if(recipe.colour, [](const auto& out) { return out.has_value(); });
    EXPECT_EQ(written, declared) << what;
    EXPECT_EQ(recipe.depth != DepthUse::None, entry.depth.has_value()) << what;
    EXPECT_EQ(recipe.fragment.empty(), declared == 0) << what << ": only a depth-only pass has no fragment program";
    if (entry.encode == encode::full_screen) {
      EXPECT_EQ(recipe.vertices, Vertices::None) << what << ": one triangle its vertex program makes";
    }
  }
}

TEST(PipelineNames, EveryPipelineHasItsOwnLabel) {
  std::set<std::string_view> labels;
  for (std::size_t i = 0; i < kPipelineLabels.size(); ++i) {
    const auto pipeline = static_cast<Pipeline>(i);
    EXPECT_FALSE(label_of(pipeline).empty()) << i;
    EXPECT_TRUE(labels.insert(label_of(pipeline)).second) << label_of(pipeline) << " twice";
    EXPECT_EQ(pipeline_labelled(label_of(pipeline)), pipeline);
  }
}

}  // namespace
}  // namespace render_test
