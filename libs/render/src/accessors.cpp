/*
 * Copies float pairs, float triples and index lists out of a parsed glTF model into plain vectors.
 * Both readers check the component type first, then let one shared bounds check turn the accessor
 * into a start pointer, stride and count, and only then copy element by element. A refused
 * accessor gives nullopt, while a valid one with no elements gives an empty vector.
 */
#include "accessors.hpp"

#include <tiny_gltf.h>

#include <cstring>

namespace render::visuals::gear::accessors {
namespace {

// The bytes of element i sit at view_start + i * stride; the last element
// must end inside the view and the view inside its buffer.
struct Span {
  const unsigned char* start = nullptr;
  std::size_t stride = 0;
  std::size_t count = 0;
};

// The span points into the model's own buffer, so it holds only while the model lives and that
// buffer is unchanged.
std::optional<Span> locate(const tinygltf::Model& model, int index, int type, std::size_t element_size) {
  if (index < 0 || static_cast<std::size_t>(index) >= model.accessors.size()) return std::nullopt;
  const tinygltf::Accessor& a = model.accessors[index];
  if (a.sparse.isSparse || a.type != type || a.bufferView < 0 ||
      static_cast<std::size_t>(a.bufferView) >= model.bufferViews.size())
    return std::nullopt;
  const tinygltf::BufferView& view = model.bufferViews[a.bufferView];
  if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) return std::nullopt;
  const std::vector<unsigned char>& data = model.buffers[view.buffer].data;
  // The offset is tested first so that the subtraction cannot wrap below zero.
  if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) return std::nullopt;
  const std::size_t stride = view.byteStride == 0 ? element_size : view.byteStride;
  if (stride < element_size || a.byteOffset > view.byteLength) return std::nullopt;
  const std::size_t room = view.byteLength - a.byteOffset;
  // Dividing avoids the overflow that count * stride could hit. With 12-byte elements at stride 16
  // and 28 bytes of room, (28 - 12) / 16 = 1, so two elements fit, the last without padding, and
  // three are refused.
  if (a.count > 0 && (room < element_size || (a.count - 1) > (room - element_size) / stride)) return std::nullopt;
  return Span{data.data() + view.byteOffset + a.byteOffset, stride, a.count};
}

}  // namespace

template <std::size_t components>
std::optional<std::vector<std::array<float, components>>> floats(const tinygltf::Model& model, int accessor) {
  constexpr int kType = components == 2 ? TINYGLTF_TYPE_VEC2 : TINYGLTF_TYPE_VEC3;
  // The index is checked here as well because the component type is read before locate runs.
  if (accessor < 0 || static_cast<std::size_t>(accessor) >= model.accessors.size() ||
      model.accessors[accessor].componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
    return std::nullopt;
  const auto span = locate(model, accessor, kType, components * sizeof(float));
  if (!span) return std::nullopt;
  std::vector<std::array<float, components>> out(span->count);
  // memcpy because offset and stride may leave an element unaligned for float.
  for (std::size_t i = 0; i < span->count; ++i)
    std::memcpy(out[i].data(), span->start + i * span->stride, components * sizeof(float));
  return out;
}

template std::optional<std::vector<std::array<float, 2>>> floats<2>(const tinygltf::Model&, int);
template std::optional<std::vector<std::array<float, 3>>> floats<3>(const tinygltf::Model&, int);

std::optional<std::vector<std::uint32_t>> indices(const tinygltf::Model& model, int accessor) {
  if (accessor < 0 || static_cast<std::size_t>(accessor) >= model.accessors.size()) return std::nullopt;
  const int kind = model.accessors[accessor].componentType;
  // Size 0 marks a component type that cannot serve as an index, such as float or a signed type.
  const std::size_t size = kind == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                           : kind == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                           : kind == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                            : 0;
  if (size == 0) return std::nullopt;
  const auto span = locate(model, accessor, TINYGLTF_TYPE_SCALAR, size);
  if (!span) return std::nullopt;
  std::vector<std::uint32_t> out(span->count);
  for (std::size_t i = 0; i < span->count; ++i) {
    const unsigned char* at = span->start + i * span->stride;
    if (size == 1)
      out[i] = *at;
    else if (size == 2) {
      std::uint16_t v;
      std::memcpy(&v, at, 2);
      out[i] = v;
    } else
      std::memcpy(&out[i], at, 4);
  }
  return out;
}

}  // namespace render::visuals::gear::accessors
