/*
 * Compares each new camera list with the cameras known so far and queues the differences as
 * events. Ids belong to devices and outlive removal, so a camera that returns gets its old id
 * back. The events pile up until they are taken.
 */
#include "showcams/registry.hpp"

#include <algorithm>
#include <set>
#include <utility>

namespace showcams::registry {

namespace event = showdirector::types::event;

std::optional<CamId> Registry::id_for(const std::string& device) {
  // Looked up before the limit check, so known devices keep working once all ids are given out.
  if (const auto known = ids_.find(device); known != ids_.end()) return known->second;
  if (next_id_ >= kMaxDevices) return std::nullopt;
  const auto id = static_cast<CamId>(next_id_++);
  ids_.emplace(device, id);
  return id;
}

void Registry::sync(std::span<const Source> sources) {
  // The pointers refer to the caller's sources and are used only during this call.
  std::vector<std::pair<CamId, const Source*>> listed;
  std::set<CamId> listed_ids;
  for (const Source& source : sources) {
    const auto id = id_for(source.device);
    // For a device listed twice the insert fails the second time, so the first entry wins.
    if (id && listed_ids.insert(*id).second) listed.emplace_back(*id, &source);
  }

  for (auto cam = cams_.begin(); cam != cams_.end();) {
    if (listed_ids.contains(cam->first)) {
      ++cam;
      continue;
    }
    events_.emplace_back(event::CamRemove{cam->first});
    cam = cams_.erase(cam);
  }

  for (const auto& [id, source] : listed) {
    CamInfo info{id, source->name, framing::offered(source->width, source->height, out_.width, out_.height)};
    const auto known = cams_.find(id);
    // A new size that leaves the framings as they were raises no event.
    if (known != cams_.end() && known->second == info) continue;
    // Copies `info`, which must happen before the next line moves it away.
    cams_.insert_or_assign(id, info);
    events_.emplace_back(event::CamAdd{std::move(info)});
  }
}

std::deque<Event> Registry::take_events() { return std::exchange(events_, {}); }

std::optional<std::string> Registry::device_of(CamId id) const {
  // Also finds devices no longer listed, since `ids_` keeps them.
  const auto found = std::ranges::find(ids_, id, [](const auto& entry) { return entry.second; });
  if (found == ids_.end()) return std::nullopt;
  return found->first;
}

}  // namespace showcams::registry
