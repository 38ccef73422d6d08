/*
 * Makes small pictures of the camera sources for one tile kind at a time. `make` pairs the
 * configured sources with pool slots, copies the cameras' newest frames, works out the crop of
 * each tile, has the drawer render the batch and publishes the list. Snapshots and face following
 * are shared between the kinds, while a signature per kind lets an unchanged batch be skipped.
 * `stop` clears that signature, so the next batch is drawn afresh.
 */
#include "player_engine/loop/tile_maker.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/log.hpp"
#include "player/setup/sources.hpp"

namespace player_engine {
namespace {

// The look's placement with the crop window replaced by `window`.
gpu_compositor::Transform with_window(const player::look::Look& look, const player::look::Window& window) {
  gpu_compositor::Transform place = look.transform();
  place.crop = {static_cast<float>(window.x), static_cast<float>(window.y), static_cast<float>(window.w),
                static_cast<float>(window.h)};
  return place;
}

}  // namespace

TileMaker::TileMaker(std::shared_ptr<Pool> pool, std::shared_ptr<player::setup::CameraCtl> ctl,
                     std::shared_ptr<SourceThumbs> thumbs, vision::follow::FaceWorker::SetUp detection,
                     std::shared_ptr<base::ThreadKeeper> threads)
    : pool_(std::move(pool)),
      ctl_(std::move(ctl)),
      thumbs_(std::move(thumbs)),
      follow_(std::move(detection), std::move(threads)) {}

void TileMaker::take_snapshots(const std::vector<std::shared_ptr<LatestCamera>>& holders) {
  // Snapshots are carried over for holders that are still wanted, and the others are freed with
  // `old`. The new list has the order of `holders`, so an entry's holder index is valid in both.
  std::vector<ThumbFrame> old = std::exchange(snapshots_, {});
  for (const auto& holder : holders) {
    ThumbFrame snapshot{holder, std::nullopt, 0};
    if (auto kept = std::ranges::find(old, holder, &ThumbFrame::holder); kept != old.end())
      snapshot = std::move(*kept);
    holder->with_frame([&](const vcam_core::DecodedFrame* frame) {
      if (!frame) {
        snapshot.frame.reset();
        return;
      }
      const std::uint64_t seq = holder->frames();
      // An unchanged count means this frame was copied before, perhaps for the other tile kind, so
      // its pixels are not copied again.
      if (snapshot.frame && snapshot.seq == seq) return;
      if (!snapshot.frame) snapshot.frame.emplace();
      // Copied into the old buffer, which keeps its capacity.
      snapshot.frame->data.assign(frame->data.begin(), frame->data.end());
      snapshot.frame->pts = frame->pts;
      snapshot.frame->width = frame->width;
      snapshot.frame->height = frame->height;
      snapshot.frame->lane = frame->lane;
      snapshot.frame->format = frame->format;
      snapshot.seq = seq;
    });
    snapshots_.push_back(std::move(snapshot));
  }
}

void TileMaker::publish_empty_once(TileKind kind) {
  // Publishing raises the list's number and notifies readers, so an empty list goes out only while
  // tiles are still held.
  if (thumbs_->holds_tiles(kind)) thumbs_->publish(kind, {});
}

// Returns false only when no source has a frame to draw; a skipped or failed drawing still returns
// true. `drawer` may be null, and then an empty list is published for a changed batch.
bool TileMaker::make(TileKind kind, TileDrawer* drawer, base::Clock::Instant now) {
  const std::vector<player_engine::Entry> slots = pool_->slots();
  player::setup::Settings settings = ctl_->settings();
  player::setup::sources::migrate(settings);
  const auto& sources = settings.sources;

  // Stays 0 when no live source is set or its id is unknown, so the first source then counts as
  // live.
  std::size_t live = 0;
  if (settings.live)
    if (auto found = std::ranges::find(sources, *settings.live, &player::setup::sources::Source::id);
        found != sources.end())
      live = static_cast<std::size_t>(found - sources.begin());

  std::vector<std::shared_ptr<LatestCamera>> holders;
  std::vector<Entry> entries;
  // The limit counts entries, not sources: a source whose camera has no slot is skipped and takes
  // no place.
  for (std::size_t i = 0; i < sources.size() && entries.size() < kMaxTiles; ++i) {
    const auto& source = sources[i];
    const auto slot = std::ranges::find(slots, source.camera, &player_engine::Entry::first);
    if (slot == slots.end()) continue;
    // Sources on the same camera share one holder. For cameras A, B, A the indexes are 0, 1, 0,
    // and two frames are copied instead of three.
    auto holder = std::ranges::find(holders, slot->second);
    if (holder == holders.end()) holder = holders.insert(holders.end(), slot->second);
    entries.push_back({source.id, source.look, source.follow, i == live,
                       static_cast<std::size_t>(holder - holders.begin())});
  }
  take_snapshots(holders);

  std::vector<std::string> keep_follow;
  std::vector<std::uint32_t> keep_probes;
  std::vector<player::compose::TileJob> jobs;
  std::vector<const Entry*> job_entries;
  for (const Entry& entry : entries) {
    const ThumbFrame& snapshot = snapshots_[entry.holder];
    if (!snapshot.frame) continue;
    const vcam_core::DecodedFrame& frame = *snapshot.frame;
    const player::look::Look look = entry.look.sanitized();
    gpu_compositor::Transform place = look.transform();
    if (entry.follow.on) keep_follow.push_back(entry.id);
    if (entry.follow.on && !entry.live) {
      if (frame.data.empty()) keep_probes.push_back(frame.lane);
      place = with_window(look, follow_.view(entry.id, entry.follow, frame, look, now,
                                             drawer ? drawer->gpu_probe() : nullptr));
    } else if (entry.live && drawer) {
      // The live tile shows exactly the framing on air while the layer holds its look.
      if (auto on_air = drawer->on_air_framing(look)) place = *on_air;
    }
    // The job points into `snapshots_`, which must stay untouched until the tiles are drawn.
    jobs.push_back({&frame, place});
    // Runs parallel to `jobs`, because entries without a frame are left out. If the first of three
    // entries has none, drawn index 0 must lead to the id of the second entry.
    job_entries.push_back(&entry);
  }
  follow_.keep(keep_follow);
  if (drawer) drawer->keep_probes(keep_probes);

  auto& signature = signatures_[static_cast<std::size_t>(kind)];
  if (jobs.empty()) {
    signature.reset();
    publish_empty_once(kind);
    return false;
  }
  std::vector<Mark> marks;
  const std::shared_ptr<const player::setup::CameraSetup> setup = ctl_->setup();
  // A mark ties a tile to its source, its frame number and both setup revisions, so a change in
  // one of them, in the number of tiles or in their order brings a new drawing.
  for (const Entry* entry : job_entries)
    marks.push_back({entry->id, snapshots_[entry->holder].seq, setup->rev, setup->look_rev});
  if (signature == marks) return true;  // no new frame and no settings change
  signature = std::move(marks);

  if (!drawer || !drawer->ensure_gpu()) {
    thumbs_->publish(kind, {});  // tiles are made only on the GPU
    return true;
  }
  auto drawn = drawer->draw_tiles(kind, jobs);
  if (!drawn) {
    base::log_error(fmt::format("source tiles failed: {}", drawn.error()));
    thumbs_->publish(kind, {});
    return true;
  }
  TileList list;
  for (auto& [index, pixels] : *drawn) list.emplace_back(job_entries[index]->id, std::move(pixels));
  thumbs_->publish(kind, std::move(list));
  return true;
}

void TileMaker::stop(TileKind kind, TileDrawer* drawer) {
  if (drawer) drawer->drop_tiles(kind);
  signatures_[static_cast<std::size_t>(kind)].reset();
  thumbs_->publish(kind, {});
}

}  // namespace player_engine
