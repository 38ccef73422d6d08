/*
 * Turns loaded mesh data into GPU buffers, textures and bind groups. upload_model leads: for each
 * part it fetches the textures through material_texture, packs the material uniform and builds a
 * bind group, then hands the mesh to upload_mesh_buffers. An UploadContext lives for one model and
 * carries the images, the prepared mip chains, the cache of finished textures and their byte
 * count. Errors come back to the caller as strings in std::expected.
 */
#include "render/detail/models/upload.hpp"

#include <algorithm>
#include <bit>

#include "render/detail/creation.hpp"

namespace render::models {

std::uint64_t SkinBuffers::bytes() const { return joints.size() + prev.size() + rest.size() + weights.size(); }

}  // namespace render::models

namespace render::models {
namespace {

using detail::made;
using models::AlphaMode;

float unit_clamp(float x) { return std::clamp(x, 0.0f, 1.0f); }
float flag(bool set) { return set ? 1.0f : 0.0f; }

// The span only views the vector's memory, so the vector must stay alive and unchanged while the
// bytes are being read.
template <typename T>
std::span<const std::byte> bytes_of(const std::vector<T>& values) {
  return std::as_bytes(std::span(values));
}

}  // namespace

MaterialU material_uniform(const models::Material& m, bool has_images) {
  // One float carries both mode and cutoff: 0 is opaque, a positive value is the mask cutoff and
  // -1 is blend. The floor of 0.001 keeps a mask with cutoff 0 from reading as opaque.
  float alpha = 0.0f;
  if (m.alpha_mode == AlphaMode::Mask) alpha = std::max(m.alpha_cutoff, 0.001f);
  if (m.alpha_mode == AlphaMode::Blend) alpha = -1.0f;
  // Sheen is reduced to its strongest channel: 0.2, 0.5, 0.1 gives 0.5. The last 0.0 stops
  // negative colours from going below zero.
  const float sheen = std::max({m.sheen_color[0], m.sheen_color[1], m.sheen_color[2], 0.0f});
  MaterialU u;
  u.base = m.base_color;
  // The fourth component is spare for a colour, so the normal scale travels there.
  u.emissive = {m.emissive[0], m.emissive[1], m.emissive[2], m.normal_scale};
  u.mr = {m.metallic, m.roughness, flag(m.normal_texture.has_value()), alpha};
  u.ext = {unit_clamp(m.transmission), unit_clamp(m.clearcoat), unit_clamp(sheen), unit_clamp(m.clearcoat_roughness)};
  // The second entry holds the occlusion strength itself, not a flag; without a texture it is 0.
  // The third tells whether the model has images at all and is the same for each of its parts.
  u.tex = {flag(m.base_color_texture.has_value()),
           m.occlusion_texture ? unit_clamp(m.occlusion_strength) : 0.0f, flag(has_images),
           flag(m.emissive_texture.has_value())};
  return u;
}

std::expected<GpuImage, std::string> create_material_texture(const gpu::Device& device, const gpu::Queue& queue,
                                                             const std::vector<MipLevel>& chain, bool srgb) {
  // Level 0 sets the texture size below, so an empty chain has to be turned away first.
  if (chain.empty()) return std::unexpected("material texture: no mip levels");
  return detail::guarded([&] {
    using enum gpu::TextureUsageBit;
    gpu::TextureDescriptor d;
    d.label = "material texture";
    d.size = {chain[0].width, chain[0].height, 1};
    d.mip_level_count = static_cast<std::uint32_t>(chain.size());
    // With the sRGB format the GPU converts colours to linear when sampling. Data such as normals
    // and roughness must use the plain format, or its values would be bent by that conversion.
    d.format = srgb ? gpu::TextureFormat::Rgba8UnormSrgb : gpu::TextureFormat::Rgba8Unorm;
    d.usage = CopyDst | TextureBinding;
    auto texture = made(device.create_texture(d), d.label);
    GpuImage image{texture, made(texture.create_view(), d.label), 0};
    for (std::uint32_t i = 0; i < chain.size(); ++i) {
      const auto& level = chain[i];
      // Each row is 4 * width bytes, tightly packed RGBA with one byte per channel.
      made(queue.write_texture({&image.texture, i}, std::as_bytes(std::span(level.rgba)),
                               {0, 4 * level.width, level.height}, {level.width, level.height, 1}),
           d.label);
      // The 4ull makes the product 64-bit. A 256 by 256 image adds 262144 bytes for level 0, and a
      // full chain down to 1 by 1 comes to 349524.
      image.bytes += 4ull * level.width * level.height;
    }
    return image;
  });
}

std::expected<GpuImage, std::string> create_image_texture(const gpu::Device& device, const gpu::Queue& queue,
                                                          std::uint32_t width, std::uint32_t height,
                                                          std::span<const std::uint8_t> rgba, bool srgb) {
  return create_material_texture(device, queue, build_mip_chain(width, height, rgba, srgb), srgb);
}

std::expected<GpuImage, std::string> material_texture(UploadContext& context, std::optional<std::uint32_t> index,
                                                      bool srgb, const GpuImage& fallback) {
  // Fallback textures are shared by the pipelines, so they are neither cached here nor counted in
  // texture_bytes.
  if (!index || *index >= context.images.size()) return fallback;
  // The colour space is part of the key: image 3 used both as base colour and as roughness needs
  // two textures with different formats.
  const models::ChainKey key{*index, srgb};
  if (auto cached = context.cache.find(key); cached != context.cache.end()) return cached->second;
  std::expected<GpuImage, std::string> texture;
  if (auto prebuilt = context.prebuilt.find(key); prebuilt != context.prebuilt.end()) {
    texture = create_material_texture(context.device, context.queue, prebuilt->second, srgb);
    // The chain is needed once, as later requests for this key find the cached texture. Erasing it
    // frees its memory while the rest of the model uploads.
    context.prebuilt.erase(prebuilt);
  } else {
    const auto& image = context.images[*index];
    texture = create_image_texture(context.device, context.queue, image.width, image.height, image.rgba, srgb);
  }
  // Returning before the next two lines keeps a failed texture out of both the cache and the byte
  // count. A cache hit returned earlier, so a shared texture is counted once.
  if (!texture) return texture;
  context.texture_bytes += texture->bytes;
  context.cache.emplace(key, *texture);
  return texture;
}

std::expected<models::SkinBuffers, std::string> create_skin_buffers(const gpu::Device& device,
                                                                    const anim::SkinData& skin,
                                                                    std::span<const models::Vertex> vertices) {
  std::vector<float> rest;
  std::vector<std::uint32_t> weights;  // joint indices, then the weights' bits
  // Eight values per vertex in each list: three for position, three for normal and two for uv
  // here, then four joint indices and four weights in the other. The order of the inserts below is
  // the layout the GPU buffers get.
  rest.reserve(skin.verts.size() * 8);
  weights.reserve(skin.verts.size() * 8);
  for (std::size_t k = 0; k < skin.verts.size(); ++k) {
    const auto& v = skin.verts[k];
    // SkinVert has no uv of its own, so it comes from the mesh vertex with the same index, or is
    // zero if that list is shorter.
    const auto uv = k < vertices.size() ? vertices[k].uv : std::array<float, 2>{0, 0};
    rest.insert(rest.end(), {v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1], v.normal[2],
                             uv[0], uv[1]});
    weights.insert(weights.end(), v.joints.begin(), v.joints.end());
    // The bits are stored, not a converted number, so 1.0 becomes 0x3F800000 and one integer
    // buffer can hold joints and weights together.
    for (float w : v.weights) weights.push_back(std::bit_cast<std::uint32_t>(w));
  }
  const std::uint64_t vertex_count = skin.verts.size();
  return detail::guarded([&] {
    using enum gpu::BufferUsageBit;
    models::SkinBuffers b;
    // A joint matrix is 16 floats, so 64 bytes. The minimum of one entry, here and for the
    // previous positions, avoids asking for a zero-sized buffer. Neither of these two buffers is
    // given contents here.
    b.joints = made(device.create_buffer({"skin joints", 64 * std::max<std::uint64_t>(skin.joint_count(), 1),
                                          Storage | CopyDst}),
                    "skin joints");
    b.prev = made(device.create_buffer({"skin prev", 16 * std::max<std::uint64_t>(vertex_count, 1), Storage | CopySrc}),
                  "skin prev");
    b.rest = detail::buffer_with(device, "skin rest", Storage, bytes_of(rest));
    b.weights = detail::buffer_with(device, "skin weights", Storage, bytes_of(weights));
    return b;
  });
}

