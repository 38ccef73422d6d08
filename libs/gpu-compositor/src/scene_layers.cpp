// The pictures the frame holds besides the camera and the clip: the live
// events overlay, the backdrop behind a keyed camera, the scene's items and
// the owner's placed pictures.
#include <algorithm>
#include <chrono>

#include "objects.hpp"

namespace gpu_compositor {

// A span of any length other than kOverlayBytes, an empty one included, removes the overlay, and
// that is how callers clear it. The layer has a fixed size, so it is made once and reused; a
// failed write drops it, so no older picture stays up in its place.
void Compositor::set_overlay(std::span<const std::uint8_t> rgba) {
  if (rgba.size() != kOverlayBytes) {
    overlay_.reset();
    return;
  }
  if (!overlay_) {
    // Binds o_->params[0], the identity uniform the stinger slots also use, because an overlay
    // covers the whole output and needs no placement of its own.
    auto made = layer(kOutW, kOutH, gpu::TextureFormat::Rgba8Unorm, o_->params[0]);
    if (!made) return;  // without its layer the frame simply has no overlay
    overlay_ = std::move(*made);
  }
  if (!write_pixels(*overlay_, {rgba, kOutW, kOutH})) overlay_.reset();
}

// The backdrop lives in slots_[2]. A frame that fails check_frame returns before the upload, so
// the backdrop set earlier stays.
std::expected<void, std::string> Compositor::set_backdrop(const std::optional<BgraFrame>& frame) {
  if (!frame) {
    slots_[2].reset();
    return {};
  }
  if (auto checked = check_frame(*frame); !checked) return checked;
  return upload(2, *frame, std::nullopt, Transform{}, 1.0f);
}

std::expected<void, std::string> Compositor::scene_layer(std::size_t index, const ScenePicture& picture,
                                                         bool straight_alpha, const Transform& place) {
  return scene_layer_keyed(index, picture, straight_alpha, std::nullopt, place);
}

// Fills or moves one scene slot. With pixels it uploads them when the size or version changed;
// without pixels it only rewrites the placement of what the slot already holds.
std::expected<void, std::string> Compositor::scene_layer_keyed(std::size_t index, const ScenePicture& picture,
                                                               bool straight_alpha,
                                                               const std::optional<KeyParams>& key,
                                                               const Transform& place) {
  // Slots are added up to the index, empty and hidden: index 2 on an empty list makes slots 0, 1
  // and 2.
  while (scenes_.size() <= index) {
    auto params = device_.create_buffer(
        {"scene params", sizeof(LayerUniform), gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst, false});
    if (!params) return std::unexpected(failed("scene params", params.error()));
    scenes_.push_back({*params, std::nullopt, 0, false});
  }
  SceneSlot& slot = scenes_[index];
  if (picture.pixels) {
    const BgraFrame& frame = *picture.pixels;
    if (auto checked = check_frame(frame); !checked) return checked;
    const bool same_size = slot.layer && slot.layer->width == frame.width && slot.layer->height == frame.height;
    if (!same_size) {
      // The uniform buffer belongs to the slot, not the layer, so a layer of a new size is bound
      // to the same buffer.
      auto made = layer(frame.width, frame.height, gpu::TextureFormat::Bgra8Unorm, slot.params);
      if (!made) return std::unexpected(made.error());
      slot.layer = std::move(*made);
    }
    // A new texture holds no picture yet, so it is written even when the version is unchanged, for
    // example after scene_hide dropped the layer.
    if (!same_size || slot.version != picture.version) {
      const auto start = std::chrono::steady_clock::now();
      if (auto written = write_pixels(*slot.layer, frame); !written) return written;
      counters.scene_upload_ms +=
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      ++counters.scene_uploads;
      // Stored only after the write succeeded, so a new version whose write failed still differs
      // from the stored one and is tried again.
      slot.version = picture.version;
    }
  }
  // A slot that has no pixels yet, or was hidden since, is not an error; it just stays out of the
  // frame.
  if (!slot.layer) {
    slot.shown = false;
    return {};
  }
  // A key takes precedence over straight alpha when both are given.
  const KeyMode mode = key ? KeyMode::Green : straight_alpha ? KeyMode::StraightAlpha : KeyMode::None;
  // Written on every call that has a layer, which lets a picture move without an upload. The alpha
  // of 1 also ends an earlier scene_fade.
  write_uniform(slot.params,
                uniform_key(place.fit(static_cast<float>(slot.layer->width), static_cast<float>(slot.layer->height)),
                            key, place, 1.0f, static_cast<float>(mode)));
  slot.shown = true;
  return {};
}

// Rewrites only the uniform: no upload, and the shown flag stays as it was. An index past the end
// or a slot without a layer is ignored.
void Compositor::scene_fade(std::size_t index, bool straight_alpha, const Transform& place, float alpha) {
  if (index >= scenes_.size() || !scenes_[index].layer) return;
  SceneSlot& slot = scenes_[index];
  const KeyMode mode = straight_alpha ? KeyMode::StraightAlpha : KeyMode::None;
  write_uniform(slot.params,
                uniform_key(place.fit(static_cast<float>(slot.layer->width), static_cast<float>(slot.layer->height)),
                            std::nullopt, place, std::clamp(alpha, 0.0f, 1.0f), static_cast<float>(mode)));
}

// Drops the texture but keeps the slot and its uniform buffer, so the indexes of later slots do
// not shift.
void Compositor::scene_hide(std::size_t index) {
  if (index >= scenes_.size()) return;
  scenes_[index].layer.reset();
  scenes_[index].shown = false;
}

// Keeps the first count slots and never adds any; a count of 0 empties the scene.
void Compositor::scene_end(std::size_t count) {
  if (scenes_.size() > count) scenes_.resize(count);
}

// Pictures are uploaded on each call, with no version check. The count rises only once a picture
// is ready, so if the third of three fails, the first two remain counted. Slots past the count are
// kept for reuse.
std::expected<void, std::string> Compositor::set_pictures(std::span<const PlacedPicture> pictures) {
  pictures_shown_ = 0;
  for (const PlacedPicture& picture : pictures) {
    const BgraFrame& frame = picture.frame;
    if (auto checked = check_frame(frame); !checked) return checked;
    if (pictures_.size() <= pictures_shown_) {
      auto params = device_.create_buffer(
          {"picture params", sizeof(LayerUniform), gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst, false});
      if (!params) return std::unexpected(failed("picture params", params.error()));
      pictures_.push_back({*params, std::nullopt});
    }
    PictureSlot& slot = pictures_[pictures_shown_];
    if (!slot.layer || slot.layer->width != frame.width || slot.layer->height != frame.height) {
      // Dropped before the new one is made, so a failure leaves the slot empty rather than holding
      // a picture of the wrong size.
      slot.layer.reset();
      auto made = layer(frame.width, frame.height, gpu::TextureFormat::Bgra8Unorm, slot.params);
      if (!made) return std::unexpected(made.error());
      slot.layer = std::move(*made);
    }
    if (auto written = write_pixels(*slot.layer, frame); !written) return written;
    const Transform& place = picture.place;
    write_uniform(slot.params,
                  uniform_key(place.fit(static_cast<float>(frame.width), static_cast<float>(frame.height)),
                              std::nullopt, place, std::clamp(picture.alpha, 0.0f, 1.0f),
                              static_cast<float>(KeyMode::None)));
    ++pictures_shown_;
  }
  return {};
}

void Compositor::scene_backs(std::span<const std::uint8_t> backs) {
  if (!std::ranges::equal(backs, scene_backs_)) scene_backs_.assign(backs.begin(), backs.end());
}

}  // namespace gpu_compositor
