#pragma once
// The cinematic passes as one table: each entry says what a pass is (its
// label, pipeline, targets, bind groups, GPU timing slot, the CPU span its
// time counts to) and which function records it. The plan decides when a
// pass runs and which image or level it uses; everything else about the
// pass is read from here. Adding a pass: its `PassId`, its entry, its
// encode function (a plain full-screen pass reuses `encode::full_screen`)
// and its line in `plan_passes`.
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
constexpr std::optional<TargetUse> none{};
constexpr TargetUse image{T::Image};
constexpr TargetUse kept(T target) { return {target, Load::Load}; }
constexpr TargetUse transparent(T target) { return {target, Load::Transparent}; }

inline constexpr std::array<PassEntry, kPassCount> kPasses{{
    {PassId::Shadow, "cine shadow", P::Shadow, {}, TargetUse{T::Shadow}, {G::Frame, G::ShadowlessIo}, S::Shadow,
     Marks::Both, "shadow", encode::shadow},
    {PassId::WireGlow, "cine wire glow", P::WireGlow, {TargetUse{T::Glow}}, none, {G::Frame, G::GlowB}, {},
     Marks::Both, "shadow", encode::wire_glow},
    {PassId::GlowBlurH, "cine glow blur", P::GlowH, {TargetUse{T::GlowB}}, none, {G::Frame, G::Glow}, {}, Marks::Both,
     "shadow", encode::full_screen},
    {PassId::GlowBlurV, "cine glow blur", P::GlowV, {TargetUse{T::Glow}}, none, {G::Frame, G::GlowB}, {}, Marks::Both,
     "shadow", encode::full_screen},
    {PassId::CutFront, "cine cut front", P::GeomModel, {image}, TargetUse{T::Depth}, {G::Frame, G::SceneIo}, {},
     Marks::Both, "geom", encode::cut_front},
    {PassId::Geometry, "cine geometry", P::Geom, {image}, TargetUse{T::Depth}, {G::Frame, G::SceneIo}, S::Geometry,
     Marks::Both, "geom", encode::geometry},
    {PassId::Splat, "cine splat", {}, {}, none, {G::Frame, G::Particles}, S::Splat, Marks::Both, "actors",
     encode::splat},
    {PassId::TextParticles, "text particles", {}, {}, none, {G::Frame, G::Particles}, {}, Marks::Both, "actors",
     encode::text_particles},
    {PassId::Dancers, "dancers", {}, {}, none, {G::Frame, G::Particles}, {}, Marks::Both, "actors", encode::dancers},
    {PassId::Resolve, "cine resolve", P::Resolve, {kept(T::Image), TargetUse{T::LinearDepth}}, none,
     {G::Frame, G::Particles}, S::Resolve, Marks::Both, "post", encode::full_screen},
    {PassId::Fog, "fog", P::Fog, {TargetUse{T::Fog}}, none, {G::Frame, G::SceneIo}, S::Fog, Marks::Begin, "post",
     encode::full_screen},
    {PassId::FogBlurH, "fog blur h", P::FogBlurH, {TargetUse{T::FogB}}, none, {G::Frame, G::Fog}, {}, Marks::Both,
     "post", encode::full_screen},
    {PassId::FogBlurV, "fog blur v", P::FogBlurV, {TargetUse{T::Fog}}, none, {G::Frame, G::FogB}, S::Fog, Marks::End,
     "post", encode::full_screen},
    {PassId::Compose, "compose", P::Compose, {image}, none, {G::Frame, G::Compose}, S::Compose, Marks::Both, "post",
     encode::full_screen},
    {PassId::Taa, "taa", P::Taa, {image}, none, {G::Frame, G::TaaHistory}, S::Taa, Marks::Both, "post",
     encode::full_screen},
    {PassId::DofSeed, "dof seed", P::DofSeed, {TargetUse{T::VfxDepth}}, none, {G::Frame, G::SceneIo}, {}, Marks::Both,
     "vfx", encode::full_screen},
    {PassId::VfxEarly, "vfx", {}, {}, none, {}, S::Vfx, Marks::Both, "vfx", encode::vfx},
    {PassId::Dof, "dof", P::Dof, {image}, none, {G::Frame, G::CurrentImage}, S::Dof, Marks::Both, "vfx",
     encode::full_screen},
    {PassId::WireLate, "cine wire late", P::WireLate, {kept(T::Image)}, kept(T::Depth), {G::Frame, G::SceneIo}, {},
     Marks::Both, "vfx", encode::wire_late},
    {PassId::MotionBlur, "mblur", P::MotionBlur, {image}, none, {G::Frame, G::CurrentImage}, S::MotionBlur,
     Marks::Both, "vfx", encode::full_screen},
    {PassId::VfxLate, "vfx", {}, {}, none, {}, S::Vfx, Marks::Both, "vfx", encode::vfx},
    {PassId::InnerOpen, "inner light", P::InnerOpen, {transparent(T::InnerOpen)}, none,
     {G::Frame, G::ShadowlessIo, G::InnerOpen}, S::Inner, Marks::Begin, "inner", encode::inner_open},
    {PassId::InnerShaft, "inner light", P::InnerShaft, {transparent(T::InnerShaft)}, none,
     {G::Frame, G::ShadowlessIo, G::InnerShaft}, {}, Marks::Both, "inner", encode::full_screen},
    {PassId::InnerComp, "inner light", P::InnerComp, {transparent(T::Image)}, none,
     {G::Frame, G::ShadowlessIo, G::InnerComposite}, {}, Marks::Both, "inner", encode::full_screen},
    {PassId::InnerDust, "inner light", P::InnerDust, {kept(T::Image)}, none,
     {G::Frame, G::ShadowlessIo, G::InnerComposite}, S::Inner, Marks::End, "inner", encode::inner_dust},
    {PassId::Prefilter, "prefilter", P::Prefilter, {TargetUse{T::Bloom}}, none, {G::Frame, G::CurrentImage}, S::Bloom,
     Marks::Begin, {}, encode::full_screen},
    {PassId::Down, "down", P::Down, {TargetUse{T::Bloom}}, none, {G::Frame, G::BloomAbove}, {}, Marks::Both, {},
     encode::full_screen},
    {PassId::Up, "up", P::Up, {kept(T::Bloom)}, none, {G::Frame, G::BloomLevel}, S::Bloom, Marks::End, {},
     encode::full_screen},
    {PassId::Tonemap, "tonemap", P::Tonemap, {TargetUse{T::Output}}, none, {G::Frame, G::TonemapCurrent},
     S::Tonemap, Marks::Both, {}, encode::full_screen},
}};

constexpr bool in_id_order() {
  for (std::size_t i = 0; i < kPasses.size(); ++i) {
    if (static_cast<std::size_t>(kPasses[i].id) != i) return false;
  }
  return true;
}
static_assert(in_id_order(), "the pass table lists every pass once, in PassId order");
}  // namespace pass_table

using pass_table::kPasses;

constexpr const PassEntry& entry_of(PassId id) { return kPasses[static_cast<std::size_t>(id)]; }

}  // namespace render::cine
