#pragma once
// The stage scene document: a world package's scene.json, or a scene the
// renderer holds as text. Reading checks shape and kind only; whether the
// colours and the elements' settings can work is `Scene::validate`'s
// business, run once after reading.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bones.hpp"
#include "core/camera.hpp"
#include "core/color.hpp"
#include "core/element.hpp"
#include "core/looks.hpp"
#include "core/post.hpp"
#include "core/sky.hpp"
#include "core/transform.hpp"
#include "json/error.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace core::scene {

// The most samples the counts of a scene's fields, particles, emitters, mesh
// particles and characters may ask for together: the largest counts in use
// are a few thousand, and a count read from a package must not make the
// renderer allocate billions of samples.
inline constexpr std::uint64_t kMaxSceneSamples = 1'048'576;

// A figure the stage can swap in for the scene's own model. `id` and `src`
// are required; the initialisers only make a blank record.
struct Subject {
  std::string id;                      // "back", "base" and "face" always mean the scene's own model
  std::string src;                     // the subject's model file, inside the world package
  std::optional<Transform> transform;  // none: where the scene's model stands
  json::Object face;                   // laid over the model's face look when the subject is built; kept as given
  std::optional<SkinLook> skin;
  std::optional<std::string> clip;
  std::optional<std::uint32_t> clip_beats;
  std::optional<bones::Anim> anim;
  std::string points;         // the point-cloud file; empty: found beside `src`
  std::optional<float> bars;  // length of a swap to this subject
  friend bool operator==(const Subject&, const Subject&) = default;
};

// `name` and `palette` are required. Colours elsewhere in the scene are
// indexes into `palette`: 0 the background, then the element colours; 64 to
// 67 name the world palette's colours (elements only).
struct Scene {
  std::optional<std::string> schema;  // "$schema": kept, never interpreted
  std::string name;
  std::uint64_t seed = 0;
  std::vector<std::string> palette;  // "#rrggbb" texts
  Camera camera;
  std::vector<Element> elements;
  Post post;
  std::optional<visuals::Sky> sky;
  std::vector<Subject> subjects;

  // One linear colour per palette entry; an entry that is no colour is white.
  std::vector<LinearRgb> colors() const;
  // Whether the scene takes the renderer's cinematic frame path: the
  // cinematic pipeline, a sky, or any element beyond the classic kinds
  // (model, field, tunnel, particles, clip, world director).
  bool cinematic() const;
  // The first problem, in a fixed order: the palette's length and colours,
  // each element (its palette indexes, its own check, then whether its
  // "count" takes the scene's total past `kMaxSceneSamples`) as
  // "elements[i]: …", the sky's colours, the sky's environment.
  std::expected<void, std::string> validate() const;

  friend bool operator==(const Scene&, const Scene&) = default;
};

// A scene held as text (the renderer's built-in scenes): keys in document
// order, a repeated key refused, errors with their position; an error inside
// an element is placed after the whole entry.
std::expected<Scene, json::Error> read_scene(std::string_view text);

// A world package's scene.json, parsed into a value tree with keys in byte
// order (json::kSortedTree): a repeated key has kept its later value, and
// errors carry no position.
std::expected<Scene, json::Error> read_scene_tree(const json::Value& tree);

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::Subject> = [] {
  using core::scene::Subject;
  return json::record("Subject", json::field("id", &Subject::id).required(),
                      json::field("src", &Subject::src).required(), json::field("transform", &Subject::transform),
                      json::field("face", &Subject::face), json::field("skin", &Subject::skin),
                      json::field("clip", &Subject::clip), json::field("clip_beats", &Subject::clip_beats),
                      json::field("anim", &Subject::anim), json::field("points", &Subject::points),
                      json::field("bars", &Subject::bars));
}();

template <>
inline constexpr auto json::shape<core::scene::Scene> = [] {
  using core::scene::Scene;
  return json::record("Scene", json::field("$schema", &Scene::schema), json::field("name", &Scene::name).required(),
                      json::field("seed", &Scene::seed), json::field("palette", &Scene::palette).required(),
                      json::field("camera", &Scene::camera), json::field("elements", &Scene::elements),
                      json::field("post", &Scene::post), json::field("sky", &Scene::sky),
                      json::field("subjects", &Scene::subjects));
}();
