/*
 * Draws a small live preview of the scene draft being edited and publishes it as numbered pictures
 * in a slot. Each tick takes over a changed draft, checks the pace, refreshes the camera pictures
 * and screen read-backs, and draws only if something changed. As an alternative, wants_air and
 * take_air let the caller supply a finished picture instead; both paths share last_step_ and the
 * sequence number. A scene show must exist first, and only a tick that finds a draft creates one.
 */
#include "player_engine/editor/editor.hpp"

#include <algorithm>

namespace player_engine::editor {
namespace {

bool has_pixels(const vcam_core::DecodedFrame& frame) { return !frame.data.empty(); }

vcam_core::DecodedFrame descriptor_of(const vcam_core::DecodedFrame& frame) {
  return {.data = {}, .pts = frame.pts, .width = frame.width, .height = frame.height, .lane = frame.lane,
          .format = frame.format};
}

bool shows_camera(const player::scene::SceneShow& show) {
  return std::ranges::any_of(show.parts(), [](const player::scene::Part& part) {
    return !part.hidden && std::holds_alternative<player::scene::CameraSrc>(part.src);
  });
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

// Puts width and height, 4 bytes each and lowest byte first, in front of the pixels. A 2x1 picture
// starts 02 00 00 00 01 00 00 00 and holds 16 bytes in all. With swap, the loop visits i = 8 and i
// = 12 and exchanges the first and third byte of each pixel, which turns BGRA into RGBA.
std::vector<std::uint8_t> payload(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                                  bool swap) {
  std::vector<std::uint8_t> out;
  out.reserve(8 + pixels.size());
  put_u32(out, width);
  put_u32(out, height);
  out.insert(out.end(), pixels.begin(), pixels.end());
  if (swap)
    for (std::size_t i = 8; i + 3 < out.size(); i += 4) std::swap(out[i], out[i + 2]);
  return out;
}

Editor::Editor(std::shared_ptr<DraftCell> draft_cell, std::shared_ptr<FrameSlot> preview_slot, player::scene::ShowOptions options)
    : draft_cell_(std::move(draft_cell)), preview_slot_(std::move(preview_slot)), options_(std::move(options)) {}

std::uint64_t Editor::changes() const {
  return draft_cell_->with([](const Draft& draft) { return draft.changes; });
}

std::optional<scenes::Scene> Editor::draft(const std::string& scene_id) const {
  return draft_cell_->with([&](const Draft& draft) -> std::optional<scenes::Scene> {
    if (!draft.scene || draft.scene->id != scene_id) return std::nullopt;
    return draft.scene;
  });
}

// True only when the scene is the one being drafted, tick() has already built its show, and
// kAirStep has passed since the last step of either kind.
bool Editor::wants_air(const std::optional<std::string>& scene_id, base::Clock::Instant now) const {
  if (!scene_id || !show_) return false;
  const bool drafted =
      draft_cell_->with([&](const Draft& draft) { return draft.scene && draft.scene->id == *scene_id; });
  if (!drafted) return false;
  return !last_step_ || now - *last_step_ >= kAirStep;
}

void Editor::take_air(base::Clock::Instant now, std::span<const std::uint8_t> picture, std::uint32_t width,
                      std::uint32_t height) {
  // Set before the size check, so a picture of the wrong size still uses up this step although
  // nothing is published.
  last_step_ = now;
  if (picture.empty() || picture.size() != std::size_t{width} * height * 4) return;
  publish(now, payload(width, height, picture, false));
}

void Editor::publish(base::Clock::Instant now, std::vector<std::uint8_t> bytes) {
  gaps_.frame(now);
  // Keeps growing when a draft ends and the slot goes back to 0, so a picture of the next draft
  // never repeats an earlier number.
  ++seq_;
  preview_slot_->with([&](SeqBytes& slot) {
    slot.seq = seq_;
    slot.bytes = std::move(bytes);
  });
  preview_slot_->published.notify();
}

void Editor::tick(const TickInput& in) {
  if (!follow_draft(in) || !show_) return;
  const std::optional<bool> first = paced(in);
  if (!first) return;
  bool dirty = take_cameras(in) || *first;
  // take_surfaces stands on the left so that it runs even when dirty is already true; swapped, the
  // short circuit would skip the read-backs.
  dirty = take_surfaces(in) || dirty;
  if (show_->changed(in.now) || dirty) draw(in.now);
}

// Takes a new draft over; false once the draft ended (nothing more to do this step).
bool Editor::follow_draft(const TickInput& in) {
  // The outer optional tells whether the draft changed, the inner one whether there still is a
  // scene. Copying it out lets the show be rebuilt after the cell has been left.
  std::optional<std::optional<scenes::Scene>> changed;
  draft_cell_->with([&](const Draft& draft) {
    if (draft.changes == seen_changes_) return;
    seen_changes_ = draft.changes;
    changed = draft.scene;
  });
  if (!changed) return true;
  // Forgetting the last step lets paced() through at once and makes it report a first step, which
  // forces a draw.
  last_step_.reset();
  if (!*changed) {
    show_.reset();
    thumbs_.clear();
    probed_.clear();
    preview_slot_->with([](SeqBytes& slot) {
      slot.seq = 0;
      slot.bytes.clear();
    });
    preview_slot_->published.notify();
    return false;
  }
  const scenes::Scene& scene = **changed;
  if (!show_) {
    show_ = player::scene::SceneShow::make(scene, nullptr, in.live, options_);
    show_->set_size(kCanvas);
  } else if (!show_->update(scene)) {
    show_ = player::scene::SceneShow::make(scene, show_.get(), in.live, options_);  // keeps the old show's size
  }
  return true;
}

// Steps at most every kDrawStep, and gives way to a due output frame unless
// the preview is stale. None: no step now; true: the first step since a change.
std::optional<bool> Editor::paced(const TickInput& in) {
  if (last_step_) {
    // Clamped to zero, so a time before the last step counts as too early rather than as a
    // negative wait.
    const base::Clock::Duration elapsed = std::max(in.now - *last_step_, base::Clock::Duration::zero());
    if (elapsed < kDrawStep) return std::nullopt;
    // Without a budget nothing is given way to; once elapsed exceeds kStaleLimit the preview steps
    // even if the budget is short.
    if (in.budget && elapsed <= kStaleLimit && *in.budget < kFrameBudget) return std::nullopt;
  }
  const bool first = !last_step_;
  last_step_ = in.now;
  return first;
}

// Rebuilds thumbs_ from the cameras the show needs now, moving over entries that still fit.
// Entries left in the old list are dropped, and all of them go when no visible part shows a
// camera.
bool Editor::take_cameras(const TickInput& in) {
  bool dirty = false;
  auto old = std::move(thumbs_);
  thumbs_.clear();
  if (!shows_camera(*show_)) return dirty;
  const player::setup::Settings settings = in.control.settings();
  // The empty key stands for the current camera. Named sources follow, and one that is missing
  // from the settings falls back to the current camera too.
  std::vector<std::optional<std::string>> keys{std::nullopt};
  for (auto& source : show_->camera_sources()) keys.emplace_back(std::move(source));

  for (auto& key : keys) {
    std::shared_ptr<LatestCamera> camera = in.current;
    if (key) {
      const auto source = std::ranges::find(settings.sources, *key, &player::setup::sources::Source::id);
      if (source != settings.sources.end())
        if (auto pooled = in.pool.get(source->camera)) camera = std::move(pooled);
    }
    ThumbFrame thumb;
    // The slot must match as well as the key: a source that moved to another camera must not keep
    // the old camera's picture or count.
    const auto reused = std::ranges::find_if(old, [&](const auto& pair) {
      return pair.first == key && pair.second.camera == camera;
    });
    if (reused != old.end()) {
      thumb = std::move(reused->second);
      old.erase(reused);
    } else {
      thumb.camera = camera;
      dirty = true;
    }
    std::optional<vcam_core::DecodedFrame> on_gpu;
    if (camera) {
      // Read before the frame is borrowed. If a new frame arrives in between, it is stored under
      // the older count and simply copied again next step; the other order could keep an old frame
      // under the new count.
      const std::uint64_t counter = camera->frames();
      camera->with_frame([&](const vcam_core::DecodedFrame* frame) {
        // An entry without a picture does not count as the same, so a frame that gave no pixels is
        // tried again at an unchanged count.
        const bool same = thumb.counter == counter && thumb.frame;
        if (thumb.counter != counter) dirty = true;
        thumb.counter = counter;
        if (!frame) {
          thumb.frame.reset();
        } else if (same) {
          // the picture taken at this counter stays
        } else if (has_pixels(*frame)) {
          if (!thumb.frame) thumb.frame.emplace();
          // The buffer is taken out before the descriptor overwrites the frame, so its storage is
          // reused for each new picture.
          std::vector<std::uint8_t> bytes = std::move(thumb.frame->data);
          bytes.assign(frame->data.begin(), frame->data.end());
          *thumb.frame = descriptor_of(*frame);
          thumb.frame->data = std::move(bytes);
        } else {
          on_gpu = descriptor_of(*frame);
        }
      });
    } else {
      thumb.frame.reset();
    }
    // The probe runs after with_frame has returned, so the read-back does not happen inside the
    // borrow.
    if (on_gpu) {
      vcam_core::DecodedFrame out = thumb.frame ? std::move(*thumb.frame) : *on_gpu;
      if (in.probe) (void)in.probe(*on_gpu, kProbeSide, out);
      if (has_pixels(out)) thumb.frame = std::move(out);
      else thumb.frame.reset();
    }
    thumbs_.emplace_back(std::move(key), std::move(thumb));
  }
  return dirty;
}

bool Editor::take_surfaces(const TickInput& in) {
  bool dirty = false;
  auto old = std::move(probed_);
  probed_.clear();
  for (const player::scene::ScreenMarker& marker : show_->screen_markers(in.now)) {
    std::optional<Probed> entry;
    if (const auto found = std::ranges::find(old, marker.number, &Probed::surface); found != old.end()) {
      entry = std::move(*found);
      old.erase(found);
    }
    if (entry && entry->seq == marker.seq && entry->countdown == 0) {
      probed_.push_back(std::move(*entry));
      continue;
    }
    // A new sequence number starts again at kProbeReads. Only a successful read counts down: from
    // 2 a success leaves 1, a failure leaves 2. At 0 the picture is carried over unread until the
    // number changes.
    const std::uint8_t base = !entry || entry->seq != marker.seq ? kProbeReads : entry->countdown;
    const vcam_core::DecodedFrame descriptor{.data = {}, .pts = 0, .width = marker.w, .height = marker.h,
                                             .lane = marker.number, .format = vcam_core::PixelFormat::Bgra};
    // The earlier picture stays in place until a read replaces it, so a failed read need not blank
    // the surface.
    vcam_core::DecodedFrame out = entry ? std::move(entry->frame) : descriptor;
    const bool got = in.probe && in.probe(descriptor, kProbeSide, out) && has_pixels(out);
    const std::uint8_t countdown = got && base > 0 ? static_cast<std::uint8_t>(base - 1) : base;
    dirty = dirty || got;
    probed_.push_back({marker.number, marker.seq, countdown, std::move(out)});
  }
  return dirty;
}

void Editor::draw(base::Clock::Instant now) {
  std::vector<player::scene::CameraView> views;
  views.reserve(thumbs_.size());
  for (const auto& [key, thumb] : thumbs_) views.push_back({key, thumb.frame});
  std::vector<player::scene::SurfaceReadBack> read_backs;
  read_backs.reserve(probed_.size());
  // Surfaces that have not given pixels yet are left out of the drawing.
  for (const Probed& entry : probed_)
    if (has_pixels(entry.frame)) read_backs.push_back({entry.surface, entry.frame});
  const std::span<const std::uint8_t> canvas = show_->draw_cpu_by(views, read_backs);
  const player::scene::PixelSize size = show_->size();
  publish(now, payload(size.w, size.h, canvas, true));
}

}  // namespace player_engine::editor
