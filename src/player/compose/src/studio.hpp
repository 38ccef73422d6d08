#pragma once
// The Composer's own sources, built from their set-up.
#include "player/compose/composer.hpp"
#include "studio_sources.hpp"

namespace player::compose {

// The studio's sources, each kept where its thin entry on the Composer reaches it.
struct Composer::Studio {
  explicit Studio(StudioSources o)
      : scene(&camera),
        camera({std::move(o.vision), std::move(o.show), std::move(o.body), std::move(o.start_screen)}, scene, o.phones),
        room(camera, std::move(o.pack_opener)),
        phones(camera, o.phones),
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
