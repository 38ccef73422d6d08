#pragma once
// The cinematic render pipelines: their typed names and, GPU-free, what each
// is made of. Code asks the pipeline set for `Pipeline::Fog`, never for a
// label spelled again by hand. A pipeline a pass draws with is described in
// that pass's table entry (pass_table.hpp); the few that only the frame's
// own drawing steps use are described in `kStepPipelines` below. The set
// makes them in `Pipeline` order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace render::cine {

// In the order the set makes them (the labels the GPU layer keeps follow it).
enum class Pipeline : std::uint8_t {
  VfxDraw,
  VfxCopy,
  InnerOpen,
  InnerShaft,
  InnerComp,
  InnerDust,
  Shadow,
  ShadowModel,
  GeomModel,
  Wire,
  BgGrid,
  Eyes,
  WireXray,
  WireBurst,
  WireLate,
  WireLateXray,
  WireGlow,
  GlowH,
  GlowV,
  Geom,
  Sky,
  Resolve,
  Fog,
  FogBlurH,
  FogBlurV,
  Compose,
  Taa,
  Dof,
  DofSeed,
  MotionBlur,
  Prefilter,
  Down,
  Up,
  Tonemap,
};

inline constexpr std::size_t kPipelineCount = static_cast<std::size_t>(Pipeline::Tonemap) + 1;

// The shader module a pipeline's programs come from.
enum class Module : std::uint8_t { Geom, Particles, Post, Vfx, Inner };
// The pipeline layout: [frame, io], [frame, particles], [frame, io, inner
// light] or the effects' own.
enum class Layout : std::uint8_t { Geometry, Particles, Inner, Vfx };
// The vertex buffers it reads; none: the vertex program makes its vertices.
enum class Vertices : std::uint8_t { None, World, Model, Wire };
enum class Format : std::uint8_t { Hdr, R16, Rg16, R32 };  // Hdr: Rgba16Float
enum class Blend : std::uint8_t { Replace, Premultiplied, Additive, Min, Max };
// Its depth state: none, the shadow map's biased write, a write with less or
// less-equal, a test without write, or an overlay that always passes.
enum class DepthUse : std::uint8_t { None, Shadow, WriteLess, WriteLessEqual, Test, Overlay };

struct ColourOut {
  Format format = Format::Hdr;
  Blend blend = Blend::Replace;
};

// What the set makes a pipeline from; an empty label: no pipeline.
struct PipelineRecipe {
  std::string_view label;  // what the GPU layer and error messages show
  Module module = Module::Geom;
  Layout layout = Layout::Geometry;
  std::string_view vertex;
  std::string_view fragment;  // empty: depth only, no fragment stage
  Vertices vertices = Vertices::None;
  std::array<std::optional<ColourOut>, 2> colour{};
  DepthUse depth = DepthUse::None;
};

struct NamedRecipe {
  Pipeline name;
  PipelineRecipe recipe;
};

namespace recipes {
constexpr ColourOut hdr{};
constexpr ColourOut additive{Format::Hdr, Blend::Additive};
// A program over the whole target from the post module: one triangle, no depth.
constexpr PipelineRecipe full_screen(std::string_view label, std::string_view fragment, ColourOut out = hdr) {
  return {label, Module::Post, Layout::Geometry, "vs_full", fragment, Vertices::None, {out}, DepthUse::None};
}
// An additive wire draw from the geometry module.
constexpr PipelineRecipe wire(std::string_view label, std::string_view vertex, std::string_view fragment,
                              DepthUse depth) {
  return {label, Module::Geom, Layout::Geometry, vertex, fragment, Vertices::Wire, {additive}, depth};
}
}  // namespace recipes

// The pipelines no pass owns: the effects draw and copy with their own, and
// the geometry and wire steps draw the shadowed models, the wires, the
// background grid, the eyes and the sky inside passes whose entries name
// another pipeline.
inline constexpr std::array<NamedRecipe, 10> kStepPipelines{{
    {Pipeline::VfxDraw,
     {"vfx draw", Module::Vfx, Layout::Vfx, "vs_quad", "fs_vfx", Vertices::None,
      {ColourOut{Format::Hdr, Blend::Premultiplied}, ColourOut{Format::R16, Blend::Min}}}},
    {Pipeline::VfxCopy, {"vfx copy", Module::Vfx, Layout::Vfx, "vs_full", "fs_copy", Vertices::None, {recipes::hdr}}},
    {Pipeline::ShadowModel,
     {"cine shadow model", Module::Geom, Layout::Geometry, "vs_shadow_model", {}, Vertices::Model, {},
      DepthUse::Shadow}},
    {Pipeline::Wire, recipes::wire("cine wire", "vs_wire", "fs_wire", DepthUse::Test)},
    {Pipeline::BgGrid,
     {"cine bg grid", Module::Geom, Layout::Geometry, "vs_bggrid", "fs_bggrid", Vertices::None, {recipes::additive},
      DepthUse::WriteLessEqual}},
    {Pipeline::Eyes,
     {"cine eyes", Module::Geom, Layout::Geometry, "vs_eye", "fs_eye", Vertices::None, {recipes::hdr},
      DepthUse::WriteLess}},
    {Pipeline::WireXray, recipes::wire("cine wire xray", "vs_wire", "fs_wire", DepthUse::Overlay)},
    {Pipeline::WireBurst, recipes::wire("cine wire burst", "vs_wire", "fs_wire", DepthUse::WriteLessEqual)},
    {Pipeline::WireLateXray, recipes::wire("cine wire late xray", "vs_wire_late", "fs_wire", DepthUse::Overlay)},
    {Pipeline::Sky,
     {"cine sky", Module::Geom, Layout::Geometry, "vs_sky", "fs_sky", Vertices::None, {recipes::hdr}, DepthUse::Test}},
}};

// The pipeline labelled `label`, for tables that name pipelines as the GPU
// layer shows them; an unknown label is a programming fault.
Pipeline pipeline_labelled(std::string_view label);

}  // namespace render::cine
