#pragma once
// One model-like element of the prepared scene (a scene model, a runway piece
// or cable, a mesh field) with the mesh it draws, and the draw record of each
// of its mesh parts with its range of instance slots.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "core/eyes.hpp"
#include "core/field.hpp"
#include "core/gear.hpp"
#include "core/looks.hpp"
#include "core/model.hpp"
#include "core/runway_transformer.hpp"
#include "render/detail/cine/prep/element_mesh.hpp"
#include "render/detail/frame/prep.hpp"
#include "render/detail/gear/piece_mesh.hpp"
#include "render/detail/models/meshes.hpp"

namespace render::cine::prep {

// The loaded mesh as an item takes it: its parts, its identifier, two values
// the item carries along, and the gear records of its parts when the file
// had them (one per part when the file was read whole).
struct LoadedMesh {
  std::vector<models::Part> parts;
  std::uint64_t mesh = 0;
  std::array<std::uint64_t, 2> further{};
  std::shared_ptr<const gear::PieceMeta> pieces;
};

// A field element as the element builder hands it over: the record and the
// number of copies it draws (its count after the density setting).
struct FieldSource {
  core::scene::Field field;
  std::uint32_t copies = 0;
  std::vector<frame::FieldSample> samples;  // one seeded draw per copy
};

// What an item is made from.
using ItemSource = std::variant<core::scene::Model, FieldSource>;

// One instance of the runway's expansion: a cable when it carries one, drawn
// 2^copy_exponent times as often as its own count says (held at the largest
// 32-bit count).
struct RunwayInstance {
  std::optional<core::runway::Cable> cable;
  std::uint32_t copy_exponent = 0;
};

// Where an item came from: 1 marks a runway instance, whose index then
// names it in the scene's runway instances and pieces.
inline constexpr std::uint64_t kRunwaySource = 1;

// How the model row colours an item: white, tinted with its element colour,
// or a mesh field, which never has a face look.
enum class DrawKind : std::uint8_t { Model, TintedModel, MeshField };

// The gear a face-less item's parts move with: the shared part records and
// the settings they follow.
struct GearAttachment {
  std::shared_ptr<const gear::PieceMeta> pieces;
  core::gear::Gear gear;
};

struct ModelItem {
  std::uint64_t source_kind = 0;
  std::uint64_t source_index = 0;
  // The scene element the item is made from, whose per-element show value
  // (a backdrop set's share) fades it; none shows it in full.
  std::optional<std::size_t> element;
  ItemSource source;
  std::optional<GearAttachment> gear;
  std::vector<models::Part> parts;
  std::uint64_t mesh = 0;
  std::array<std::uint64_t, 2> further{};
  DrawKind draw_kind = DrawKind::Model;
  bool on = true;
  // The mesh's normalisation: a point in model units goes to the shader's
  // model space as (point - centre) / scale.
  std::array<float, 3> centre{};
  float scale = 1.0f;
  std::optional<std::array<float, 3>> wire_pivot;  // the wire face's neck pivot
  std::optional<core::eyes::EyesLook> eyes;
  std::optional<core::scene::SkinLook> skin;
  std::optional<core::scene::BodyLook> body;
  ElementMesh element_mesh;  // of the face look

  bool runway_piece() const { return source_kind == kRunwaySource; }
  // The scene model the item is made from; none for a mesh field.
  const core::scene::Model* model() const { return std::get_if<core::scene::Model>(&source); }
  const core::scene::FaceLook* face() const {
    const core::scene::Model* m = model();
    return m && m->face ? &*m->face : nullptr;
  }
};

// One mesh part of an item: instance slots [first, first + count).
struct ModelDraw {
  std::uint64_t mesh = 0;
  std::uint64_t part = 0;
  std::uint64_t item = 0;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  friend bool operator==(const ModelDraw&, const ModelDraw&) = default;
};

}  // namespace render::cine::prep
