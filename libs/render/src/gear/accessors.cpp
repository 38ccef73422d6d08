/*
 * Copies glTF accessors into plain vectors of floats, indices and joints, and assembles whole
 * triangle lists from them. Each reader works out the component size, lets locate check the
 * element type and all byte ranges, and then loads element by element. A failed check gives
 * nullopt, so a caller receives the complete data or none of it. The triangle reader builds on the
 * float and index readers and adds the check that each index names a position.
 */
#include "render/detail/gear/accessors.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>

namespace render::gear::accessors {
namespace {

// The bytes of element i sit at view_start + i * stride; the last element
// must end inside the view and the view inside its buffer.
struct Span {
  // Points into the model's own buffer, so a Span must not outlive the model or a change to that
  // buffer.
  const unsigned char* start = nullptr;
  std::size_t stride = 0;
  std::size_t count = 0;
};

// Follows accessor, view and buffer, testing each index before it is used. element_size is the
// packed size of one element in bytes, and the loops of the readers rely on the checks made here.
std::optional<Span> locate(const tinygltf::Model& model, int index, int type, std::size_t element_size) {
  if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) return std::nullopt;
  const tinygltf::Accessor& a = model.accessors[index];
  if (a.sparse.isSparse || a.type != type || a.bufferView < 0 ||
      static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size())
    return std::nullopt;
  const tinygltf::BufferView& view = model.bufferViews[a.bufferView];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) return std::nullopt;
  const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
  // Comparing the offset first and then the length with what remains avoids the sum of the two,
  // which could wrap around.
  if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) return std::nullopt;
  // A stride of 0 means tightly packed elements.
  const std::size_t stride = view.byteStride == 0 ? element_size : view.byteStride;
  if (stride < element_size || a.byteOffset > view.byteLength) return std::nullopt;
  const std::size_t room = view.byteLength - a.byteOffset;
  // Dividing avoids the overflow that (count - 1) * stride could have. With room 40, element size
  // 12 and stride 16, (40 - 12) / 16 is 1, so two elements fit; a third would start at 32 and end
  // at 44. An empty accessor passes.
  if (a.count > 0 && (room < element_size || (a.count - 1) > (room - element_size) / stride)) return std::nullopt;
  return Span{data.data() + view.byteOffset + a.byteOffset, stride, a.count};
}

// Among the instantiated widths only 16 reaches the default, a 4 x 4 matrix.
constexpr int type_of(std::size_t components) {
  switch (components) {
    case 1: return TINYGLTF_TYPE_SCALAR;
    case 2: return TINYGLTF_TYPE_VEC2;
    case 3: return TINYGLTF_TYPE_VEC3;
    case 4: return TINYGLTF_TYPE_VEC4;
    default: return TINYGLTF_TYPE_MAT4;
  }
}

// Goes through memcpy because an element may start at an address that is not aligned for T.
template <typename T>
T load(const unsigned char* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// One component as a float: floats as stored, integers normalised.
float component(const unsigned char* at, int kind) {
  switch (kind) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return static_cast<float>(*at) / 255.0f;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return static_cast<float>(load<std::uint16_t>(at)) / 65535.0f;
    // Signed types reach one step further below zero: -128 / 127 is about -1.008, which the clamp
    // brings back to -1.
    case TINYGLTF_COMPONENT_TYPE_BYTE: return std::max(static_cast<float>(load<std::int8_t>(at)) / 127.0f, -1.0f);
    case TINYGLTF_COMPONENT_TYPE_SHORT: return std::max(static_cast<float>(load<std::int16_t>(at)) / 32767.0f, -1.0f);
    default: return load<float>(at);
  }
}

// A size of 0 means the kind is refused. Byte and short components pass only when the caller asks
// for normalised integers, and 32-bit integers never do.
std::size_t component_size(int kind, Integers integers) {
  switch (kind) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
    case TINYGLTF_COMPONENT_TYPE_BYTE: return integers == Integers::Normalised ? 1 : 0;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
    case TINYGLTF_COMPONENT_TYPE_SHORT: return integers == Integers::Normalised ? 2 : 0;
    default: return 0;
  }
}

// The unsigned integer component size of `accessor` (1, 2 or 4 bytes, at most
// `largest`); 0 for any other kind.
std::size_t unsigned_size(const tinygltf::Model& model, int accessor, std::size_t largest) {
  if (accessor < 0 || static_cast<std::size_t>(accessor) >= model.accessors.size()) return 0;
  const int kind = model.accessors[accessor].componentType;
  const std::size_t size = kind == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                           : kind == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                           : kind == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                            : 0;
  // Joints pass 2 as the largest size, so a 32-bit accessor is refused there while indices accept
  // it.
  return size <= largest ? size : 0;
}

