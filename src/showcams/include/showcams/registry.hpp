#pragma once
// The cameras as the director knows them: every webcam ever seen keeps the id
// it first got, and each change of the camera list becomes `CamAdd` and
// `CamRemove` events.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "showcams/framing.hpp"
#include "showdirector/types.hpp"

namespace showcams::registry {

using showdirector::types::CamId;
using showdirector::types::CamInfo;
using showdirector::types::Event;

// One camera as the show sees it; the watcher lists every camera at 1920 × 1080.
struct Source {
  std::string device;  // the camera's unique id
  std::string name;
  std::uint32_t width = 1920;
  std::uint32_t height = 1080;
  friend bool operator==(const Source&, const Source&) = default;
};

class Registry {
 public:
  // Ids are given out once per device, from 0; at most this many devices.
  static constexpr std::uint32_t kMaxDevices = 65536;

  explicit Registry(Size out = vcam_core::kOutputSize) : out_(out) {}

  // Brings `cams` to the sources: removed cameras first, then cameras that are
  // new or whose name or framings changed, as events in that order. A device
  // listed twice counts once; a new device beyond the id range is left out.
  void sync(std::span<const Source> sources);

  // The events not yet taken, oldest first; leaves none.
  std::deque<Event> take_events();

  const std::map<CamId, CamInfo>& cams() const { return cams_; }
  // The device that was given `id`, if any.
  std::optional<std::string> device_of(CamId id) const;

 private:
  std::optional<CamId> id_for(const std::string& device);

  std::deque<Event> events_;
  std::map<std::string, CamId> ids_;  // never shrinks
  Size out_;
  std::map<CamId, CamInfo> cams_;
  std::uint32_t next_id_ = 0;
};

}  // namespace showcams::registry
