#pragma once
// `FrameRecord`: everything the passes of one cinematic frame read, gathered
// by the frame's steps (visuals_frame.cpp) and handed to each pass's encode
// function (pass_encoders.cpp). Render thread only.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/music_frame.hpp"
#include "gpu/objects.hpp"
#include "gpu/pass_timing.hpp"
#include "render/detail/cine/dancers/dancers.hpp"
#include "render/detail/cine/frame_fills.hpp"
#include "render/detail/cine/frame_steps.hpp"
#include "render/detail/cine/passes.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/cine/swarm_frame.hpp"
#include "render/detail/cine/text/layer.hpp"

namespace render::cine {

struct FrameRecord {
  const CinePipelines& set;
  CineResources& resources;
  CineState& state;
  prep::CineScene& scene;
  const gpu::Device& device;
  const gpu::Queue& queue;
  gpu::CommandEncoder& encoder;
  const core::features::MusicFrame& music;
  const gpu::TextureView& output;
  const text::TextLayer* text;
  gpu::PassTimer* timer;
  std::vector<CineModel> models;
  std::vector<ModelItem> items;
  PassConditions conditions;
  std::uint32_t current = 0;
  dancers::Dancers* dancers = nullptr;
  const std::optional<swarm::SwarmContext>* swarm = nullptr;  // the face view the swarm copied
  bool cut_front = false;  // the cut-front pass drew the front layers
  std::optional<InnerLightFrame> inner;
  SparksDrawn sparks;
  frame::math::Vec3 view_forward{0.0f, 0.0f, -1.0f};  // the camera's unit view direction
};

}  // namespace render::cine
