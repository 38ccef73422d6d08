#pragma once
// One entry of the scene's element list: 22 kinds, each holding its record,
// tagged by "type" ({"type": "fog", "density": 0.2}) or by the first item of
// an array (["clip", "a.mp4", 0.5]). The tag may stand anywhere among an
// object's keys; the rest of the entry is buffered and read by the kind's
// record as buffered content, on the text road and the tree road alike.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bggrid.hpp"
#include "core/character.hpp"
#include "core/clip_layer.hpp"
#include "core/emitter.hpp"
#include "core/field.hpp"
#include "core/floor.hpp"
#include "core/flyers.hpp"
#include "core/fog.hpp"
#include "core/light.hpp"
#include "core/march.hpp"
#include "core/mesh_particles.hpp"
#include "core/model.hpp"
#include "core/orbit.hpp"
#include "core/particles.hpp"
#include "core/prism.hpp"
#include "core/ring_tunnel.hpp"
#include "core/runway.hpp"
#include "core/text.hpp"
#include "core/tunnel.hpp"
#include "core/vfx.hpp"
#include "core/world.hpp"
#include "core/world_director.hpp"
#include "json/record.hpp"

namespace core::scene {

// In tag order; the clip holds a `ClipLayer`, the fog a `FogVolume`.
using Element =
    std::variant<Model, Field, Tunnel, Particles, ClipLayer, visuals::Emitter, visuals::MeshParticles,
                 visuals::Character, visuals::World, visuals::Floor, visuals::FogVolume, visuals::Light, text::Text,
                 vfx::Vfx, vfx::Orbit, bggrid::BgGrid, runway::Runway, flyers::Flyers, tunnel::FractalTunnel,
                 world_director::WorldDirector, prism::PrismField, march::MarchWorld>;

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::Element> = json::internally_tagged<core::scene::Element>(
    "Element", "type", "model", "field", "tunnel", "particles", "clip", "emitter", "mesh_particles", "character",
    "world", "floor", "fog", "light", "text", "vfx", "orbit", "bg_grid", "runway", "flyers", "fractal_tunnel",
    "world_director", "prism_field", "march_world");

namespace core::scene {

// The element's tag ("mesh_particles", "fog", "clip", ...).
std::string_view element_type(const Element& element);

// The palette indexes the element uses, in a fixed order per kind: its
// colour (a model's only when given), then its second colour; a world's
// surface colour and accent; a runway's materials' emissive colours in byte
// order of their names; the flyers' slots; a world logic's slots. A clip,
// background grid or world director uses none. A new list each call.
std::vector<std::size_t> palette_refs(const Element& element);

// The line the scene check reports an element's problem in: "elements[3]: m".
std::string element_problem(std::size_t index, std::string_view message);

}  // namespace core::scene