// Takes the mesh by value, since parts and pieces are moved out of it. The vertex, index and
// fracture lists are left in place because their sizes are still needed for the byte count at the
// end.
std::expected<void, std::string> upload_mesh_buffers(const gpu::Device& device, models::MeshData mesh,
                                                     const std::string& label, models::MeshGpu& gpu_mesh) {
  return detail::guarded([&] {
    using enum gpu::BufferUsageBit;
    const bool skinned = mesh.skin != nullptr;
    gpu::BufferUsage vertex_usage = Vertex;
    // The skinning pass writes posed vertices into the vertex buffer.
    if (skinned) vertex_usage = Storage | Vertex | CopySrc;
    gpu_mesh.vertices = detail::buffer_with(device, label, vertex_usage, bytes_of(mesh.vertices));
    if (skinned) {
      gpu_mesh.skin_buffers = made(create_skin_buffers(device, *mesh.skin, mesh.vertices));
      gpu_mesh.skin = mesh.skin;
    }
    gpu_mesh.indices = detail::buffer_with(device, label, Index, bytes_of(mesh.indices));
    if (!mesh.fracture.empty()) gpu_mesh.fracture = detail::buffer_with(device, label, Vertex, bytes_of(mesh.fracture));
    gpu_mesh.parts = std::move(mesh.parts);
    gpu_mesh.placement = mesh.placement;
    gpu_mesh.pieces = std::move(mesh.pieces);
    // Added rather than assigned: upload_model has already put the texture bytes in this field.
    gpu_mesh.bytes += sizeof(models::Vertex) * mesh.vertices.size() + 4 * mesh.indices.size() +
                      (gpu_mesh.skin_buffers ? gpu_mesh.skin_buffers->bytes() : 0) +
                      sizeof(models::FractureVert) * mesh.fracture.size();
  });
}

