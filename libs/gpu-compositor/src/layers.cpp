// Layers, uploads and the frame itself: the camera, clip and backdrop slots,
// the two compose entry points and `finish`, which draws the frame plan.
#include <fmt/format.h>

#include <algorithm>

#include "objects.hpp"

namespace gpu_compositor {
namespace {

// Indices into `slots_`. The uniform of a slot is `o_->params[slot + 1]`, because params 0 holds
// the identity uniform; the clip in slot 1 therefore uses params 2.
enum Slot : std::size_t { kCamera = 0, kClip = 1, kBackdrop = 2 };

}  // namespace

std::expected<Layer, std::string> Compositor::layer(std::uint32_t width, std::uint32_t height,
                                                    gpu::TextureFormat format, const gpu::Buffer& uniform) {
  using enum gpu::TextureUsageBit;
  auto texture = device_.create_texture(texture_descriptor("layer", width, height, format, CopyDst | TextureBinding));
  if (!texture) return std::unexpected(failed("layer", texture.error()));
  return layer_of(*texture, uniform);
}

// Builds what a draw needs around an existing texture, so uploaded frames and wrapped phone
// pictures end up as the same kind of `Layer`. The group refers to the uniform buffer and not to
// its present contents, so a later `write_uniform` changes placement, key and alpha without a new
// group.
std::expected<Layer, std::string> Compositor::layer_of(const gpu::Texture& texture, const gpu::Buffer& uniform) {
  auto view = texture.create_view();
  if (!view) return std::unexpected(failed("layer view", view.error()));
  gpu::BufferBinding binding{&uniform};
  auto group = device_.create_bind_group({"layer", &o_->layer_group, {{0, &*view}, {1, &o_->linear}, {2, binding}}});
  if (!group) return std::unexpected(failed("layer bind group", group.error()));
  return Layer{texture.width(), texture.height(), texture, *view, *group};
}

void Compositor::write_uniform(const gpu::Buffer& buffer, const LayerUniform& uniform) {
  // A write into a buffer of the right size cannot fail short of a lost
  // device, which the next submission reports.
  (void)queue_.write_buffer(buffer, 0, std::as_bytes(std::span(&uniform, 1)));
}

// Fills the whole texture from tightly packed rows of `width * 4` bytes. The extent comes from the
// layer and not from the frame, so their sizes must match beforehand; `upload` sees to that by
// remaking the layer.
std::expected<void, std::string> Compositor::write_pixels(const Layer& layer, const BgraFrame& frame) {
  auto written = queue_.write_texture({&layer.texture}, std::as_bytes(frame.bytes), {0, layer.width * 4, layer.height},
                                      {layer.width, layer.height, 1});
  if (!written) return std::unexpected(failed("layer upload", written.error()));
  return {};
}

// Puts a processor-side frame and its uniform into a slot, keeping the texture while the size
// stays the same. The frame must already have passed `check_frame`, as it has in `compose` and
// `upload_clip`.
std::expected<void, std::string> Compositor::upload(std::size_t slot, const BgraFrame& frame,
                                                    const std::optional<KeyParams>& key, const Transform& place,
                                                    float alpha) {
  auto& held = slots_.at(slot);
  const gpu::Buffer& uniform = o_->params[slot + 1];
  // A texture left by `compose_shared` came from `surface::wrap`, so it is replaced even when its
  // size matches.
  const bool phone = slot == kCamera && slot0_phone_;
  if (!held || held->width != frame.width || held->height != frame.height || phone) {
    auto made = layer(frame.width, frame.height, gpu::TextureFormat::Bgra8Unorm, uniform);
    if (!made) return std::unexpected(made.error());
    held = std::move(*made);
    // Left set, the flag would force a new texture on every following frame.
    if (slot == kCamera) slot0_phone_ = false;
  }
  if (auto written = write_pixels(*held, frame); !written) return written;
  write_uniform(uniform, uniform_key(place.fit(static_cast<float>(frame.width), static_cast<float>(frame.height)), key,
                                     place, alpha, key ? 1.0f : 0.0f));
  return {};
}

std::expected<void, std::string> Compositor::compose(const BgraFrame& camera, const Transform& place,
                                                     const std::optional<ClipFrame>& clip,
                                                     std::vector<std::uint8_t>& out,
                                                     std::vector<std::uint8_t>* preview) {
  if (auto checked = check_frame(camera); !checked) return checked;
  if (auto uploaded = upload(kCamera, camera, settings.camera_key, place, 1.0f); !uploaded) return uploaded;
  return finish(clip, out, preview);
}

// The counterpart of `compose` for a `PhoneFrame`: `surface::copy_in` brings the picture in
// instead of an upload from bytes, and from `finish` on both run the same code.
std::expected<void, std::string> Compositor::compose_shared(const PhoneFrame& camera, const Transform& place,
                                                            const std::optional<ClipFrame>& clip,
                                                            std::vector<std::uint8_t>& out,
                                                            std::vector<std::uint8_t>* preview) {
  if (camera.width == 0 || camera.height == 0) return std::unexpected(std::string("empty phone frame"));
  const gpu::Buffer& uniform = o_->params[kCamera + 1];
  // The pixels are copied in at every use, so a texture of the picture's size
  // serves every new picture; only a size change makes a new one.
  const auto& held = slots_[kCamera];
  // `slot0_phone_` is part of the test because a layer made by `upload` may have the right size
  // and still not be a wrapped texture.
  if (!held || !slot0_phone_ || held->width != camera.width || held->height != camera.height) {
    auto texture = surface::wrap(device_, camera);
    if (!texture) return std::unexpected(texture.error());
    auto made = layer_of(*texture, uniform);
    if (!made) return std::unexpected(made.error());
    slots_[kCamera] = std::move(*made);
    slot0_phone_ = true;
  }
  // The copy goes ahead of the submission made in `finish`, or the frame would be drawn from the
  // previous picture.
  if (auto copied = surface::copy_in(queue_, camera, slots_[kCamera]->texture); !copied) return copied;
  write_uniform(uniform,
                uniform_key(place.fit(static_cast<float>(camera.width), static_cast<float>(camera.height)),
                            settings.camera_key, place, 1.0f, settings.camera_key ? 1.0f : 0.0f));
  return finish(clip, out, preview);
}

std::expected<void, std::string> Compositor::upload_clip(const ClipFrame& clip) {
  if (auto checked = check_frame(clip.frame); !checked) return checked;
  const std::optional<KeyParams> key = settings.clip_green ? std::optional(kDefaultKey) : std::nullopt;
  const float alpha = std::clamp(clip.alpha, 0.0f, 1.0f);
  const gpu::Buffer& uniform = o_->params[kClip + 1];
  const auto& held = slots_[kClip];
  // `clip_unchanged` is the caller's word that the pixels are those already held; the contents are
  // not compared. A missing layer or another size overrides it. The uniform is still written,
  // since alpha or key may have changed while the picture did not.
  if (settings.clip_unchanged && held && held->width == clip.frame.width && held->height == clip.frame.height) {
    write_uniform(uniform, uniform_key({1, 1}, key, Transform{}, alpha, key ? 1.0f : 0.0f));
  } else {
    ++counters.clip_uploads;
    if (auto uploaded = upload(kClip, clip.frame, key, Transform{}, alpha); !uploaded) return uploaded;
  }
  // This has to follow the branches above: it overwrites the uniform they wrote, and the last
  // write before the submission is what the draw sees. Light on black therefore wins over the
  // green key when both are set.
  if (settings.clip_light_on_black)
    write_uniform(uniform, uniform_key({1, 1}, std::nullopt, Transform{}, alpha,
                                       static_cast<float>(KeyMode::LightOnBlack)));
  return {};
}

// Turns the compositor's state into the flags and slot numbers that `plan_frame` works from.
// `effect_group` dereferences optionals without testing them, so a flag may be set only when the
// objects behind its entry exist.
PlanInputs Compositor::plan_inputs(bool clip) const {
  PlanInputs in;
  in.mask = mask_.has_value();
  in.clip = clip;
  in.cut_without_clip = settings.cut_without_clip;
  in.clip_under_person = settings.clip_under_person;
  in.camera_key = settings.camera_key.has_value();
  in.backdrop = slots_[kBackdrop].has_value();
  // Slots are pushed in rising order and `plan_frame` keeps it, so among the back scenes, or among
  // the front ones, a higher slot is drawn over a lower one.
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].layer && scenes_[i].shown) in.scene_slots.push_back(i);
  in.scene_backs = scene_backs_;
  for (std::size_t i = 0; i < kFxClipSlots; ++i) {
    const FxSlot& fx = fx_[i];
    // A placed clip of alpha 0 is not drawn at all.
    if (fx.layer && !(fx.place && fx.placed_alpha <= 0))
      in.effect_clips.push_back({i, fx.clip.front, fx.clip.screen});
  }
  in.fill = fill_ && fill_cut_;
  in.aura = aura_cut_.has_value();
  in.sprite = sprite_ && sprite_placed_;
  in.lines = line_count_ > 0;
  in.pictures = pictures_shown_;
  in.overlay = overlay_.has_value();
  in.stinger = stinger_showing_ && stinger_[stinger_index_].has_value();
  if (grade_gpu_ && grade_.mode == GradeTarget::PerLayer) in.grade = GradeMode::PerLayer;
  // Without a target texture the whole-frame grade is not asked for, because `draw_plan` would
  // dereference `grade_target_`.
  if (grade_gpu_ && grade_.mode == GradeTarget::WholeFrame && grade_target_) in.grade = GradeMode::WholeFrame;
  return in;
}

