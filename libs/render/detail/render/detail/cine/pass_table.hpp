#pragma once
// The cinematic passes as one table: each entry says what a pass is (its
// label, its pipeline with the recipe the set makes it from, targets, bind
// groups, GPU timing slot, the CPU span its time counts to) and which
// function records it. The plan decides when a pass runs and which image or
// level it uses; everything else about the pass is read from here, and the
// pipeline set makes every pipeline from `kPipelines`, which is gathered
// from these entries and the steps' own list (pipeline_names.hpp).
//
// Adding a pass: its name in `PassId` at its place in encoding order and its
// entry at the same place here (the compiler refuses one without the other
// or out of place); a pass with its own pipeline names it in `Pipeline`, at
// the place the set makes it, and writes its recipe in the entry (the
// compiler refuses a pipeline without a recipe or with two); its line in
// `plan_passes`; its shader's entry points. A plain full-screen pass records
// through `encode::full_screen`; one that draws more writes its encode
// function in pass_encoders.cpp.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "render/detail/cine/frame_steps.hpp"
#include "render/detail/cine/pipeline_names.hpp"

namespace render::cine {

// The bind groups a pass binds: the view's groups by name, or chosen by the
// frame (the history, the current image, the bloom level, the shaft).
enum class Group : std::uint8_t {
  Frame,
  Particles,
  SceneIo,
  ShadowlessIo,
  Compose,
  Fog,
  FogB,
  Glow,
  GlowB,
  TaaHistory,      // the TAA group of the frame's history index
  CurrentImage,    // the current image with the depth-of-field depth
  BloomAbove,      // the bloom level above the pass's level (the down passes read it)
  BloomLevel,      // the pass's own bloom level (the up passes read it)
  TonemapCurrent,  // the current image with bloom level 0
  InnerOpen,       // the inner light's open mask
  InnerShaft,      // the inner light's shaft of this frame
  InnerComposite,  // the inner light's composite over the current image and shaft
};

// Where the pass's timestamps go: both ends, or the begin or end of a slot
// that spans several passes.
enum class Marks : std::uint8_t { Both, Begin, End };

// A target as the pass declares it: what it draws into and how it starts.
struct TargetUse {
  Target target = Target::Image;
  Load load = Load::Clear;
};

struct FrameRecord;  // the frame being recorded (visuals_frame.cpp)
using EncodePass = void (*)(FrameRecord&, const PlannedPass&);

// The functions that record passes; the frame driver defines them.
namespace encode {
void full_screen(FrameRecord& f, const PlannedPass& pass);  // the pipeline, the groups, one triangle
void shadow(FrameRecord& f, const PlannedPass& pass);
void wire_glow(FrameRecord& f, const PlannedPass& pass);
void cut_front(FrameRecord& f, const PlannedPass& pass);
void geometry(FrameRecord& f, const PlannedPass& pass);
void splat(FrameRecord& f, const PlannedPass& pass);
void text_particles(FrameRecord& f, const PlannedPass& pass);
void dancers(FrameRecord& f, const PlannedPass& pass);
void vfx(FrameRecord& f, const PlannedPass& pass);
void wire_late(FrameRecord& f, const PlannedPass& pass);
void inner_open(FrameRecord& f, const PlannedPass& pass);
void inner_dust(FrameRecord& f, const PlannedPass& pass);
}  // namespace encode

struct PassEntry {
  PassId id;
  std::string_view label;
  std::optional<Pipeline> pipeline;  // none: a compute pass or a step with pipelines of its own
  PipelineRecipe recipe{};           // what the set makes `pipeline` from
  std::array<std::optional<TargetUse>, 2> colour{};
  std::optional<TargetUse> depth;
  std::array<std::optional<Group>, 3> groups{};  // by group index
  std::optional<TimingSlot> timing;
  Marks marks = Marks::Both;
  std::string_view cpu_span;  // the CPU span its time counts to; empty: none
  EncodePass encode = nullptr;
};

inline constexpr std::size_t kPassCount = static_cast<std::size_t>(PassId::Tonemap) + 1;

namespace pass_table {
using G = Group;
using T = Target;
using P = Pipeline;
using S = TimingSlot;
using recipes::additive;
using recipes::full_screen;
using recipes::hdr;
using recipes::wire;
constexpr std::optional<TargetUse> none{};
constexpr TargetUse image{T::Image};
constexpr TargetUse kept(T target) { return {target, Load::Load}; }
constexpr TargetUse transparent(T target) { return {target, Load::Transparent}; }

inline constexpr std::array<PassEntry, kPassCount> kPasses{{
    {PassId::Shadow, "cine shadow", P::Shadow,
     {"cine shadow", Module::Geom, Layout::Geometry, "vs_shadow", {}, Vertices::World, {}, DepthUse::Shadow}, {},
     TargetUse{T::Shadow}, {G::Frame, G::ShadowlessIo}, S::Shadow, Marks::Both, "shadow", encode::shadow},
    {PassId::WireGlow, "cine wire glow", P::WireGlow, wire("cine wire glow", "vs_wire", "fs_wire_glow", DepthUse::None),
     {TargetUse{T::Glow}}, none, {G::Frame, G::GlowB}, {}, Marks::Both, "shadow", encode::wire_glow},
    {PassId::GlowBlurH, "cine glow blur", P::GlowH, full_screen("cine glow h", "fs_glow_h"), {TargetUse{T::GlowB}},
     none, {G::Frame, G::Glow}, {}, Marks::Both, "shadow", encode::full_screen},
    {PassId::GlowBlurV, "cine glow blur", P::GlowV, full_screen("cine glow v", "fs_glow_v"), {TargetUse{T::Glow}},
     none, {G::Frame, G::GlowB}, {}, Marks::Both, "shadow", encode::full_screen},
    {PassId::CutFront, "cine cut front", P::GeomModel,
     {"cine geom model", Module::Geom, Layout::Geometry, "vs_model", "fs_model", Vertices::Model, {hdr},
      DepthUse::WriteLess},
     {image}, TargetUse{T::Depth}, {G::Frame, G::SceneIo}, {}, Marks::Both, "geom", encode::cut_front},
    {PassId::Geometry, "cine geometry", P::Geom,
     {"cine geom", Module::Geom, Layout::Geometry, "vs_geom", "fs_geom", Vertices::World, {hdr}, DepthUse::WriteLess},
     {image}, TargetUse{T::Depth}, {G::Frame, G::SceneIo}, S::Geometry, Marks::Both, "geom", encode::geometry},
    {PassId::Splat, "cine splat", {}, {}, {}, none, {G::Frame, G::Particles}, S::Splat, Marks::Both, "actors",
     encode::splat},
    {PassId::TextParticles, "text particles", {}, {}, {}, none, {G::Frame, G::Particles}, {}, Marks::Both, "actors",
     encode::text_particles},
    {PassId::Dancers, "dancers", {}, {}, {}, none, {G::Frame, G::Particles}, {}, Marks::Both, "actors",
     encode::dancers},
    {PassId::Resolve, "cine resolve", P::Resolve,
     {"cine resolve", Module::Particles, Layout::Particles, "vs_resolve", "fs_resolve", Vertices::None,
      {additive, ColourOut{Format::R32}}},
     {kept(T::Image), TargetUse{T::LinearDepth}}, none, {G::Frame, G::Particles}, S::Resolve, Marks::Both, "post",
     encode::full_screen},
    {PassId::Fog, "fog", P::Fog, full_screen("cine fog", "fs_fog"), {TargetUse{T::Fog}}, none, {G::Frame, G::SceneIo},
     S::Fog, Marks::Begin, "post", encode::full_screen},
    {PassId::FogBlurH, "fog blur h", P::FogBlurH, full_screen("cine fog blur h", "fs_fog_blur_h"),
     {TargetUse{T::FogB}}, none, {G::Frame, G::Fog}, {}, Marks::Both, "post", encode::full_screen},
    {PassId::FogBlurV, "fog blur v", P::FogBlurV, full_screen("cine fog blur v", "fs_fog_blur_v"),
     {TargetUse{T::Fog}}, none, {G::Frame, G::FogB}, S::Fog, Marks::End, "post", encode::full_screen},
    {PassId::Compose, "compose", P::Compose, full_screen("cine compose", "fs_compose"), {image}, none,
     {G::Frame, G::Compose}, S::Compose, Marks::Both, "post", encode::full_screen},
    {PassId::Taa, "taa", P::Taa, full_screen("cine taa", "fs_taa"), {image}, none, {G::Frame, G::TaaHistory}, S::Taa,
     Marks::Both, "post", encode::full_screen},
    {PassId::DofSeed, "dof seed", P::DofSeed, full_screen("cine dof seed", "fs_dof_seed", ColourOut{Format::R16}),
     {TargetUse{T::VfxDepth}}, none, {G::Frame, G::SceneIo}, {}, Marks::Both, "vfx", encode::full_screen},
    {PassId::VfxEarly, "vfx", {}, {}, {}, none, {}, S::Vfx, Marks::Both, "vfx", encode::vfx},
    {PassId::Dof, "dof", P::Dof, full_screen("cine dof", "fs_dof"), {image}, none, {G::Frame, G::CurrentImage},
     S::Dof, Marks::Both, "vfx", encode::full_screen},
    {PassId::WireLate, "cine wire late", P::WireLate, wire("cine wire late", "vs_wire_late", "fs_wire", DepthUse::Test),
     {kept(T::Image)}, kept(T::Depth), {G::Frame, G::SceneIo}, {}, Marks::Both, "vfx", encode::wire_late},
    {PassId::MotionBlur, "mblur", P::MotionBlur, full_screen("cine mblur", "fs_mblur"), {image}, none,
     {G::Frame, G::CurrentImage}, S::MotionBlur, Marks::Both, "vfx", encode::full_screen},
    {PassId::VfxLate, "vfx", {}, {}, {}, none, {}, S::Vfx, Marks::Both, "vfx", encode::vfx},
    {PassId::InnerOpen, "inner light", P::InnerOpen,
     {"inner open", Module::Inner, Layout::Inner, "vs_model", "fs_open", Vertices::Model,
      {ColourOut{Format::Rg16, Blend::Max}}},
     {transparent(T::InnerOpen)}, none, {G::Frame, G::ShadowlessIo, G::InnerOpen}, S::Inner, Marks::Begin, "inner",
     encode::inner_open},
    {PassId::InnerShaft, "inner light", P::InnerShaft,
     {"inner shaft", Module::Inner, Layout::Inner, "vs_il_full", "fs_shaft", Vertices::None, {ColourOut{Format::R16}}},
     {transparent(T::InnerShaft)}, none, {G::Frame, G::ShadowlessIo, G::InnerShaft}, {}, Marks::Both, "inner",
     encode::full_screen},
    {PassId::InnerComp, "inner light", P::InnerComp,
     {"inner comp", Module::Inner, Layout::Inner, "vs_il_full", "fs_comp", Vertices::None, {hdr}},
     {transparent(T::Image)}, none, {G::Frame, G::ShadowlessIo, G::InnerComposite}, {}, Marks::Both, "inner",
     encode::full_screen},
    {PassId::InnerDust, "inner light", P::InnerDust,
     {"inner dust", Module::Inner, Layout::Inner, "vs_dust", "fs_dust", Vertices::None, {additive}},
     {kept(T::Image)}, none, {G::Frame, G::ShadowlessIo, G::InnerComposite}, S::Inner, Marks::End, "inner",
     encode::inner_dust},
    {PassId::Prefilter, "prefilter", P::Prefilter, full_screen("cine prefilter", "fs_prefilter"),
     {TargetUse{T::Bloom}}, none, {G::Frame, G::CurrentImage}, S::Bloom, Marks::Begin, {}, encode::full_screen},
    {PassId::Down, "down", P::Down, full_screen("cine down", "fs_down"), {TargetUse{T::Bloom}}, none,
     {G::Frame, G::BloomAbove}, {}, Marks::Both, {}, encode::full_screen},
    {PassId::Up, "up", P::Up, full_screen("cine up", "fs_up", additive), {kept(T::Bloom)}, none,
     {G::Frame, G::BloomLevel}, S::Bloom, Marks::End, {}, encode::full_screen},
    {PassId::Tonemap, "tonemap", P::Tonemap, full_screen("cine tonemap", "fs_tonemap"), {TargetUse{T::Output}}, none,
     {G::Frame, G::TonemapCurrent}, S::Tonemap, Marks::Both, {}, encode::full_screen},
}};

constexpr bool in_id_order() {
  for (std::size_t i = 0; i < kPasses.size(); ++i) {
    if (static_cast<std::size_t>(kPasses[i].id) != i) return false;
  }
  return true;
}
static_assert(in_id_order(), "the pass table lists every pass once, in PassId order");
// The tone map writes the caller's output, so nothing is encoded after it:
// the last `PassId` is the last entry.
static_assert(kPasses.back().id == PassId::Tonemap && kPasses.back().colour[0]->target == Target::Output);
}  // namespace pass_table

using pass_table::kPasses;

constexpr const PassEntry& entry_of(PassId id) { return kPasses[static_cast<std::size_t>(id)]; }

// Every pipeline's recipe by `Pipeline`, gathered from the pass entries that
// own them and the steps' own list.
namespace pass_table {
constexpr std::size_t index_of(Pipeline p) { return static_cast<std::size_t>(p); }

constexpr std::array<PipelineRecipe, kPipelineCount> every_pipeline() {
  std::array<PipelineRecipe, kPipelineCount> all{};
  for (const PassEntry& entry : kPasses) {
    if (entry.pipeline) all[index_of(*entry.pipeline)] = entry.recipe;
  }
  for (const NamedRecipe& step : kStepPipelines) all[index_of(step.name)] = step.recipe;
  return all;
}

// Each pipeline is described exactly once, by a pass or in the steps' list,
// under a label no other pipeline has; an entry without a pipeline has no
// recipe.
constexpr bool each_pipeline_described_once() {
  std::array<int, kPipelineCount> described{};
  for (const PassEntry& entry : kPasses) {
    if (entry.pipeline.has_value() == entry.recipe.label.empty()) return false;
    if (entry.pipeline) ++described[index_of(*entry.pipeline)];
  }
  for (const NamedRecipe& step : kStepPipelines) ++described[index_of(step.name)];
  for (const int times : described) {
    if (times != 1) return false;
  }
  const auto all = every_pipeline();
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].vertex.empty()) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (all[i].label == all[j].label) return false;
    }
  }
  return true;
}
static_assert(each_pipeline_described_once(),
              "every Pipeline has one recipe with its own label: in the entry of the pass that owns it or in "
              "kStepPipelines");
}  // namespace pass_table

// In `Pipeline` order, which is the order the set makes them.
inline constexpr std::array<PipelineRecipe, kPipelineCount> kPipelines = pass_table::every_pipeline();

inline constexpr std::array<std::string_view, kPipelineCount> kPipelineLabels = [] {
  std::array<std::string_view, kPipelineCount> labels{};
  for (std::size_t i = 0; i < labels.size(); ++i) labels[i] = kPipelines[i].label;
  return labels;
}();

constexpr const PipelineRecipe& recipe_of(Pipeline p) { return kPipelines[pass_table::index_of(p)]; }
constexpr std::string_view label_of(Pipeline p) { return recipe_of(p).label; }

}  // namespace render::cine
