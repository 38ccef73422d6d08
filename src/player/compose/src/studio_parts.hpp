#pragma once
// The studio's sources, built from their set-up, each reached through its
// thin handle on the Studio.
#include "player/compose/studio.hpp"
#include "studio_sources.hpp"

namespace player::compose {

struct Studio::Parts {
  explicit Parts(StudioSources o)
      : camera({std::move(o.vision), std::move(o.show), std::move(o.body), std::move(o.start_screen), std::move(o.shown)}, o.phones),
        room(std::move(o.pack_opener)),
        phones(o.phones),
        overlay(o.overlay) {}

  SceneSource scene;
  CameraSource camera;
  RoomSource room;
  ClipSource clip;
  PhoneSource phones;
  OverlaySource overlay;
  StingerSource stinger;
};

}  // namespace player::compose
