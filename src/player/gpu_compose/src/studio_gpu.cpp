/*
 * Adapts a `gpu_compositor::Compositor` to the `compose::GpuCompositor` interface, so that the
 * Composer can drive it through virtual calls. Nearly every method is a direct forward. The
 * exceptions convert between the two sides' types: key parameters, frame settings, the writer for
 * an effect slot and the surface handle. The adapter keeps no state besides the compositor it
 * owns, so settings, slots and pictures live there, and errors come back to the caller unchanged.
 * The factory at the end returns a callable that builds the compositor and wraps it when run.
 */
#include "player/gpu_compose/studio_gpu.hpp"

#include "gpu_compositor/compositor.hpp"

namespace player::gpu_compose {
namespace {

// An absent key stays absent. The ten values are passed by position, not by name, so their order
// here must follow `gpu_compositor::KeyParams`; a change of order there has to be repeated here.
std::optional<gpu_compositor::KeyParams> key_of(const std::optional<look::KeyParams>& key) {
  if (!key) return std::nullopt;
  return gpu_compositor::KeyParams{key->lead_low, key->lead_high, key->sat_low,      key->sat_high,   key->key_r,
                                   key->key_g,    key->key_b,     key->similarity, key->smoothness, key->spill};
}

class StudioGpu final : public compose::GpuCompositor {
 public:
  // Takes over the compositor, which must not be null: the methods below dereference `c_` without
  // a check.
  explicit StudioGpu(std::unique_ptr<gpu_compositor::Compositor> compositor) : c_(std::move(compositor)) {}

  void set_frame_settings(const compose::GpuFrameSettings& s) override {
    // A reference, so the assignments below change the compositor's own settings in place. Each
    // call overwrites all seven fields, and nothing set by an earlier call survives in them.
    auto& settings = c_->settings;
    settings.surface_only = s.surface_only;
    settings.clip_green = s.clip_green;
    settings.clip_unchanged = s.clip_unchanged;
    settings.clip_light_on_black = s.clip_light_on_black;
    // The one setting whose name differs between the two sides.
    settings.cut_without_clip = s.cutout;
    settings.clip_under_person = s.clip_under_person;
    // With no key in `s` this stores nullopt, which clears a key left by an earlier frame.
    settings.camera_key = key_of(s.camera_key);
  }

  std::expected<void, std::string> set_backdrop(std::optional<compose::BgraView> picture) override {
    return c_->set_backdrop(picture);
  }
  void set_overlay(std::span<const std::uint8_t> rgba) override { c_->set_overlay(rgba); }
  void set_mask(const std::optional<compose::PersonMask>& mask) override { c_->set_mask(mask); }
  void set_lut(const std::optional<compose::Lut>& lut) override { c_->set_lut(lut); }
  void set_grade(const compose::Grade& grade) override { c_->set_grade(grade); }
  std::expected<void, std::string> set_sprite(const std::optional<compose::BgraView>& picture) override {
    return c_->set_sprite(picture);
  }
  void place_sprite(const std::optional<gpu_compositor::Transform>& placement, float alpha) override {
    c_->place_sprite(placement, alpha);
  }
  void set_lines(std::span<const compose::Line> lines) override { c_->set_lines(lines); }
  std::expected<void, std::string> fx_clip(std::size_t slot,
                                           const std::optional<compose::FxClipFrame>& clip) override {
    return c_->fx_clip(slot, clip);
  }
  void place_fx(std::size_t slot, const std::optional<gpu_compositor::Transform>& placement, float alpha) override {
    c_->place_fx(slot, placement, alpha);
  }
  std::expected<void, std::string> set_fill(const compose::Fill& fill) override { return c_->set_fill(fill); }
  // Turns the compositor's target for a slot into a plain callable, so the caller can write pixels
  // without knowing the target's type.
  std::optional<compose::FxWriter> fx_target(std::size_t slot) override {
    auto target = c_->fx_target(slot);
    if (!target) return std::nullopt;
    // The target is captured by copy because the local `target` is gone once this method returns;
    // a reference capture would dangle when the writer is called later.
    return [target = *target](std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height) {
      return target.write(bgra, width, height);
    };
  }
  void scene_end(std::size_t count) override { c_->scene_end(count); }

