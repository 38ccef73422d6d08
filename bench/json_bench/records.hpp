/*
 * Tells the json library how JSON text maps onto plain structs. The structs hold the data, and the
 * json::shape specialisations below them name the keys and tie each to a member, which is what
 * json::read and json::write in the benchmarks rely on. The shapes stand outside bench because a
 * specialisation must be declared in a namespace that encloses its template, and they must be seen
 * before any use that would instantiate them. The key names follow the text built in
 * documents.cpp, so a key renamed there has to be renamed here.
 */
#pragma once
// The records the JSON benchmarks read: a stage scene and a set of meshes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/json.hpp"

namespace bench {

// The enumerators stand in the same order as the names in the shape below; keep the two lists in
// step when adding one.
enum class Mode { Orbit, Fly, Static };
enum class Signal { Kick, Snare, Hat, Level };

struct Transform {
  std::array<float, 3> pos{};
  std::array<float, 3> rot{};
  float scale = 1;
  friend bool operator==(const Transform&, const Transform&) = default;
};
// In the scene's models the first reaction has no decay and the second has 0.125; the optional
// keeps an absent decay apart from a decay of 0.
struct React {
  Signal signal = Signal::Kick;
  float amount = 0;
  std::optional<float> decay;
};
struct Shot {
  float lens = 50;
  float zoom = 1;
  std::array<float, 3> frame{};
  std::uint32_t look = 0;
};
struct Camera {
  Mode mode = Mode::Orbit;
  float distance = 10;
  float fov = 60;
  std::array<float, 3> target{};
  std::vector<Shot> shots;
};
struct Model {
  std::string src;
  Transform transform;
  std::size_t color = 0;
  std::vector<React> react;
};
struct Text {
  std::string text;
  Transform transform;
  float size = 1;
  bool glow = false;
};
using Element = std::variant<Model, Text>;
struct Scene {
  std::string name;
  std::vector<std::string> palette;
  std::uint64_t seed = 0;
  Camera camera;
  std::vector<Element> elements;
};

// Flat arrays: in the generated text the 256 vertices of a mesh give 768 positions and 768
// normals, beside 1536 indices, each below 256.
struct Mesh {
  std::string name;
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<std::uint32_t> indices;
};
struct Meshes {
  std::vector<Mesh> meshes;
};

// A record that keeps the keys it does not know, as the stage settings do.
struct Loose {
  std::string name;
  json::Object extra;
};

}  // namespace bench

// name goes to its own member and the other keys to extra: {"name":"stage","key0":0} leaves one
// entry, key0, in extra.
template <>
inline constexpr auto json::shape<bench::Loose> =
    json::record("Loose", json::field("name", &bench::Loose::name)).collect_unknown(&bench::Loose::extra);
template <>
inline constexpr auto json::shape<bench::Mode> = json::enumeration<bench::Mode>("orbit", "fly", "static");
// The scene writes a signal both as "kick" and as {"level":null}; this one shape has to read the
// two forms.
template <>
inline constexpr auto json::shape<bench::Signal> = json::enumeration<bench::Signal>("kick", "snare", "hat", "level");
template <>
inline constexpr auto json::shape<bench::Transform> =
    json::record("Transform", json::field("pos", &bench::Transform::pos), json::field("rot", &bench::Transform::rot),
                 json::field("scale", &bench::Transform::scale));
template <>
inline constexpr auto json::shape<bench::React> =
    json::record("React", json::field("signal", &bench::React::signal).required(),
                 json::field("amount", &bench::React::amount), json::field("decay", &bench::React::decay));
template <>
inline constexpr auto json::shape<bench::Shot> =
    json::record("Shot", json::field("lens", &bench::Shot::lens), json::field("zoom", &bench::Shot::zoom),
                 json::field("frame", &bench::Shot::frame), json::field("look", &bench::Shot::look));
template <>
inline constexpr auto json::shape<bench::Camera> =
    json::record("Camera", json::field("mode", &bench::Camera::mode), json::field("distance", &bench::Camera::distance),
                 json::field("fov", &bench::Camera::fov), json::field("target", &bench::Camera::target),
                 json::field("shots", &bench::Camera::shots));
template <>
inline constexpr auto json::shape<bench::Model> =
    json::record("Model", json::field("src", &bench::Model::src).required(),
                 json::field("transform", &bench::Model::transform),
                 json::field("color", &bench::Model::color, json::as_index), json::field("react", &bench::Model::react));
template <>
inline constexpr auto json::shape<bench::Text> =
    json::record("Text", json::field("text", &bench::Text::text).required(),
                 json::field("transform", &bench::Text::transform), json::field("size", &bench::Text::size),
                 json::field("glow", &bench::Text::glow));
// The key "type" decides the alternative: "model" for Model, "text" for Text. The tags are listed
// in the variant's order, so reordering one list means reordering the other.
template <>
inline constexpr auto json::shape<bench::Element> =
    json::internally_tagged<bench::Element>("Element", "type", "model", "text");
template <>
inline constexpr auto json::shape<bench::Scene> = json::record(
    "Scene", json::field("name", &bench::Scene::name).required(),
    json::field("palette", &bench::Scene::palette).required(), json::field("seed", &bench::Scene::seed),
    json::field("camera", &bench::Scene::camera), json::field("elements", &bench::Scene::elements));
template <>
inline constexpr auto json::shape<bench::Mesh> =
    json::record("Mesh", json::field("name", &bench::Mesh::name), json::field("positions", &bench::Mesh::positions),
                 json::field("normals", &bench::Mesh::normals), json::field("indices", &bench::Mesh::indices));
template <>
inline constexpr auto json::shape<bench::Meshes> = json::record("Meshes", json::field("meshes", &bench::Meshes::meshes));
