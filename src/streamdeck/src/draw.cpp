// The runner's key faces: what each key of the automatic or the user layout
// shows, named by a cache key so that only changed keys are drawn again.
#include <fmt/format.h>

#include <cmath>

#include "streamdeck/face_encoding.hpp"
#include "streamdeck/runner.hpp"

namespace streamdeck {
namespace {

using Drawn = std::pair<face::Pixels, bool>;

// Three bytes per pixel: 72 px gives 15552 zero bytes.
face::Pixels black(std::uint32_t n) { return face::Pixels(std::size_t{n} * n * 3, 0); }

// A lit key: every byte x becomes 127 + ceil(x / 2).
face::Pixels brightened(face::Pixels pixels) {
  // Needs no clamp: 0 gives 127 and 255 gives 127 + 128 = 255.
  for (std::uint8_t& byte : pixels) byte = static_cast<std::uint8_t>(127 + (byte + 1) / 2);
  return pixels;
}

}  // namespace

// Needs an open device whose model has a face, which drive() checks. It stops at the first failed
// write, and the keys after that one keep their old drawn names.
std::expected<void, streamdeck::hid::Error> Runner::draw(const Synced& synced, std::uint64_t tick) {
  Open& open = *open_;
  const std::uint32_t n = open.kind.model().face->size;
  const std::vector<Wanted> wanted = open.user_keys ? user_faces(tick, n) : automatic_faces(synced, tick, n);
  for (std::size_t key = 0; key < wanted.size(); ++key)
    if (auto written = write_key(key, wanted[key]); !written) return written;
  return {};
}

// Builds one entry per key, in key order. Each holds a name and a function that draws; write_key()
// calls the function only when the name has changed, so building the list stays cheap.
std::vector<Runner::Wanted> Runner::automatic_faces(const Synced& synced, std::uint64_t tick, std::uint32_t n) {
  const Open& open = *open_;
  // Thumbs are fetched only while source keys are shown, and at most once per kThumbsEvery. The
  // time is stored before the hook answers, so an empty answer waits the full interval too and
  // keeps the old list.
  if (open.source_keys > 0 && (!thumbs_at_ || clock_->now() - *thumbs_at_ >= kThumbsEvery)) {
    thumbs_at_ = clock_->now();
    if (auto thumbs = hooks_.thumbs(thumb_seq_)) {
      thumb_seq_ = thumbs->seq;
      thumb_list_ = std::move(thumbs->by_source);
    }
  }

  std::vector<Wanted> wanted;
  std::size_t animated = 0;
  for (const Role& role : automatic_roles()) {
    if (role.kind == Role::Back || role.kind == Role::Next) {
      const bool back = role.kind == Role::Back;
      wanted.push_back({back ? "prev" : "next", [n, back] { return Drawn{face::arrow(n, back), false}; }});
    } else if (role.kind == Role::Source && role.index < synced.sources.size()) {
      const auto& source = synced.sources[role.index];
      const auto thumb = thumb_list_.find(source.id);
      // A new thumb list changes the name of each source that has a thumb in it; a source without
      // one stays at 0 and is not redrawn for it.
      const std::uint64_t version = thumb != thumb_list_.end() ? thumb_seq_ : 0;
      // The function keeps an iterator into thumb_list_, so it must run before a later pass
      // replaces that map. draw() uses it within the same pass.
      wanted.push_back({fmt::format("s:{}:{}:{}:{}", source.id, source.label, source.live, version),
                        [this, n, source, thumb] {
                          std::optional<std::span<const std::uint8_t>> pixels;
                          if (thumb != thumb_list_.end()) pixels = thumb->second;
                          return Drawn{face::source(source.label, n, source.live, pixels), false};
                        }});
    } else if (role.kind == Role::Video && role.index < synced.videos.size()) {
      const DeckItem& item = synced.videos[role.index];
      const bool playing = synced.on_air == item.id;
      // Only the first few spinners of a page turn, which bounds the redraws per tick.
      const std::uint64_t video_tick = item.generating && animated++ < kMostAnimatedVideos ? tick : 0;
      // The tick is in the name only for an animated spinner. Other videos carry 0, so they are
      // not redrawn as time passes.
      wanted.push_back({fmt::format("v:{}:{}:{}:{}:{}", item.id, item.name, item.generating, playing, video_tick),
                        [this, n, item, playing, video_tick] {
                          auto poster = cached_poster(face_cache_, hooks_.poster, hooks_.unkeyed, item.id, n);
                          // A missing poster is tried again later, except while the item is
                          // generating, when none is expected yet.
                          const bool retry = !poster && !item.generating;
                          return Drawn{face::compose(n, {std::move(poster), item.name, video_tick, item.generating,
                                                         playing}),
                                       retry};
                        }});
    } else {
      wanted.push_back({"empty", [n] { return Drawn{black(n), false}; }});
    }
  }
  return wanted;
}

std::vector<Runner::Wanted> Runner::user_faces(std::uint64_t tick, std::uint32_t n) {
  Open& open = *open_;
  const auto& keys = *open.user_keys;
  // Live state is asked for once per tick, however many passes fall into it. drive() resets
  // last_tick when the revision moves, so new keys get their state at once.
  if (open.last_tick != tick) {
    open.last_tick = tick;
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const auto* key = std::get_if<pages::Key>(&keys[k]);
      open.live[k] = key && hooks_.live_key_on(key->id);
    }
  }
  // The faces are copied in one short hold of the lock and drawn after it. Each copy shares
  // ownership of its pixels, so they stay valid even if deck_faces() swaps the map meanwhile.
  std::vector<std::optional<Face>> faces(keys.size());
  {
    std::lock_guard lock(shared_->lock);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      const auto* key = std::get_if<pages::Key>(&keys[k]);
      // A video key shows its poster, so a face sent under its id is not used.
      if (!key || key->video) continue;
      if (const auto found = shared_->state.faces.find(key->id); found != shared_->state.faces.end())
        faces[k] = found->second;
    }
  }

  std::vector<Wanted> wanted;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (const auto* missing = std::get_if<pages::Missing>(&keys[k])) {
      wanted.push_back({fmt::format("ud:{}", missing->label),
                        [n, label = missing->label] { return Drawn{face::label(label, n, true), false}; }});
      continue;
    }
    const auto* key = std::get_if<pages::Key>(&keys[k]);
    if (!key) {
      wanted.push_back({"empty", [n] { return Drawn{black(n), false}; }});
      continue;
    }
    const bool lit = tick < open.flash_until[k] || open.live[k];
    const auto& given = faces[k];
    const std::uint64_t serial = given ? given->serial : 0;
    // The name holds what the picture depends on: light, id, label, video and face serial, with 0
    // for no face. A poster that arrives later does not change it, which is why a missing one asks
    // for a retry.
    wanted.push_back({fmt::format("u:{}:{}:{}:{}:{}", lit, key->id, key->label, key->video.value_or(""), serial),
                      [this, n, lit, key = *key, given] {
                        Drawn drawn{{}, false};
                        if (key.video) {
                          auto poster = cached_poster(face_cache_, hooks_.poster, hooks_.unkeyed, *key.video, n);
                          drawn.second = !poster;
                          drawn.first = face::compose(n, {std::move(poster), key.label, 0, false, false});
                        } else if (given) {
                          // The unlit icon is cached and copied out before brightening, so the lit
                          // and unlit key share one entry.
                          const std::string icon = fmt::format("icon:{}:{}:{}", given->serial, key.id, key.label);
                          auto cached = face_cache_.find(icon);
                          if (cached == face_cache_.end()) {
                            // A full cache is emptied whole. That also clears icons of replaced
                            // faces, whose serials are not looked up again; posters use the same
                            // cache and have to be fetched afresh.
                            if (face_cache_.size() >= kMostCachedFaces) face_cache_.clear();
                            cached = face_cache_.emplace(icon, face::icon(n, *given->rgba, given->size, key.label)).first;
                          }
                          drawn.first = cached->second;
                        } else {
                          drawn.first = face::label(key.label, n, false);
                        }
                        if (lit) drawn.first = brightened(std::move(drawn.first));
                        return drawn;
                      }});
  }
  return wanted;
}

// Sends a key only when its name differs from the last one sent. The name is stored after the last
// report has gone out, so a failed write leaves the key due for drawing.
std::expected<void, streamdeck::hid::Error> Runner::write_key(std::size_t key, const Wanted& wanted) {
  Open& open = *open_;
  if (open.drawn[key] == wanted.key) return {};
  auto [pixels, retry] = wanted.draw();
  const std::vector<std::uint8_t> image = encode_face(*open.kind.model().face, pixels);
  // Without a plan no report is sent, yet the key counts as drawn until its name changes or a
  // retry clears it.
  if (const auto plan = open.kind.image_plan(static_cast<std::uint8_t>(key), image.size()))
    for (const auto& report :
         open.kind.image_reports(plan->key, image, plan->payload, plan->header_length, plan->report_length))
      if (auto written = open.device->write(report); !written) return written;
  open.drawn[key] = wanted.key;
  open.retry[key] = retry;
  return {};
}

}  // namespace streamdeck