// Finds the bind group for one plan entry. Simple layers carry their own; the cut ones get theirs
// from `cut_group`, which takes a picture and a strength buffer. Person and aura both use the
// camera texture, with different buffers, while the fill uses its own picture.
std::expected<gpu::BindGroup, std::string> Compositor::effect_group(const PlanEntry& entry) {
  auto missing = [&] {
    return std::unexpected(fmt::format("no layer to draw for plan entry {}", static_cast<int>(entry.layer)));
  };
  switch (entry.layer) {
    case PlanLayer::Camera: return slots_[kCamera]->group;
    case PlanLayer::Backdrop: return slots_[kBackdrop]->group;
    case PlanLayer::Clip: return slots_[kClip]->group;
    case PlanLayer::Scene: return scenes_[entry.slot].layer->group;
    case PlanLayer::Picture: return pictures_[entry.slot].layer->group;
    case PlanLayer::Overlay: return overlay_->group;
    case PlanLayer::Person: return cut_group(slots_[kCamera]->texture, o_->cutout_strength);
    case PlanLayer::Fill: return cut_group(fill_->texture, *fill_cut_);
    case PlanLayer::Aura: return cut_group(slots_[kCamera]->texture, *aura_cut_);
    case PlanLayer::EffectClip: return fx_[entry.slot].layer->group;
    case PlanLayer::Sprite: return sprite_->group;
    case PlanLayer::Lines: return lines_group_;
    case PlanLayer::Stinger: return stinger_[stinger_index_]->group;
  }
  return missing();
}