std::uint32_t unsigned_at(const unsigned char* at, std::size_t size) {
  if (size == 1) return *at;
  if (size == 2) return load<std::uint16_t>(at);
  return load<std::uint32_t>(at);
}

}  // namespace

// The accessor index is tested here as well as in locate, because the component type must be read
// before the element size is known.
template <std::size_t components>
std::optional<std::vector<std::array<float, components>>> floats(const tinygltf::Model& model, int accessor,
                                                                 Integers integers) {
  if (accessor < 0 || static_cast<std::size_t>(accessor) >= model.accessors.size()) return std::nullopt;
  const int kind = model.accessors[accessor].componentType;
  const std::size_t size = component_size(kind, integers);
  if (size == 0) return std::nullopt;
  const auto span = locate(model, accessor, type_of(components), components * size);
  if (!span) return std::nullopt;
  std::vector<std::array<float, components>> out(span->count);
  for (std::size_t i = 0; i < span->count; ++i)
    for (std::size_t c = 0; c < components; ++c) out[i][c] = component(span->start + i * span->stride + c * size, kind);
  return out;
}

// The template body lives in this source file, so other sources can link only against the widths
// instantiated here.
template std::optional<std::vector<std::array<float, 1>>> floats<1>(const tinygltf::Model&, int, Integers);
template std::optional<std::vector<std::array<float, 2>>> floats<2>(const tinygltf::Model&, int, Integers);
template std::optional<std::vector<std::array<float, 3>>> floats<3>(const tinygltf::Model&, int, Integers);
template std::optional<std::vector<std::array<float, 4>>> floats<4>(const tinygltf::Model&, int, Integers);
template std::optional<std::vector<std::array<float, 16>>> floats<16>(const tinygltf::Model&, int, Integers);

// Widens 1, 2 and 4 byte indices alike to 32 bits and keeps their order.
std::optional<std::vector<std::uint32_t>> indices(const tinygltf::Model& model, int accessor) {
  const std::size_t size = unsigned_size(model, accessor, 4);
  if (size == 0) return std::nullopt;
  const auto span = locate(model, accessor, TINYGLTF_TYPE_SCALAR, size);
  if (!span) return std::nullopt;
  std::vector<std::uint32_t> out(span->count);
  for (std::size_t i = 0; i < span->count; ++i) out[i] = unsigned_at(span->start + i * span->stride, size);
  return out;
}

std::optional<std::vector<std::array<std::uint16_t, 4>>> joints(const tinygltf::Model& model, int accessor) {
  const std::size_t size = unsigned_size(model, accessor, 2);
  if (size == 0) return std::nullopt;
  const auto span = locate(model, accessor, TINYGLTF_TYPE_VEC4, 4 * size);
  if (!span) return std::nullopt;
  std::vector<std::array<std::uint16_t, 4>> out(span->count);
  for (std::size_t i = 0; i < span->count; ++i)
    for (std::size_t c = 0; c < 4; ++c)
      out[i][c] = static_cast<std::uint16_t>(unsigned_at(span->start + i * span->stride + c * size, size));
  return out;
}

std::optional<Triangles> triangles(const tinygltf::Model& model, const tinygltf::Primitive& primitive) {
  const auto position_at = primitive.attributes.find("POSITION");
  if (primitive.mode != TINYGLTF_MODE_TRIANGLES || position_at == primitive.attributes.end()) return std::nullopt;
  auto positions = floats<3>(model, position_at->second);
  if (!positions) return std::nullopt;
  Triangles out{std::move(*positions), {}};
  const std::size_t n = out.positions.size();
  // A negative accessor marks a primitive without indices. Its vertices are taken in stored order,
  // so six positions become the indices 0 to 5, two triangles.
  if (primitive.indices >= 0) {
    auto read = indices(model, primitive.indices);
    if (!read) return std::nullopt;
    out.indices = std::move(*read);
  } else {
    out.indices.resize(n);
    for (std::uint32_t i = 0; i < out.indices.size(); ++i) out.indices[i] = i;
  }
  // One index past the positions refuses the whole primitive. vertex_normals looks positions up by
  // index without a check of its own and depends on this.
  if (std::ranges::any_of(out.indices, [n](std::uint32_t i) { return i >= n; })) return std::nullopt;
  return out;
}

}  // namespace render::gear::accessors
