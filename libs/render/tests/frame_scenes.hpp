#pragma once
// Small classic scenes for the frame tests.
#include <utility>
#include <vector>

#include "core/scene.hpp"

namespace frame_scenes {

namespace sc = core::scene;

inline sc::Scene scene_of(std::vector<sc::Element> elements, sc::CameraMode mode = sc::CameraMode::Orbit) {
  sc::Scene scene;
  scene.name = "test";
  scene.seed = 42;
  scene.palette = {"#000000", "#ff8000", "#00ff00"};
  scene.camera.mode = mode;
  scene.elements = std::move(elements);
  return scene;
}

// `elements` under a static camera over a white floor lit by a sun, in a
// palette of black, white and orange.
inline sc::Scene lit_floor_stage(std::vector<sc::Element> elements = {}) {
  core::visuals::Floor floor;
  floor.color = 1;
  elements.emplace_back(floor);
  core::visuals::Light sun;
  sun.kind = core::visuals::LightKind::Sun;
  sun.position = {3.0f, 10.0f, 4.0f};
  sun.intensity = 3.0f;
  elements.emplace_back(sun);
  sc::Scene scene = scene_of(std::move(elements), sc::CameraMode::Static);
  scene.palette = {"#000000", "#ffffff", "#ff8000"};
  return scene;
}

inline sc::Field field(std::uint32_t count, sc::Layout layout = sc::Layout::Ring) {
  sc::Field f;
  f.mesh = "cube";
  f.layout = layout;
  f.count = count;
  f.radius = 2.0f;
  f.size = 0.5f;
  return f;
}

inline sc::Tunnel tunnel(std::uint32_t sides, float spacing) {
  sc::Tunnel t;
  t.sides = sides;
  t.radius = 3.0f;
  t.spacing = spacing;
  t.speed = 1.0f;
  return t;
}

inline sc::Particles particles(std::uint32_t count) {
  sc::Particles p;
  p.count = count;
  p.spread = 4.0f;
  p.speed = 1.0f;
  p.size = 0.1f;
  return p;
}

}  // namespace frame_scenes
