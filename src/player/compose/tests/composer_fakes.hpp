/*
 * Replaces the graphics compositor and the scene show, so a Composer runs in tests without a
 * graphics device. FakeGpu writes what it is handed into a shared Record, which the test keeps and
 * reads after composing a frame. The test also writes to the Record beforehand, to make calls fail
 * or to supply probe pictures. FakeScene answers from public fields that a test sets before giving
 * it to the composer. Nothing here takes a lock; only the counters behind the fx_target() writers
 * are atomic.
 */
#pragma once
// The Composer's seams as its tests drive them: a GPU compositor that records
// what it was given, and a scene with a settable host item.
#include <array>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/compose/composer.hpp"
#include "player/compose/studio.hpp"
#include "player/frame/output.hpp"
#include "player/frame/testing/test_frames.hpp"

namespace player::compose::testing {

using namespace player::frame::testing;
using gpu_compositor::FxClip;

// The setters keep the latest value, and clearing something empties its field. The scene layer,
// picture and present calls succeed without leaving a trace in the record.
struct FakeGpu : GpuCompositor {
  // Lives apart from the compositor because the composer owns that one. Counters only go up, so a
  // test that reuses a record compares them with an earlier reading.
  struct Record {
    // Counts failed composes as well, and those that compose_shared() passes on.
    int composes = 0;
    int overlays = 0;
    int backdrops_cleared = 0;
    int backdrops_set = 0;
    // While set, each compose fails with this text, after its inputs have been recorded.
    std::optional<std::string> fail;
    GpuFrameSettings settings;
    std::uint32_t camera_width = 0;
    gpu_compositor::Transform place;
    std::optional<float> clip_alpha;
    std::vector<std::uint8_t> camera_bytes;  // of the latest compose
    std::optional<std::pair<std::uint32_t, std::uint32_t>> mask;  // size of the latest mask set
    // Counts masks given, not masks cleared. luts_set differs: it goes up on clearing too.
    int masks_set = 0;
    // The room effects as last set.
    std::optional<std::uint32_t> lut_edge;
    int luts_set = 0;
    Grade grade;
    std::optional<std::uint32_t> sprite_width;
    std::optional<std::pair<gpu_compositor::Transform, float>> sprite_place;
    std::vector<Line> lines;
    std::array<std::optional<FxClip>, 2> fx;
    // Counts only the calls that bring a new picture; a call that just keeps the clip in its slot
    // adds nothing.
    std::array<int, 2> fx_frames{};
    std::array<std::optional<std::pair<gpu_compositor::Transform, float>>, 2> fx_place;
    std::optional<Fill> fill;  // its picture cleared
    int fill_frames = 0;
    // The stinger slots as written, the slot shown, its size and whether a
    // frame was shown when the latest compose ran.
    std::array<std::vector<std::uint8_t>, 14> stinger;
    std::optional<std::size_t> stinger_shown;
    std::pair<std::uint32_t, std::uint32_t> stinger_size{0, 0};
    bool stinger_at_compose = false;
    // Probes started (key, longest side), the keys kept, and the pictures a take hands out.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> probes_started;
    std::vector<std::uint32_t> probes_kept;
    // Filled by the test: BGRA or RGBA bytes by key, read as rows two pixels wide.
    std::map<std::uint32_t, std::vector<std::uint8_t>> probes_ready;
    // Thumbnail passes: the sources of each (their sizes and placements), and the strips dropped.
    struct ThumbSource {
      std::uint32_t width, height;
      bool phone;
      gpu_compositor::Transform place;
    };
    std::vector<std::pair<gpu_compositor::ThumbSize, std::vector<ThumbSource>>> thumb_passes;
    std::vector<gpu_compositor::ThumbSize> thumbs_dropped;
    std::optional<std::string> thumbs_fail;
    int shared_composes = 0;  // from a phone picture
    int shared_reads = 0;
    std::optional<std::string> shared_fail;
    // Slots 0 and 1 are the effect clips and slot 2 the fill. Each counter is shared, so a writer
    // may outlive both the compositor and the record.
    std::array<std::shared_ptr<std::atomic<int>>, 3> target_writes{
        std::make_shared<std::atomic<int>>(0), std::make_shared<std::atomic<int>>(0),
        std::make_shared<std::atomic<int>>(0)};
  };
  explicit FakeGpu(std::shared_ptr<Record> r) : rec(std::move(r)) {}

