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
}

namespace render::visuals::gear::accessors {

// Float elements of `components` floats each; nothing when the accessor is
// missing, sparse, not of 32-bit floats of that width, or out of range.
template <std::size_t components>
std::optional<std::vector<std::array<float, components>>> floats(const tinygltf::Model& model, int accessor);

// Unsigned 8, 16 or 32-bit scalar indices; nothing on the same faults.
std::optional<std::vector<std::uint32_t>> indices(const tinygltf::Model& model, int accessor);

}  // namespace render::visuals::gear::accessors
