#pragma once
// The studio's sources, built from their set-up, each reached through its
// thin handle on the Studio.
#include "player/compose/studio.hpp"
#include "studio_sources.hpp"

namespace player::compose {

struct Studio::Parts {
  explicit Parts(StudioSources o)
      : phones(o.phones),
        room(std::move(o.pack_opener), o.vision.threads),
        camera({std::move(o.vision), std::move(o.show), std::move(o.body), std::move(o.start_screen), std::move(o.shown)}, o.phones),
        scene_front(scene),
        overlay(o.overlay) {}

  // Made in this order (the room source shares the camera's vision threads,
  // which the camera source then takes); listed in the Studio's.
  SceneSource scene;
  PhoneSource phones;
  RoomSource room;
  CameraSource camera;
  ClipSource clip;
  SceneFrontSource scene_front;
  OverlaySource overlay;
  StingerSource stinger;
};

}  // namespace player::compose