  void set_frame_settings(const GpuFrameSettings& s) override { rec->settings = s; }
  std::expected<void, std::string> set_backdrop(std::optional<BgraView> picture) override {
    // Both branches name an int field, so the increment acts on whichever one was chosen.
    ++(picture ? rec->backdrops_set : rec->backdrops_cleared);
    return {};
  }
  void set_overlay(std::span<const std::uint8_t>) override { ++rec->overlays; }
  void set_mask(const std::optional<PersonMask>& mask) override {
    rec->mask = mask ? std::optional(std::pair(mask->width, mask->height)) : std::nullopt;
    rec->masks_set += mask ? 1 : 0;
  }
  void set_lut(const std::optional<Lut>& lut) override {
    ++rec->luts_set;
    rec->lut_edge = lut ? std::optional(lut->edge) : std::nullopt;
  }
  void set_grade(const Grade& grade) override { rec->grade = grade; }
  std::expected<void, std::string> set_sprite(const std::optional<BgraView>& picture) override {
    rec->sprite_width = picture ? std::optional(picture->width) : std::nullopt;
    // A new or cleared sprite loses its placement, so a test sees whether the composer placed it
    // again.
    rec->sprite_place.reset();
    return {};
  }
  void place_sprite(const std::optional<gpu_compositor::Transform>& placement, float alpha) override {
    rec->sprite_place = placement ? std::optional(std::pair(*placement, alpha)) : std::nullopt;
  }
  void set_lines(std::span<const Line> lines) override { rec->lines.assign(lines.begin(), lines.end()); }
  std::expected<void, std::string> fx_clip(std::size_t slot, const std::optional<FxClipFrame>& clip) override {
    // at() throws for a slot other than 0 or 1, so a wrong slot shows up in the test and does not
    // write past the array.
    rec->fx.at(slot) = clip ? std::optional(clip->clip) : std::nullopt;
    if (clip && clip->frame) ++rec->fx_frames.at(slot);
    // An emptied slot forgets its placement, while a clip that stays keeps it between frames.
    if (!clip) rec->fx_place.at(slot).reset();
    return {};
  }
  void place_fx(std::size_t slot, const std::optional<gpu_compositor::Transform>& placement, float alpha) override {
    rec->fx_place.at(slot) = placement ? std::optional(std::pair(*placement, alpha)) : std::nullopt;
  }
  std::expected<void, std::string> set_fill(const Fill& fill) override {
    if (fill.picture) ++rec->fill_frames;
    rec->fill = fill;
    // Only the fill's settings are kept. That a picture came is already counted in fill_frames.
    rec->fill->picture.reset();
    if (fill.mode == gpu_compositor::FillMode::Off) rec->fill.reset();
    return {};
  }
  std::optional<FxWriter> fx_target(std::size_t slot) override {
    // Slot 2 is tested first because the clip array has only two entries and at(2) would throw.
    // The fill has a target once any fill picture has come, a clip only while its slot is taken.
    const bool held = slot == 2 ? rec->fill_frames > 0 : rec->fx.at(slot).has_value();
    if (!held) return std::nullopt;
    // Captures the counter and not the compositor, so the writer can be called later and from
    // another thread.
    return [writes = rec->target_writes.at(slot)](std::span<const std::uint8_t>, std::uint32_t, std::uint32_t) {
      ++*writes;
      return true;
    };
  }
  void scene_end(std::size_t) override {}
  std::expected<void, std::string> scene_layer_keyed(std::size_t, const GpuScenePicture&, bool,
                                                     const std::optional<look::KeyParams>&,
                                                     const gpu_compositor::Transform&) override {
    return {};
  }
  void scene_fade(std::size_t, bool, const gpu_compositor::Transform&, float) override {}
  void scene_hide(std::size_t) override {}
  void scene_backs(std::span<const std::uint8_t>) override {}
  std::expected<void, std::string> set_pictures(std::span<const PlacedPicture>) override { return {}; }
  std::expected<void, std::string> present(vcam_core::SurfaceHandle) override { return {}; }
  std::expected<void, std::string> read_back_last(std::vector<std::uint8_t>&) override { return {}; }
  std::expected<void, std::string> compose(const BgraView& camera, const gpu_compositor::Transform& place,
                                           std::optional<GpuClip> clip, std::vector<std::uint8_t>& nv12,
                                           std::vector<std::uint8_t>*) override {
    ++rec->composes;
    // Taken at this moment because the slot may be hidden or changed before the test looks.
    rec->stinger_at_compose = rec->stinger_shown.has_value();
    rec->camera_width = camera.width;
    // Copies the bytes, since the view belongs to the caller and may not last beyond this call.
    rec->camera_bytes.assign(camera.bytes.begin(), camera.bytes.end());
    rec->place = place;
    rec->clip_alpha = clip ? std::optional(clip->alpha) : std::nullopt;
    // Comes after the recording, so a test can still see what a failed compose was given. The
    // output buffer is left as it was.
    if (rec->fail) return std::unexpected(*rec->fail);
    // A mid-grey frame: Y 126, neutral chroma.
    nv12.assign(frame::kNv12Bytes, 128);
    // NV12 holds one brightness byte per pixel first, then the colour bytes. Only the first width
    // x height bytes become 126; the rest keep 128.
    std::fill_n(nv12.begin(), std::size_t{vcam_core::kOutputSize.width} * vcam_core::kOutputSize.height, 126);
    return {};
  }
  void stinger_size(std::uint32_t width, std::uint32_t height) override {
    // Asking for the same size again keeps the written slots. A new size empties all 14 and hides
    // the one shown, as their bytes no longer fit.
    if (rec->stinger_size == std::pair(width, height)) return;
    rec->stinger_size = {width, height};
    rec->stinger = {};
    rec->stinger_shown.reset();
  }
  bool stinger_write(std::size_t slot, std::span<const std::uint8_t> rgba) override {
    // Takes slots 0 to 13 and exactly four bytes per pixel: at 4 x 2 that is 32 bytes, and 31 or
    // 33 are refused with nothing stored.
    if (slot >= 14 || rgba.size() != std::size_t{rec->stinger_size.first} * rec->stinger_size.second * 4) return false;
    rec->stinger[slot].assign(rgba.begin(), rgba.end());
    return true;
  }
  void stinger_show(bool showing, std::size_t slot) override {
    // A slot of 14 or more counts as hiding. Whether the slot was ever written is not checked.
    rec->stinger_shown = showing && slot < 14 ? std::optional(slot) : std::nullopt;
  }
  // A phone picture reads back as bytes of 77.
  std::expected<void, std::string> read_shared(const gpu_compositor::PhoneFrame& picture,
                                               std::vector<std::uint8_t>& out) override {
    ++rec->shared_reads;
    if (rec->shared_fail) return std::unexpected(*rec->shared_fail);
    out.assign(std::size_t{picture.width} * picture.height * 4, 77);
    return {};
  }
  std::expected<void, std::string> probe_start(std::uint32_t key, const gpu_compositor::SourcePicture&,
                                               std::uint32_t longest_side) override {
    rec->probes_started.emplace_back(key, longest_side);
    return {};
  }
  // Gives nothing until the test has put a picture under the key. The picture stays there, so a
  // second take gives it again.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> probe_take(std::uint32_t key,
                                                                     std::vector<std::uint8_t>& out) override {
    const auto ready = rec->probes_ready.find(key);
    if (ready == rec->probes_ready.end()) return std::nullopt;
    out = ready->second;
    // Two pixels of four bytes make a row of 8, so 32 bytes come back as a picture 2 wide and 4
    // high.
    return std::pair(2u, static_cast<std::uint32_t>(out.size() / 8));
  }
  void keep_probes(std::span<const std::uint32_t> keys) override { rec->probes_kept.assign(keys.begin(), keys.end()); }
  // Each tile is its source's first pixel (RGBA) repeated; phone sources give black tiles.
  std::expected<void, std::string> thumbs(gpu_compositor::ThumbSize size, std::span<const gpu_compositor::Thumb> sources,
                                          std::vector<std::vector<std::uint8_t>>& out) override {
    // The pass is recorded before the failure check, so a failing pass shows up with no sources.
    // The reference stays valid because nothing more is added to thumb_passes during the call.
    auto& pass = rec->thumb_passes.emplace_back(size, std::vector<Record::ThumbSource>{}).second;
    if (rec->thumbs_fail) return std::unexpected(*rec->thumbs_fail);
    // Pixels in a tile: 14,400 for a small one and 129,600 for the other size.
    const std::size_t pixels = size == gpu_compositor::ThumbSize::Small ? 90 * 160 : 270 * 480;
    out.clear();
    // At most eight sources get a tile; with ten, the last two are neither recorded nor drawn.
    for (const auto& source : sources.first(std::min<std::size_t>(sources.size(), 8))) {
      std::array<std::uint8_t, 4> px{0, 0, 0, 255};
      if (const auto* bgra = std::get_if<BgraView>(&source.picture)) {
        pass.push_back({bgra->width, bgra->height, false, source.place});
        // Swaps blue and red, so a BGRA pixel 1, 2, 3 becomes 3, 2, 1 with full alpha. The source
        // needs at least one pixel.
        px = {bgra->bytes[2], bgra->bytes[1], bgra->bytes[0], 255};
      } else {
        const auto& phone = std::get<gpu_compositor::PhoneFrame>(source.picture);
        pass.push_back({phone.width, phone.height, true, source.place});
      }
      auto& tile = out.emplace_back();
      for (std::size_t i = 0; i < pixels; ++i) tile.insert(tile.end(), px.begin(), px.end());
    }
    return {};
  }
  void drop_thumbs(gpu_compositor::ThumbSize size) override { rec->thumbs_dropped.push_back(size); }
  std::expected<void, std::string> compose_shared(const gpu_compositor::PhoneFrame&, const gpu_compositor::Transform&,
                                                 std::optional<GpuClip>, std::vector<std::uint8_t>& nv12,
                                                 std::vector<std::uint8_t>* preview) override {
    ++rec->shared_composes;
    if (rec->shared_fail) return std::unexpected(*rec->shared_fail);
    // Goes through compose() for the grey frame, so both counters go up and fail applies here too.
    // The empty view leaves camera_width at 0 and camera_bytes empty, which tells a phone picture
    // from a camera one.
    return compose(BgraView{}, gpu_compositor::Transform{}, std::nullopt, nv12, preview);
  }
  std::shared_ptr<Record> rec;
};