// Records the plan into `encoder` and submits nothing. Entries are drawn in list order, so a later
// one lies over an earlier one.
std::expected<void, std::string> Compositor::draw_plan(gpu::CommandEncoder& encoder, const FramePlan& plan) {
  // Every group is found before the pass opens, so a missing one leaves no pass half drawn.
  std::vector<gpu::BindGroup> groups;
  groups.reserve(plan.entries.size());
  for (const PlanEntry& entry : plan.entries) {
    auto group = effect_group(entry);
    if (!group) return std::unexpected(group.error());
    groups.push_back(*group);
  }
  const bool whole_frame = plan.whole_frame_grade;
  // The stinger covers the finished frame: with a whole-frame grade it is drawn after the grade.
  const bool stinger = !plan.entries.empty() && plan.entries.back().layer == PlanLayer::Stinger;
  // With five entries ending in the stinger and a whole-frame grade, entries 0 to 3 go to the
  // first pass and entry 4 to the second. Without that grade all five go to the first.
  const std::size_t graded_entries = plan.entries.size() - (whole_frame && stinger ? 1 : 0);
  auto draw = [&](gpu::RenderPassEncoder& pass, std::size_t i) {
    pass.set_pipeline(o_->pipeline(plan.entries[i].pipeline));
    pass.set_bind_group(0, groups[i]);
    if (plan.entries[i].graded) pass.set_bind_group(1, grade_gpu_->group);
    pass.draw(3);
  };
  // A whole-frame grade samples the composed picture, and a texture cannot be sampled and rendered
  // to in the same pass, so the layers first go to a target of their own.
  const gpu::TextureView& into = whole_frame ? grade_target_->view : o_->output.view;
  auto pass = encoder.begin_render_pass(
      {"compose", {{&into, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 1}}}});
  for (std::size_t i = 0; i < graded_entries; ++i) draw(pass, i);
  pass.end();
  if (whole_frame) {
    auto graded = encoder.begin_render_pass(
        {"grade", {{&o_->output.view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 1}}}});
    graded.set_pipeline(o_->pipeline(Pipeline::GradeFrame));
    graded.set_bind_group(0, grade_target_group_);
    graded.set_bind_group(1, grade_gpu_->group);
    graded.draw(3);
    for (std::size_t i = graded_entries; i < plan.entries.size(); ++i) draw(graded, i);
    graded.end();
  }
  return {};
}

// The common end of `compose` and `compose_shared`. With `surface_only` set it submits the drawing
// and leaves `out` and `preview` untouched; `present` can then draw the result to a surface.
std::expected<void, std::string> Compositor::finish(const std::optional<ClipFrame>& clip,
                                                    std::vector<std::uint8_t>& out,
                                                    std::vector<std::uint8_t>* preview) {
  if (clip)
    if (auto uploaded = upload_clip(*clip); !uploaded) return uploaded;
  auto encoder = device_.create_command_encoder("compose");
  const CutUniform strength{mask_ ? cut_strength_ : 0.0f, 0.0f, 50.0f, settings.edge_refine ? 1.0f : 0.0f};
  (void)queue_.write_buffer(o_->cutout_strength, 0, std::as_bytes(std::span(strength)));
  if (!slots_[kCamera]) return std::unexpected(std::string("no camera layer"));
  // The camera's size may have changed since the fill was set.
  write_cover_scale();

  if (auto drawn = draw_plan(encoder, plan_frame(plan_inputs(clip.has_value()))); !drawn) return drawn;
  if (!settings.surface_only) return read_out(encoder, out, preview);

  // This frame is not read back, so an older pending copy is dropped; otherwise `latest` would
  // hand out that older frame instead of this one.
  cancel_pending();
  auto commands = encoder.finish();
  if (!commands) return std::unexpected(failed("compose", commands.error()));
  if (auto submitted = queue_.submit(*commands); !submitted) return std::unexpected(failed("compose", submitted.error()));
  return {};
}

}  // namespace gpu_compositor
