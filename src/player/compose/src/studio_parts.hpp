#pragma once
// The studio's sources, built from their set-up, each reached through its
// thin handle on the Studio.
#include "player/compose/studio.hpp"
#include "studio_sources.hpp"

namespace player::compose {

struct Studio::Parts {
  explicit Parts(StudioSources o)
      : phones(o.phones),
        camera({std::move(o.vision), std::move(o.show), std::move(o.body), std::move(o.start_screen), std::move(o.shown)}, o.phones),
        room(std::move(o.pack_opener)),
        overlay(o.overlay) {}

  SceneSource scene;
  PhoneSource phones;
  CameraSource camera;
  RoomSource room;
  ClipSource clip;
  OverlaySource overlay;
  StingerSource stinger;
};

}  // namespace player::compose
