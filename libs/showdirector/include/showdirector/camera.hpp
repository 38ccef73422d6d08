#pragma once
// The director's camera: which camera and shot the program picture shows. It
// cuts on music beats, holds a shot at least 4 s, follows a short-lived wish for
// a framing, and without one moves on every 16 s, preferring another camera.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "showdirector/types.hpp"

namespace showdirector::camera {

using types::CamId;
using types::CamInfo;
using types::Framing;
using types::Time;

// One camera with one framing. Shots order by camera id, then framing.
struct Shot {
  CamId cam = 0;
  Framing framing = Framing::Wide;
  friend auto operator<=>(const Shot&, const Shot&) = default;
};

// A framing the director wants next, how much it matters, and until when.
struct Wish {
  Framing framing = Framing::Wide;
  std::uint8_t priority = 0;
  Time until = 0;
};

// Plain value owned by the director; every time comes in as an argument.
// Whenever `remove` or `on_beat` gives a shot, that shot has become the current
// one and the camera cut at that time.
class Camera {
 public:
  // Adds or replaces a camera (its framings sorted, without duplicates, wide
  // when it names none). A current shot the cameras no longer offer is dropped
  // without a cut; the next beat picks a new one at once.
  void add(CamInfo info);
  // Forgets a camera; gives the replacement shot when the current shot was on it.
  std::optional<Shot> remove(CamId id, Time now);
  // The cut decision at a beat. `quiet` (cards are showing) allows only the very first shot.
  std::optional<Shot> on_beat(Time now, bool quiet);

  // Wishes `framing` at `priority` for 6 s, unless an unexpired wish of higher
  // priority stands.
  void wish(Framing framing, std::uint8_t priority, Time now);
  void clear_wish() { wish_.reset(); }

  // A shot with the framing `want`, else a wide one (else any), preferring another camera.
  std::optional<Shot> pick(std::optional<Framing> want) const;
  // The first of `candidates` after the current shot, in rotation, preferring
  // another camera than the current one.
  std::optional<Shot> other_cam_first(std::span<const Shot> candidates) const;
  // Every (camera, framing) pair, in shot order.
  std::vector<Shot> shots() const;

  const std::vector<CamInfo>& cams() const { return cams_; }
  const std::optional<Shot>& current() const { return current_; }
  const std::optional<Wish>& wished() const { return wish_; }

 private:
  std::optional<Framing> active_wish(Time now) const;
  std::optional<Shot> cut(std::optional<Shot> shot, Time now);

  std::vector<CamInfo> cams_;  // by id, one per id
  std::optional<Shot> current_;
  std::optional<Time> last_cut_;
  std::optional<Wish> wish_;
};

}  // namespace showdirector::camera
