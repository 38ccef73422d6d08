/*
 * Answers questions about a scene element whatever record it holds: its type tag, the palette
 * slots it refers to, and an error text that names its position. The tag comes from a table
 * indexed by the variant's alternative, while palette_refs chooses a branch at compile time from
 * the record's type. Nothing here changes the element.
 */
#include "core/element.hpp"

#include <fmt/format.h>

#include <type_traits>

#include "core/world_logic.hpp"

namespace core::scene {
namespace {

template <typename T, typename... Kinds>
concept OneOf = (std::is_same_v<T, Kinds> || ...);

}  // namespace

// Relies on the names standing in the same order as the variant's alternatives.
std::string_view element_type(const Element& element) { return json::shape<Element>.names[element.index()]; }

std::vector<std::size_t> palette_refs(const Element& element) {
  // The branches return differently built lists, so the return type is spelled out.
  return std::visit(
      [](const auto& record) -> std::vector<std::size_t> {
        using T = std::remove_cvref_t<decltype(record)>;
        if constexpr (std::is_same_v<T, Model>) {
          if (record.color) return {*record.color};
          return {};
        } else if constexpr (OneOf<T, Field, Tunnel, Particles, visuals::Floor, visuals::FogVolume, visuals::Light>) {
          return {record.color};
        } else if constexpr (OneOf<T, visuals::Emitter, visuals::MeshParticles, visuals::Character, text::Text,
                                   vfx::Vfx, vfx::Orbit>) {
          return {record.color, record.color2};
        } else if constexpr (std::is_same_v<T, visuals::World>) {
          return {record.surface.color, record.surface.accent};
        } else if constexpr (std::is_same_v<T, runway::Runway>) {
          // Materials without an emissive palette add nothing, and a slot that two materials share
          // is listed twice.
          std::vector<std::size_t> used;
          for (const auto& [name, material] : record.materials)
            if (material.emissive_palette) used.push_back(*material.emissive_palette);
          return used;
        } else if constexpr (std::is_same_v<T, flyers::Flyers>) {
          return record.slots;
        } else if constexpr (OneOf<T, tunnel::FractalTunnel, prism::PrismField, march::MarchWorld>) {
          return worlds::slots(record);
        } else {
          // A record type that no branch handles stops the build here instead of silently
          // reporting no palette slots.
          static_assert(OneOf<T, ClipLayer, bggrid::BgGrid, world_director::WorldDirector>);
          return {};
        }
      },
      element);
}

std::string element_problem(std::size_t index, std::string_view message) {
  return fmt::format("elements[{}]: {}", index, message);
}

}  // namespace core::scene
