#pragma once
// The names of the cinematic render pipelines, as typed values: code asks the
// pipeline set for `Pipeline::Fog`, never for a label spelled again by hand.
// The label is what the GPU layer and error messages show.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace render::cine {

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

inline constexpr std::array<std::string_view, 34> kPipelineLabels{
    "vfx draw",        "vfx copy",       "inner open",      "inner shaft",     "inner comp",
    "inner dust",      "cine shadow",    "cine shadow model", "cine geom model", "cine wire",
    "cine bg grid",    "cine eyes",      "cine wire xray",  "cine wire burst", "cine wire late",
    "cine wire late xray", "cine wire glow", "cine glow h",  "cine glow v",     "cine geom",
    "cine sky",        "cine resolve",   "cine fog",        "cine fog blur h", "cine fog blur v",
    "cine compose",    "cine taa",       "cine dof",        "cine dof seed",   "cine mblur",
    "cine prefilter",  "cine down",      "cine up",         "cine tonemap"};
static_assert(kPipelineLabels.size() == static_cast<std::size_t>(Pipeline::Tonemap) + 1);

constexpr std::string_view label_of(Pipeline p) { return kPipelineLabels[static_cast<std::size_t>(p)]; }

// The pipeline labelled `label`, for tables that name pipelines as the GPU
// layer shows them; an unknown label is a programming fault.
Pipeline pipeline_labelled(std::string_view label);

}  // namespace render::cine