// A scene whose answers are plain fields. As it starts out, it has a room background, leaves
// follow to the camera and draws without an error.
struct FakeScene : SceneShow {
  HostBackground bg = HostBackground::Room;
  std::vector<std::uint8_t> back = solid(vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, {5, 6, 7}).data;
  // Empty unless a test fills it, so by default the scene draws nothing in front.
  std::vector<std::uint8_t> front;
  std::optional<std::string> gpu_error;
  frame::CameraLayer layer;

  std::optional<vision::follow::Follow> follow;  // the host item's own
  std::optional<look::Window> window;           // given to the latest draw

  HostBackground host_background() const override { return bg; }
  std::optional<vision::follow::Follow> host_follow() const override { return follow; }
  std::optional<std::string> stage_key() const override { return std::nullopt; }
  bool camera_from_processor(std::span<const NamedCamera>) const override { return false; }
  std::expected<void, std::string> draw_gpu(GpuCompositor&, const vcam_core::DecodedFrame*,
                                            std::span<const NamedCamera>,
                                            std::optional<look::Window> camera_window) override {
    // Recorded before the error check, so the window is known even when the draw fails.
    window = camera_window;
    if (gpu_error) return std::unexpected(*gpu_error);
    return {};
  }
  // The result points at this scene's own layer, so the scene has to outlive its use.
  CpuScene draw_cpu(const vcam_core::DecodedFrame*, std::span<const NamedCamera>) override { return {back, front, &layer}; }
};

}  // namespace player::compose::testing
