/*
 * Finds the camera slot behind each scene source and lends the frames of several slots to one
 * callback at the same moment. All slots stay locked while the callback runs.
 */
#include "player_engine/loop/scene_cams.hpp"

#include <algorithm>

namespace player_engine {
namespace {

using Slots = std::vector<const LatestCamera*>;

// Locks slots[i..] one inside the other, noting each frame, then calls `done`.
void lock_from(const Slots& slots, std::size_t i, std::vector<const vcam_core::DecodedFrame*>& frames,
               const std::function<void()>& done) {
  // The callback runs at the innermost level, where every slot is held; returning from it releases
  // them in reverse order.
  if (i == slots.size()) return done();
  slots[i]->with_frame([&](const vcam_core::DecodedFrame* frame) {
    frames[i] = frame;
    lock_from(slots, i + 1, frames, done);
  });
}

}  // namespace

// Gives nothing for an unknown source or one that uses the main camera. A known source whose
// camera has no entry still gives a result, with a null slot.
std::optional<SceneCamera> scene_cams(const std::string& id, std::span<const player::setup::sources::Source> sources,
                                      std::span<const Entry> slots, const std::shared_ptr<LatestCamera>& main) {
  const auto source =
      std::ranges::find_if(sources, [&](const player::setup::sources::Source& s) { return s.id == id; });
  if (source == sources.end()) return std::nullopt;
  const auto slot = std::ranges::find_if(slots, [&](const Entry& e) { return e.first == source->camera; });
  if (slot == slots.end()) return SceneCamera{id, nullptr};
  if (slot->second == main) return std::nullopt;
  return SceneCamera{id, slot->second};
}

void with_scene_frames(std::span<const SceneCamera> cameras,
                       const std::function<void(std::vector<player::compose::NamedCamera>)>& fn) {
  // Sources may share a slot, but nested locking must take each only once. With a and b on X and c
  // on Y there are two slots, and a and b both read frames[0].
  Slots distinct;
  for (const SceneCamera& camera : cameras)
    if (camera.slot && std::ranges::find(distinct, camera.slot.get()) == distinct.end())
      distinct.push_back(camera.slot.get());
  std::vector<const vcam_core::DecodedFrame*> frames(distinct.size());
  lock_from(distinct, 0, frames, [&] {
    std::vector<player::compose::NamedCamera> named;
    for (const SceneCamera& camera : cameras) {
      player::compose::NamedCamera n{camera.source};
      if (camera.slot) {
        const auto at = static_cast<std::size_t>(std::ranges::find(distinct, camera.slot.get()) - distinct.begin());
        n.frame = frames[at];
        // Read while the slot is locked, so the number belongs to the frame beside it.
        n.version = camera.slot->frames();
      }
      named.push_back(std::move(n));
    }
    // The frame pointers are valid only during this call and must not be kept.
    fn(std::move(named));
  });
}

}  // namespace player_engine
