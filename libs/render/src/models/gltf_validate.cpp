/*
 * Walks a parsed glTF document and returns a message for the first index or byte range it finds
 * out of bounds, or nullopt when the checks find none. validate_document runs one check per area
 * of the document and stops at the first fault; the document is only read. Index checks go through
 * reference(), which builds the message from the owner's label. Byte checks compare by subtraction
 * and division, so huge values cannot wrap. Views are measured against the loaded buffers, then
 * accessors against the views.
 */
#include "render/detail/models/gltf_validate.hpp"

#include <fmt/format.h>
#include <tiny_gltf.h>

#include <cstdint>

namespace render::models {
namespace {

using Fault = std::optional<std::string>;

// A reference that must name one of `count` elements; an optional one may
// also be -1, the reader's mark for "absent".
Fault reference(int index, std::size_t count, bool optional, std::string_view owner, std::string_view what) {
  // With `optional` set, -1 passes even when count is 0; -2 does not, as it fails the sign test
  // below.
  if (optional && index == -1) return std::nullopt;
  if (index >= 0 && static_cast<std::size_t>(index) < count) return std::nullopt;
  return fmt::format("{}: {} {} is not in the document ({} there)", owner, what, index, count);
}

// Whether `length` bytes from `offset` fit in `size` bytes.
bool fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  // The sum offset + length could wrap around in 64 bits, so the room left is compared instead;
  // the first test keeps size - offset from wrapping. Offset 8 and length 4 fit in 12 bytes (4 <=
  // 4), length 5 does not.
  return offset <= size && length <= size - offset;
}

Fault check_nodes(const tinygltf::Model& m) {
  for (std::size_t s = 0; s < m.scenes.size(); ++s)
    for (const int node : m.scenes[s].nodes)
      if (auto f = reference(node, m.nodes.size(), false, fmt::format("scene {}", s), "node")) return f;
  if (!m.scenes.empty() || m.defaultScene != -1)
    if (auto f = reference(m.defaultScene, m.scenes.size(), true, "document", "default scene")) return f;
  // Only the range of a child is tested here: a node that lists itself or an ancestor passes, and
  // NodeWalk in model_meshes.cpp skips such a child while walking.
  for (std::size_t n = 0; n < m.nodes.size(); ++n) {
    const tinygltf::Node& node = m.nodes[n];
    const std::string owner = fmt::format("node {}", n);
    for (const int child : node.children)
      if (auto f = reference(child, m.nodes.size(), false, owner, "child")) return f;
    if (auto f = reference(node.mesh, m.meshes.size(), true, owner, "mesh")) return f;
    if (auto f = reference(node.skin, m.skins.size(), true, owner, "skin")) return f;
  }
  for (std::size_t s = 0; s < m.skins.size(); ++s) {
    const tinygltf::Skin& skin = m.skins[s];
    const std::string owner = fmt::format("skin {}", s);
    for (const int joint : skin.joints)
      if (auto f = reference(joint, m.nodes.size(), false, owner, "joint")) return f;
    if (auto f = reference(skin.skeleton, m.nodes.size(), true, owner, "skeleton node")) return f;
    if (auto f = reference(skin.inverseBindMatrices, m.accessors.size(), true, owner, "accessor")) return f;
  }
  return std::nullopt;
}

Fault check_meshes(const tinygltf::Model& m) {
  for (std::size_t i = 0; i < m.meshes.size(); ++i)
    for (std::size_t p = 0; p < m.meshes[i].primitives.size(); ++p) {
      const tinygltf::Primitive& primitive = m.meshes[i].primitives[p];
      const std::string owner = fmt::format("mesh {} primitive {}", i, p);
      // The attribute name goes into the message, as in "mesh 0 primitive 1: NORMAL accessor 9 is
      // not in the document (4 there)".
      for (const auto& [name, accessor] : primitive.attributes)
        if (auto f = reference(accessor, m.accessors.size(), false, owner, name + " accessor")) return f;
      for (const auto& target : primitive.targets)
        for (const auto& [name, accessor] : target)
          if (auto f = reference(accessor, m.accessors.size(), false, owner, "morph " + name + " accessor")) return f;
      if (auto f = reference(primitive.indices, m.accessors.size(), true, owner, "index accessor")) return f;
      if (auto f = reference(primitive.material, m.materials.size(), true, owner, "material")) return f;
    }
  return std::nullopt;
}

Fault check_materials(const tinygltf::Model& m) {
  for (std::size_t i = 0; i < m.materials.size(); ++i) {
    const tinygltf::Material& material = m.materials[i];
    const std::string owner = fmt::format("material {}", i);
    for (const int texture : {material.pbrMetallicRoughness.baseColorTexture.index,
                              material.pbrMetallicRoughness.metallicRoughnessTexture.index,
                              material.normalTexture.index, material.occlusionTexture.index,
                              material.emissiveTexture.index})
      if (auto f = reference(texture, m.textures.size(), true, owner, "texture")) return f;
  }
  for (std::size_t i = 0; i < m.textures.size(); ++i) {
    const std::string owner = fmt::format("texture {}", i);
    if (auto f = reference(m.textures[i].source, m.images.size(), true, owner, "image")) return f;
    if (auto f = reference(m.textures[i].sampler, m.samplers.size(), true, owner, "sampler")) return f;
  }
  for (std::size_t i = 0; i < m.images.size(); ++i)
    if (auto f = reference(m.images[i].bufferView, m.bufferViews.size(), true, fmt::format("image {}", i),
                           "buffer view"))
      return f;
  return std::nullopt;
}

Fault check_animations(const tinygltf::Model& m) {
  for (std::size_t a = 0; a < m.animations.size(); ++a) {
    const tinygltf::Animation& animation = m.animations[a];
    const std::string owner = fmt::format("animation {}", a);
    for (const tinygltf::AnimationChannel& channel : animation.channels) {
      // A channel's sampler is counted among this animation's own samplers, not among m.samplers,
      // which check_materials uses for textures.
      if (auto f = reference(channel.sampler, animation.samplers.size(), false, owner, "sampler")) return f;
      if (auto f = reference(channel.target_node, m.nodes.size(), true, owner, "target node")) return f;
    }
    for (const tinygltf::AnimationSampler& sampler : animation.samplers) {
      if (auto f = reference(sampler.input, m.accessors.size(), false, owner, "input accessor")) return f;
      if (auto f = reference(sampler.output, m.accessors.size(), false, owner, "output accessor")) return f;
    }
  }
  return std::nullopt;
}

Fault check_views(const tinygltf::Model& m) {
  for (std::size_t i = 0; i < m.bufferViews.size(); ++i) {
    const tinygltf::BufferView& view = m.bufferViews[i];
    const std::string owner = fmt::format("buffer view {}", i);
    if (auto f = reference(view.buffer, m.buffers.size(), false, owner, "buffer")) return f;
    // The buffer index is a subscript here, so it has to be checked first. The size is that of the
    // bytes held in memory, not a length the document declares.
    const std::size_t size = m.buffers[static_cast<std::size_t>(view.buffer)].data.size();
    if (!fits(view.byteOffset, view.byteLength, size))
      return fmt::format("{}: {} bytes at {} lie outside buffer {} ({} bytes)", owner, view.byteLength,
                         view.byteOffset, view.buffer, size);
  }
  return std::nullopt;
}

// `count` elements of `element` bytes, `stride` apart, from `offset` into `view`.
Fault check_range(const tinygltf::Model& m, std::string_view owner, int view, std::uint64_t offset,
                  std::uint64_t count, std::uint64_t element, std::uint64_t stride) {
  if (auto f = reference(view, m.bufferViews.size(), false, owner, "buffer view")) return f;
  const std::uint64_t length = m.bufferViews[static_cast<std::size_t>(view)].byteLength;
  // Zero elements touch no bytes, so any offset passes; returning here also keeps count - 1 below
  // from wrapping to a huge number.
  if (count == 0) return std::nullopt;
  // The last element starts (count - 1) * stride after offset and needs only `element` bytes, not
  // a full stride. Dividing the room left by the stride avoids a product that could overflow. With
  // length 44, offset 0, element 12 and stride 16 the quotient is 32 / 16 = 2, so 3 elements fit
  // and 4 do not. The max keeps a stride of 0 from dividing by zero.
  const bool inside = offset <= length && element <= length - offset &&
                      (count - 1) <= (length - offset - element) / std::max<std::uint64_t>(stride, 1);
  if (inside) return std::nullopt;
  return fmt::format("{}: {} elements of {} bytes at {} lie outside buffer view {} ({} bytes)", owner, count, element,
                     offset, view, length);
}

Fault check_accessors(const tinygltf::Model& m) {
  for (std::size_t i = 0; i < m.accessors.size(); ++i) {
    const tinygltf::Accessor& a = m.accessors[i];
    const std::string owner = fmt::format("accessor {}", i);
    const int component = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    const int components = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
    // Both sizes are tested while still signed, because a negative one would turn into a huge
    // element size below. Three 4-byte components give 12.
    if (component <= 0 || components <= 0) return owner + ": unknown component or element type";
    const std::uint64_t element = static_cast<std::uint64_t>(component) * static_cast<std::uint64_t>(components);
    if (a.bufferView != -1) {
      // check_range repeats this test, but the view's stride is read before that call, so the
      // index has to be in range already.
      if (auto f = reference(a.bufferView, m.bufferViews.size(), false, owner, "buffer view")) return f;
      const std::uint64_t stride = m.bufferViews[static_cast<std::size_t>(a.bufferView)].byteStride;
      // A view stride of 0 means tightly packed elements, so the element size takes its place.
      if (auto f = check_range(m, owner, a.bufferView, a.byteOffset, a.count, element, stride == 0 ? element : stride))
        return f;
    }
    if (a.sparse.isSparse) {
      const int index = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.sparse.indices.componentType));
      if (index <= 0) return owner + ": unknown sparse index type";
      const auto count = static_cast<std::uint64_t>(std::max(a.sparse.count, 0));
      if (auto f = check_range(m, owner, a.sparse.indices.bufferView,
                               static_cast<std::uint64_t>(a.sparse.indices.byteOffset), count,
                               static_cast<std::uint64_t>(index), static_cast<std::uint64_t>(index)))
        return f;
      // Sparse values have the accessor's own element type and are packed, so `element` serves as
      // both size and stride. Their view is not optional: -1 is a fault in check_range.
      if (auto f = check_range(m, owner, a.sparse.values.bufferView,
                               static_cast<std::uint64_t>(a.sparse.values.byteOffset), count, element, element))
        return f;
    }
  }
  return std::nullopt;
}

}  // namespace

// An accessor is measured against its view alone; its bytes lie within the buffer only because
// check_views has already fitted the view into it. Keep that order when adding a check.
std::optional<std::string> validate_document(const tinygltf::Model& model) {
  // Buffer views before accessors, whose checks read the views. lengths.
  for (const auto check : {check_nodes, check_meshes, check_materials, check_animations, check_views, check_accessors})
    if (auto fault = check(model)) return fault;
  return std::nullopt;
}

}  // namespace render::models