  std::expected<void, std::string> scene_layer_keyed(std::size_t index, const compose::GpuScenePicture& picture,
                                                     bool straight_alpha, const std::optional<look::KeyParams>& key,
                                                     const gpu_compositor::Transform& place) override {
    // The key is converted for each call, so every layer can carry its own, or none.
    return c_->scene_layer_keyed(index, picture, straight_alpha, key_of(key), place);
  }
  void scene_fade(std::size_t index, bool straight_alpha, const gpu_compositor::Transform& place,
                  float alpha) override {
    c_->scene_fade(index, straight_alpha, place, alpha);
  }
  void scene_hide(std::size_t index) override { c_->scene_hide(index); }
  void scene_backs(std::span<const std::uint8_t> backs) override { c_->scene_backs(backs); }
  std::expected<void, std::string> set_pictures(std::span<const compose::PlacedPicture> pictures) override {
    return c_->set_pictures(pictures);
  }

  std::expected<void, std::string> compose(const compose::BgraView& camera, const gpu_compositor::Transform& place,
                                           std::optional<compose::GpuClip> clip, std::vector<std::uint8_t>& nv12,
                                           std::vector<std::uint8_t>* preview) override {
    // `preview` is passed on as the pointer it is, with no null check here.
    return c_->compose(camera, place, clip, nv12, preview);
  }

  std::expected<void, std::string> compose_shared(const gpu_compositor::PhoneFrame& camera,
                                                  const gpu_compositor::Transform& place,
                                                  std::optional<compose::GpuClip> clip, std::vector<std::uint8_t>& nv12,
                                                  std::vector<std::uint8_t>* preview) override {
    return c_->compose_shared(camera, place, clip, nv12, preview);
  }

  void stinger_size(std::uint32_t width, std::uint32_t height) override { c_->stinger_size(width, height); }
  bool stinger_write(std::size_t slot, std::span<const std::uint8_t> rgba) override {
    return c_->stinger_write(slot, rgba);
  }
  void stinger_show(bool showing, std::size_t slot) override { c_->stinger_show(showing, slot); }

  std::expected<void, std::string> read_shared(const gpu_compositor::PhoneFrame& picture,
                                               std::vector<std::uint8_t>& out) override {
    return c_->read_shared(picture, out);
  }
  std::expected<void, std::string> probe_start(std::uint32_t key, const gpu_compositor::SourcePicture& source,
                                               std::uint32_t longest_side) override {
    return c_->probe_start(key, source, longest_side);
  }
  std::optional<std::pair<std::uint32_t, std::uint32_t>> probe_take(std::uint32_t key,
                                                                     std::vector<std::uint8_t>& out) override {
    return c_->probe_take(key, out);
  }
  void keep_probes(std::span<const std::uint32_t> keys) override { c_->keep_probes(keys); }
  std::expected<void, std::string> thumbs(gpu_compositor::ThumbSize size, std::span<const gpu_compositor::Thumb> sources,
                                          std::vector<std::vector<std::uint8_t>>& out) override {
    return c_->thumbs(size, sources, out);
  }
  void drop_thumbs(gpu_compositor::ThumbSize size) override { c_->drop_thumbs(size); }

  // Surfaces lent by the camera sink are `camcore::SharedSurface`s.
  std::expected<void, std::string> present(vcam_core::SurfaceHandle surface) override {
    // The cast is unchecked: a handle that points to anything but a `camcore::SharedSurface` would
    // be undefined behaviour.
    return c_->present(static_cast<camcore::SharedSurface*>(surface));
  }
  std::expected<void, std::string> read_back_last(std::vector<std::uint8_t>& nv12) override {
    return c_->read_back_last(nv12);
  }

 private:
  // The sole owner: the compositor is destroyed together with this adapter.
  std::unique_ptr<gpu_compositor::Compositor> c_;
};

}  // namespace

// Only stores its arguments in the returned callable; no compositor is created until that is run.
compose::MakeGpuCompositor make_compositor(gpu::InstanceDescriptor instance,
                                          gpu_compositor::SoftwareRenderer software) {
  // The lambda is not `mutable`, so a run leaves the captured `instance` unchanged and a further
  // run would start from the same values.
  return [instance = std::move(instance),
          software]() -> std::expected<std::unique_ptr<compose::GpuCompositor>, std::string> {
    auto made = gpu_compositor::Compositor::create(instance, software);
    // Failure is returned as text, not thrown. With the software renderer refused and no other
    // adapter present, for example, the Composer logs this text after "GPU compositor unavailable,
    // using the CPU: " and its `ensure_gpu` yields false.
    if (!made) return std::unexpected(made.error());
    // Ownership moves from `made` into the adapter, and the result converts to the interface
    // pointer the callable promises.
    return std::make_unique<StudioGpu>(std::move(*made));
  };
}

}  // namespace player::gpu_compose
