#pragma once
// The settings records of the studio's own sources, handed to
// `Composer::update`; each source takes its own.
#include <memory>

#include "player/compose/scene.hpp"
#include "player/compose/stinger.hpp"
#include "player/look/look.hpp"
#include "vision/follow/settings.hpp"

namespace player::compose {

// The camera layer's look (sanitized by the caller).
struct CameraLook {
  look::Look look;
};
// The camera's own auto-follow.
struct CameraFollow {
  vision::follow::Follow follow;
};
// A new clip goes on air: keyed green when `needs_key`; whether it is light
// on black is found out again on its first frames when it may be (a gift
// power's clip), else it is decided as not.
struct NewClip {
  bool needs_key = true;
  bool may_be_light = true;
};
// The scene shown behind and in front of the camera; none: no scene.
struct ShownScene {
  std::shared_ptr<SceneShow> show;
};
// The show's stinger player, stepped once per composed frame; empty: none.
struct StingerPlayer {
  StingerStep step;
};

}  // namespace player::compose
