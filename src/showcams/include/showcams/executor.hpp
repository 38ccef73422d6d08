#pragma once
// Carries out the director's cuts on the real webcams: keeps the current
// sources and the registry, the camera on air with its crop tracker, and the
// camera events the director has not taken yet.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "showcams/framing.hpp"
#include "showcams/registry.hpp"

namespace showcams::executor {

using registry::CamId;
using registry::Event;
using registry::Source;

struct OnAir {
  framing::Tracker tracker;  // holds the framing on air
  std::string device;
  Size frame;
  CamId cam = 0;
};

class Executor {
 public:
  // A new camera list, in the watcher's order. A device already known keeps
  // the frame size the compose loop reported for it.
  void sync(std::vector<Source> sources);

  // Puts the camera on air with the framing, or the nearest one it offers,
  // and a fresh tracker; raises `seq` even when nothing changed. A camera the
  // registry does not hold, or whose source is gone, changes nothing.
  void cut(CamId cam, Framing framing);

  // The crop of the camera on air for a frame of width × height; a new frame
  // size re-offers the framings and restarts the tracker. None off air.
  std::optional<framing::Crop> step(std::uint32_t width, std::uint32_t height,
                                    const std::optional<framing::Sighting>& seen, std::uint64_t now);

  // Every source's device while a camera is on air, so cuts find them open.
  std::vector<std::string> warm() const;

  // `CamAdd` of every known camera in id order; drops the events not taken.
  std::vector<Event> snapshot();
  std::vector<Event> drain_events();

  // Raised at every cut and when the camera on air is taken off air.
  std::uint64_t seq() const { return seq_; }
  const std::optional<OnAir>& on_air() const { return on_air_; }
  const registry::Registry& cameras() const { return registry_; }

 private:
  void resync();
  void put_on_air(CamId cam, std::string device, Size frame, Framing framing);

  std::optional<OnAir> on_air_;
  registry::Registry registry_;
  std::vector<Source> sources_;
  std::vector<Event> events_;
  std::uint64_t seq_ = 0;
};

}  // namespace showcams::executor