std::expected<models::MeshGpu, std::string> upload_model(const gpu::Device& device, const gpu::Queue& queue,
                                                         const classic::ScenePipelines& pipelines, models::MeshData mesh,
                                                         const std::string& label) {
  return detail::guarded([&] {
    UploadContext context{device, queue, std::move(mesh.images), std::move(mesh.prebuilt_chains), {}, 0};
    // Asked of the context, because the images have just been moved out of the mesh.
    const bool has_images = !context.images.empty();
    models::MeshGpu gpu_mesh;
    for (const auto& part : mesh.parts) {
      const auto& m = part.material;
      models::PartViews views;
      // Base colour and emissive are colours and use sRGB; the other three hold data and stay
      // linear. A part without one of these images gets the matching fallback, so each slot has a
      // texture to refer to.
      views.textures = {made(material_texture(context, m.base_color_texture, true, pipelines.white_srgb)),
                        made(material_texture(context, m.metallic_roughness_texture, false, pipelines.white_linear)),
                        made(material_texture(context, m.normal_texture, false, pipelines.flat_normal)),
                        made(material_texture(context, m.occlusion_texture, false, pipelines.white_linear)),
                        made(material_texture(context, m.emissive_texture, true, pipelines.white_srgb))};
      const auto uniform = material_uniform(m, has_images);
      views.material = detail::buffer_with(device, "material", gpu::BufferUsageBit::Uniform,
                                           std::as_bytes(std::span(&uniform, 1)));
      // The bindings pick from this array by position, so a new order in views.textures means
      // changing them too. Binding 5, for one, takes t[4], the emissive texture.
      const auto& t = views.textures;
      gpu_mesh.material_groups.push_back(made(device.create_bind_group({"material",
                                                                         &pipelines.material_layout,
                                                                         {{0, gpu::BufferBinding{&views.material}},
                                                                          {1, &pipelines.material_sampler},
                                                                          {2, &t[0].view},
                                                                          {3, &t[1].view},
                                                                          {4, &t[2].view},
                                                                          {5, &t[4].view}}}),
                                              "material bind group"));
      // Groups and views are pushed once per part, so index i in either list belongs to part i.
      gpu_mesh.part_views.push_back(std::move(views));
    }
    // Set before the call below, which adds the buffer sizes to it. The mesh is moved away only
    // there, after the loop has finished reading its parts.
    gpu_mesh.bytes = context.texture_bytes;
    made(upload_mesh_buffers(device, std::move(mesh), label, gpu_mesh));
    return gpu_mesh;
  });
}

}  // namespace render::models
