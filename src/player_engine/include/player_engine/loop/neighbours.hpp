#pragma once
// What the compose loop asks of the show director, the scenes, the scene
// editor and the captions. Each member has a least form for a loop without that
// neighbour (tests): no director camera, no scenes, no captions.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/clock.hpp"
#include "player/compose/stinger.hpp"
#include "player/transition/transition.hpp"

namespace scenes {
struct Scene;
}

namespace player_engine {

using SceneRef = std::shared_ptr<const scenes::Scene>;

struct Neighbours {
  // The show director's cut counter and the device on air.
  std::function<std::uint64_t()> director_seq = [] { return std::uint64_t{0}; };
  std::function<std::optional<std::string>()> director_on_air = [] { return std::optional<std::string>{}; };
  // Grows whenever the shown scene changes.
  std::function<std::uint64_t()> scene_changes = [] { return std::uint64_t{0}; };
  // The stored scene, else nullptr (the editor's draft goes before it).
  std::function<SceneRef(const std::string& scene_id)> find_scene = [](const std::string&) { return SceneRef{}; };
  // Where the caption box lies; nullptr: no scene is shown.
  std::function<void(const SceneRef&)> caption_place = [](const SceneRef&) {};
  // The show output's stinger over a scene change; empty: none covers.
  player::transition::SceneStinger scene_stinger;
  // One step of the show's stinger player per composed frame; empty: none.
  player::compose::StingerStep stinger_step;
  // A clip goes on air: the clip cache spares it.
  std::function<void(const std::string& path)> clip_on_air = [](const std::string&) {};
};

}  // namespace player_engine
