// The room effects and the person cut-out as the compositor holds them: the
// colour cube and grade, the mask, the fill and aura, the light lines, the
// two effect clips with their write handles, the sprite, and the cache of
// cut-out bind groups. No setter draws; the frame plan draws what is held.
#include <fmt/format.h>

#include <algorithm>

#include "objects.hpp"

namespace gpu_compositor {
namespace {

using enum gpu::BufferUsageBit;

// The cube of edge 2 that leaves every colour as it is.
constexpr std::array<std::uint8_t, 32> kIdentityCube = [] {
  // The bits of the texel index are its coordinates: bit 0 is x and red, bit 1 y and green, bit 2
  // z and blue. Texel 5 is binary 101, so it becomes (255, 0, 255, 255), full red and blue.
  std::array<std::uint8_t, 32> texels{};
  for (std::size_t i = 0; i < 8; ++i) {
    texels[i * 4 + 0] = (i & 1) ? 255 : 0;
    texels[i * 4 + 1] = (i & 2) ? 255 : 0;
    texels[i * 4 + 2] = (i & 4) ? 255 : 0;
    texels[i * 4 + 3] = 255;
  }
  return texels;
}();

// The edge is checked first, which bounds the product below. The size must then match exactly,
// four bytes per texel: an edge of 16 needs 16 * 16 * 16 * 4 = 16384 bytes.
bool valid_cube(const Lut& lut) {
  if (lut.edge < kMinLutEdge || lut.edge > kMaxLutEdge) return false;
  return lut.texels.size() == std::size_t{lut.edge} * lut.edge * lut.edge * 4;
}

float unit(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// Refuses a picture that is not the size the handle was made for, or too short for it; surplus
// bytes are ignored. Rows must be packed, `width * 4` bytes apart. False also reports a failed
// queue write.
bool FxTarget::write(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height) const {
  const std::size_t bytes = std::size_t{width} * height * 4;
  if (width != width_ || height != height_ || bgra.size() < bytes) return false;
  return queue_
      .write_texture({&texture_}, std::as_bytes(bgra.first(bytes)), {0, width * 4, height}, {width, height, 1})
      .has_value();
}

// An absent or malformed cube is replaced by the identity cube, so grading goes on without a
// colour table. That cube is uploaded with edge `kMinLutEdge`, which therefore has to be 2 to
// match its 32 bytes.
void Compositor::set_lut(const std::optional<Lut>& lut) {
  const bool valid = lut && valid_cube(*lut);
  const std::span<const std::uint8_t> texels = valid ? lut->texels : std::span<const std::uint8_t>(kIdentityCube);
  const std::uint32_t n = valid ? lut->edge : kMinLutEdge;
  // A cube of the same edge reuses texture, buffer and group. Another edge makes a new grade
  // buffer too, so `set_grade` has to follow to fill it with the grade numbers and the new edge.
  if (!grade_gpu_ || grade_gpu_->edge != n) {
    auto d = texture_descriptor("lut", n, n, gpu::TextureFormat::Rgba8Unorm,
                                gpu::TextureUsageBit::CopyDst | gpu::TextureUsageBit::TextureBinding);
    d.size.depth_or_array_layers = n;
    d.dimension = gpu::TextureDimension::D3;
    auto texture = device_.create_texture(d);
    if (!texture) return;  // without a cube the frame stays ungraded
    auto view = texture->create_view();
    auto buffer = device_.create_buffer({"grade", sizeof(GradeUniform), Uniform | CopyDst, false});
    if (!view || !buffer) return;
    auto group =
        device_.create_bind_group({"grade", &o_->grade_group, {{0, &*view}, {1, gpu::BufferBinding{&*buffer}}}});
    if (!group) return;
    // Replaced only when every part was made; after a failure the earlier cube, if there was one,
    // stays in use.
    grade_gpu_ = GradeGpu{*texture, *buffer, *group, n};
  }
  (void)queue_.write_texture({&grade_gpu_->lut}, std::as_bytes(texels), {0, 4 * n, n}, {n, n, n});
}

std::optional<std::uint32_t> Compositor::lut_edge() const {
  if (!grade_gpu_) return std::nullopt;
  return grade_gpu_->edge;
}

// Stores the grade and writes its uniform, making an identity cube if none is held. An amount of
// zero or less counts as Off, and so does NaN, because the test is written as a negated
// comparison.
void Compositor::set_grade(const Grade& grade) {
  grade_ = grade;
  if (grade.mode == GradeTarget::Off || !(grade.amount > 0)) {
    grade_.mode = GradeTarget::Off;
    // Gives back the full-size texture that only whole-frame grading needs.
    grade_target_.reset();
    return;
  }
  if (!grade_gpu_) set_lut(std::nullopt);
  if (!grade_gpu_) return;
  // Spare fourth components carry single numbers: the amount, capped at 1, beside the lift, the
  // cube's edge beside the gamma and the tint mix beside the tint.
  const GradeUniform g{{grade.lift[0], grade.lift[1], grade.lift[2], std::min(grade.amount, 1.0f)},
                       {grade.gamma[0], grade.gamma[1], grade.gamma[2], static_cast<float>(grade_gpu_->edge)},
                       {grade.gain[0], grade.gain[1], grade.gain[2], 0.0f},
                       {grade.tint[0], grade.tint[1], grade.tint[2], unit(grade.tint_mix)}};
  (void)queue_.write_buffer(grade_gpu_->buffer, 0, std::as_bytes(std::span(&g, 1)));
  // Grading the finished frame reads one full-size texture while drawing to another, so this mode
  // needs a second target. It is made once and reused until grading is turned off.
  if (grade.mode != GradeTarget::WholeFrame || grade_target_) return;
  auto made = target(device_, kOutW, kOutH, gpu::TextureFormat::Rgba8Unorm);
  if (!made) return;
  gpu::BufferBinding identity{&o_->params[0]};
  auto group =
      device_.create_bind_group({"layer", &o_->layer_group, {{0, &made->view}, {1, &o_->linear}, {2, identity}}});
  if (!group) return;
  grade_target_ = *made;
  grade_target_group_ = *group;
}

// Takes a mask of one byte per pixel with packed rows. A missing, empty or wrongly sized mask
// removes the held one, after which `cut_group` returns an error.
void Compositor::set_mask(const std::optional<PersonMask>& mask) {
  if (!mask || mask->width == 0 || mask->height == 0 ||
      mask->bytes.size() != std::size_t{mask->width} * mask->height) {
    mask_.reset();
    // Cached groups refer to the mask's view and would keep its texture in use.
    cut_cache_.clear();
    return;
  }
  if (!mask_ || mask_->width != mask->width || mask_->height != mask->height) {
    // Dropped first, so a failure below leaves no mask rather than one of the old size. Cached
    // groups of the old texture can stay: `cut_group` compares the mask texture and no longer
    // matches them.
    mask_.reset();
    auto texture = device_.create_texture(texture_descriptor(
        "mask", mask->width, mask->height, gpu::TextureFormat::R8Unorm,
        gpu::TextureUsageBit::CopyDst | gpu::TextureUsageBit::TextureBinding));
    if (!texture) return;
    auto view = texture->create_view();
    if (!view) return;
    mask_ = MaskGpu{*texture, *view, mask->width, mask->height, {}};
  }
  // `written` is empty for a new texture, so its first mask is uploaded; after that, a mask equal
  // to the last one costs a comparison and no upload.
  if (!std::ranges::equal(mask_->written, mask->bytes)) {
    mask_->written.assign(mask->bytes.begin(), mask->bytes.end());
    ++counters.mask_writes;
    (void)queue_.write_texture({&mask_->texture}, std::as_bytes(mask->bytes), {0, mask->width, mask->height},
                               {mask->width, mask->height, 1});
  }
  // Outside the comparison, so a new strength takes effect even with unchanged pixels.
  cut_strength_ = unit(mask->strength);
}

// Makes a layer of the frame's size with its own uniform buffer, and hands that buffer back
// through `params` for later placement writes. `params` is set only on success. The pixels are not
// copied; callers follow with `write_pixels`.
std::expected<Layer, std::string> Compositor::effect_layer(const BgraFrame& frame, gpu::Buffer& params,
                                                           const char* label) {
  auto buffer = device_.create_buffer({label, sizeof(LayerUniform), Uniform | CopyDst, false});
  if (!buffer) return std::unexpected(failed(label, buffer.error()));
  auto made = layer(frame.width, frame.height, gpu::TextureFormat::Bgra8Unorm, *buffer);
  if (!made) return made;
  params = *buffer;
  return made;
}

// Writes the fill's strength and the scale that makes it cover the camera picture without
// distortion. A 2:1 fill behind a 1:1 camera gives (0.5, 1), half its width; a 1:1 fill behind a
// 2:1 camera gives (1, 0.5). The result depends on the size in `slots_[0]`, so it goes stale when
// that changes. Without a fill or camera picture the scale stays (1, 1).
void Compositor::write_cover_scale() {
  if (!fill_cut_) return;
  std::array<float, 2> cover{1, 1};
  if (fill_ && slots_[0] && fill_->height > 0 && slots_[0]->height > 0) {
    const float fa = static_cast<float>(fill_->width) / static_cast<float>(fill_->height);
    const float ca = static_cast<float>(slots_[0]->width) / static_cast<float>(slots_[0]->height);
    cover = fa > ca ? std::array{ca / fa, 1.0f} : std::array{1.0f, fa / ca};
  }
  // A strength of 1 becomes 0.35, the most this uniform carries.
  const CutUniform cut{unit(fill_strength_) * 0.35f, 0.0f, cover[0], cover[1]};
  (void)queue_.write_buffer(*fill_cut_, 0, std::as_bytes(std::span(cut)));
}

// Off drops everything held. Otherwise a fill without a picture keeps the held one and updates
// only strength and aura. A failed picture returns before the strength or cut buffers change.
std::expected<void, std::string> Compositor::set_fill(const Fill& fill) {
  if (fill.mode == FillMode::Off) {
    fill_.reset();
    fill_cut_.reset();
    aura_cut_.reset();
    return {};
  }
  if (fill.picture) {
    if (auto checked = check_frame(*fill.picture); !checked) return checked;
    // The texture is remade only when the size changes, so a moving fill of constant size just
    // rewrites pixels.
    if (!fill_ || fill_->width != fill.picture->width || fill_->height != fill.picture->height) {
      gpu::Buffer params;
      auto made = effect_layer(*fill.picture, params, "fill params");
      if (!made) return std::unexpected(made.error());
      fill_ = std::move(*made);
      fill_params_ = params;
    }
    if (auto written = write_pixels(*fill_, *fill.picture); !written) return written;
  }
  fill_strength_ = fill.strength;
  if (!fill_cut_) {
    auto made = device_.create_buffer({"fill cut", sizeof(CutUniform), Uniform | CopyDst, false});
    if (!made) return std::unexpected(failed("fill cut", made.error()));
    fill_cut_ = *made;
  }
  // Comes after the buffer is made, since `write_cover_scale` does nothing without one.
  write_cover_scale();
  if (fill.mode != FillMode::FillWithAura) {
    aura_cut_.reset();
    return {};
  }
  // A new buffer on each call, so `cut_group` finds no cached group for it and builds one. The
  // member is replaced last; if creation fails, the earlier aura stays.
  auto aura = device_.create_buffer({"aura cut", sizeof(CutUniform), Uniform | CopyDst, false});
  if (!aura) return std::unexpected(failed("aura cut", aura.error()));
  const CutUniform cut{fill.aura_colour[0], fill.aura_colour[1], fill.aura_colour[2],
                       std::clamp(fill.aura_width, 0.0f, kMaxAuraWidth)};
  (void)queue_.write_buffer(*aura, 0, std::as_bytes(std::span(cut)));
  aura_cut_ = *aura;
  return {};
}

// Lines beyond `kMaxLines` are dropped. An empty list only sets the count to zero and keeps the
// buffer and group for the next use; if either cannot be made, the count returns to zero so that
// no line is counted without them.
void Compositor::set_lines(std::span<const Line> lines) {
  line_count_ = std::min(lines.size(), kMaxLines);
  if (line_count_ == 0) return;
  if (!lines_buffer_) {
    auto buffer = device_.create_buffer({"lines", sizeof(LinesUniform), Uniform | CopyDst, false});
    if (!buffer) {
      line_count_ = 0;
      return;
    }
    auto group = device_.create_bind_group({"lines", &o_->lines_group, {{0, gpu::BufferBinding{&*buffer}}}});
    if (!group) {
      line_count_ = 0;
      return;
    }
    lines_buffer_ = *buffer;
    lines_group_ = *group;
  }
  LinesUniform l{};
  l.head = {static_cast<float>(line_count_), kOutputWidth, kOutputHeight, 0.0f};
  for (std::size_t i = 0; i < line_count_; ++i) {
    l.v[i * 3] = lines[i].ends;
    l.v[i * 3 + 1] = lines[i].colour;
    l.v[i * 3 + 2] = {lines[i].width * kOutputWidth, lines[i].glow * kOutputWidth, 0.0f, 0.0f};
  }
  (void)queue_.write_buffer(*lines_buffer_, 0, std::as_bytes(std::span(&l, 1)));
}

// No clip empties the slot and forgets its placement. A clip without a frame changes only the
// settings of the picture already held, and is ignored when there is none. The placement from
// `place_fx` survives new frames.
std::expected<void, std::string> Compositor::fx_clip(std::size_t slot, const std::optional<FxClipFrame>& clip) {
  if (slot >= kFxClipSlots) return std::unexpected(fmt::format("no effect clip slot {}", slot));
  FxSlot& fx = fx_[slot];
  if (!clip) {
    fx.layer.reset();
    fx.place.reset();
    fx.placed_alpha = 1;
    return {};
  }
  if (clip->frame) {
    const BgraFrame& frame = *clip->frame;
    if (auto checked = check_frame(frame); !checked) return checked;
    if (!fx.layer || fx.layer->width != frame.width || fx.layer->height != frame.height) {
      gpu::Buffer params;
      auto made = effect_layer(frame, params, "fx clip params");
      if (!made) return std::unexpected(made.error());
      fx.layer = std::move(*made);
      fx.params = params;
    }
    if (auto written = write_pixels(*fx.layer, frame); !written) return written;
  }
  if (fx.layer) {
    fx.clip = clip->clip;
    write_fx_uniform(slot);
  }
  return {};
}

// The slot must hold a layer, which both callers check. Combines the clip's settings with its
// placement into the uniform of that slot.
void Compositor::write_fx_uniform(std::size_t slot) {
  const FxSlot& fx = fx_[slot];
  const float key = static_cast<float>(fx.clip.packed ? KeyMode::PackedAlpha : KeyMode::None);
  // A packed frame's colour is its left half.
  const float w = static_cast<float>(fx.layer->width) / (fx.clip.packed ? 2.0f : 1.0f);
  // The height is not halved, as packing is side by side: a packed 3840 x 1080 frame is fitted as
  // 1920 x 1080.
  const float h = static_cast<float>(fx.layer->height);
  const Transform place = fx.place.value_or(Transform{});
  // The placement's alpha counts only while there is a placement: 0.8 for the clip and 0.5 for the
  // placement give 0.4.
  const float alpha = unit(fx.place ? fx.clip.alpha * fx.placed_alpha : fx.clip.alpha);
  write_uniform(fx.params, uniform_key(place.fit(w, h), std::nullopt, place, alpha, key));
}

// May come before the clip: the values are kept and `fx_clip` applies them when a picture arrives.
// No placement means the whole output.
void Compositor::place_fx(std::size_t slot, const std::optional<Transform>& placement, float alpha) {
  if (slot >= kFxClipSlots) return;
  fx_[slot].place = placement;
  fx_[slot].placed_alpha = unit(alpha);
  if (fx_[slot].layer) write_fx_uniform(slot);
}

// The pointer leads into the slot itself, so it must not be kept across an `fx_clip` call that
// empties or resizes it.
const Layer* Compositor::fx_layer(std::size_t slot) const {
  return slot < kFxClipSlots && fx_[slot].layer ? &*fx_[slot].layer : nullptr;
}

// `kFillTarget` selects the fill picture, other values an effect slot. The handle is made for the
// size held now; after a change of size a new one has to be fetched.
std::optional<FxTarget> Compositor::fx_target(std::size_t slot) const {
  const Layer* held = slot == kFillTarget ? (fill_ ? &*fill_ : nullptr) : fx_layer(slot);
  if (!held) return std::nullopt;
  return FxTarget(queue_, held->texture, held->width, held->height);
}

// The old sprite goes first, so a failure leaves none. A new sprite is not shown until
// `place_sprite` is called, because its uniform buffer is new and unwritten.
std::expected<void, std::string> Compositor::set_sprite(const std::optional<BgraFrame>& picture) {
  sprite_.reset();
  sprite_placed_ = false;
  if (!picture) return {};
  if (auto checked = check_frame(*picture); !checked) return checked;
  gpu::Buffer params;
  auto made = effect_layer(*picture, params, "sprite params");
  if (!made) return std::unexpected(made.error());
  if (auto written = write_pixels(*made, *picture); !written) return written;
  sprite_ = std::move(*made);
  sprite_params_ = params;
  return {};
}

// Hides the sprite unless it has a placement, a picture and an alpha above zero; the picture is
// kept for a later call.
void Compositor::place_sprite(const std::optional<Transform>& placement, float alpha) {
  sprite_placed_ = false;
  if (!placement || !sprite_ || !(alpha > 0)) return;
  write_uniform(sprite_params_,
                uniform_key(placement->fit(static_cast<float>(sprite_->width), static_cast<float>(sprite_->height)),
                            std::nullopt, *placement, std::min(alpha, 1.0f),
                            static_cast<float>(KeyMode::StraightAlpha)));
  sprite_placed_ = true;
}

// Finds or builds the group that draws `layer_texture` through the mask. Layer, mask and cut
// buffer must all match, since a group is fixed to the resources it was made with.
std::expected<gpu::BindGroup, std::string> Compositor::cut_group(const gpu::Texture& layer_texture,
                                                                 const gpu::Buffer& cut) {
  if (!mask_) return std::unexpected(std::string("no person mask"));
  for (const CutEntry& entry : cut_cache_)
    if (entry.layer == layer_texture && entry.mask == mask_->texture && entry.cut == cut) return entry.group;
  auto view = layer_texture.create_view();
  if (!view) return std::unexpected(failed("cutout view", view.error()));
  // Binding 2 is the camera's uniform, so fill and aura sample in camera picture coordinates.
  auto group = device_.create_bind_group({"cutout",
                                          &o_->cutout_group,
                                          {{0, &*view},
                                           {1, &o_->linear},
                                           {2, gpu::BufferBinding{&o_->params[1]}},
                                           {3, &mask_->view},
                                           {4, gpu::BufferBinding{&cut}}}});
  if (!group) return std::unexpected(failed("cutout bind group", group.error()));
  // A full cache is emptied as a whole; groups still wanted are rebuilt at their next use.
  if (cut_cache_.size() >= kCutCacheSize) cut_cache_.clear();
  cut_cache_.push_back({layer_texture, mask_->texture, cut, *group});
  return *group;
}

}  // namespace gpu_compositor
