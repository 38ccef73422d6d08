#pragma once
// Reading a primitive's attributes and indices out of a glTF model's
// buffers. Every range is checked against its buffer view and buffer before
// a byte is read: a file cannot make the reader step outside its data.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tinygltf {
class Model;
struct Primitive;
}

namespace render::gear::accessors {

// Whether integer elements are read as normalised numbers (unsigned 0..1,
// signed -1..1), as texture coordinates, weights and rotations may be stored.
enum class Integers { Refused, Normalised };

// Elements of `components` floats each (1: scalars, 2 to 4: vectors, 16: 4 x 4
// matrices column by column); nothing when the accessor is missing, sparse,
// of another width or component type, or out of range.
template <std::size_t components>
std::optional<std::vector<std::array<float, components>>> floats(const tinygltf::Model& model, int accessor,
                                                                 Integers integers = Integers::Refused);

// Unsigned 8, 16 or 32-bit scalar indices; nothing on the same faults.
std::optional<std::vector<std::uint32_t>> indices(const tinygltf::Model& model, int accessor);

// Unsigned 8 or 16-bit four-component joint numbers; nothing on the same faults.
std::optional<std::vector<std::array<std::uint16_t, 4>>> joints(const tinygltf::Model& model, int accessor);

// A triangle primitive's positions and indices (0 … n-1 when it has none).
struct Triangles {
  std::vector<std::array<float, 3>> positions;
  std::vector<std::uint32_t> indices;
};
// Nothing when the primitive is not a triangle list, its positions or
// indices cannot be read, or an index is not below the position count.
std::optional<Triangles> triangles(const tinygltf::Model& model, const tinygltf::Primitive& primitive);

}  // namespace render::gear::accessors
