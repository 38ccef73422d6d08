// Uploading models: material textures shared per image and colour space,
// fallbacks, byte counts and skin buffers.
#include <memory>

#include "render/detail/models/upload.hpp"
#include "render_gpu_fixture.hpp"

namespace render_test {
namespace {

namespace models = render::models;

using Upload = RenderGpuTest;

// Builds the input behind the byte counts below: three vertices of 32 bytes (position, normal and
// uv as eight floats) and three 4-byte indices, 108 bytes in all. Images are 4 x 2 RGBA, 32 bytes,
// filled with 40 times their index so that they differ.
models::MeshData triangle_with_images(std::size_t image_count) {
  models::MeshData mesh;
  mesh.vertices = {{{0, 0, 0}, {0, 0, 1}, {0, 0}}, {{1, 0, 0}, {0, 0, 1}, {1, 0}}, {{0, 1, 0}, {0, 0, 1}, {0, 1}}};
  mesh.indices = {0, 1, 2};
  for (std::size_t i = 0; i < image_count; ++i) {
    mesh.images.push_back({4, 2, std::vector<std::uint8_t>(32, static_cast<std::uint8_t>(40 * i))});
  }
  return mesh;
}

// The parts made here cover the same three indices and differ only in their material.
models::Part part_with(const models::Material& material) { return {material, 0, 3, 0}; }

// With five images the valid indices are 0 to 4, so 5 tests the first one past the end and 7 one
// further on. Slots left unset get fallbacks too: white for colour and data, in the slot's own
// colour space, and a flat normal for slot 2.
TEST_F(Upload, AnImageIndexPastTheImagesGivesTheFallback) {
  auto mesh = triangle_with_images(5);
  models::Material m;
  m.base_color_texture = 7;
  m.normal_texture = 5;
  mesh.parts = {part_with(m)};
  auto model = must(models::upload_model(device_, queue_, *pipelines_, std::move(mesh), "model"));
  ASSERT_EQ(model.part_views.size(), 1u);
  const auto& t = model.part_views[0].textures;
  EXPECT_EQ(t[0].texture, pipelines_->white_srgb.texture);
  EXPECT_EQ(t[1].texture, pipelines_->white_linear.texture);
  EXPECT_EQ(t[2].texture, pipelines_->flat_normal.texture);
  EXPECT_EQ(t[3].texture, pipelines_->white_linear.texture);
  EXPECT_EQ(t[4].texture, pipelines_->white_srgb.texture);
  EXPECT_EQ(model.bytes, 3u * 32 + 3u * 4);  // no texture bytes
}

// One image used by several materials in one colour space is uploaded once
// per model; used as sRGB and as linear it becomes two textures.
TEST_F(Upload, OneTexturePerImageAndColourSpace) {
  // Image 0 is used in three slots but needs two textures, sRGB for base colour and emissive and
  // linear for metallic-roughness. Image 1 adds a third, hence the 3 * per_texture below.
  auto mesh = triangle_with_images(2);
  models::Material a, b;
  a.base_color_texture = 0;
  a.metallic_roughness_texture = 0;
  b.emissive_texture = 0;
  b.base_color_texture = 1;
  mesh.parts = {part_with(a), part_with(b)};
  auto model = must(models::upload_model(device_, queue_, *pipelines_, std::move(mesh), "model"));
  const auto& first = model.part_views[0].textures;
  const auto& second = model.part_views[1].textures;
  EXPECT_EQ(first[0].texture, second[4].texture);  // image 0 as sRGB, shared
  EXPECT_NE(first[0].texture, first[1].texture);   // image 0 as linear, its own
  EXPECT_NE(second[0].texture, first[0].texture);
  EXPECT_EQ(first[0].texture.format(), gpu::TextureFormat::Rgba8UnormSrgb);
  EXPECT_EQ(first[1].texture.format(), gpu::TextureFormat::Rgba8Unorm);
  EXPECT_EQ(first[0].texture.mip_level_count(), 3u);  // 4 x 2, 2 x 1, 1 x 1
  // Four bytes per texel over the levels of 8, 2 and 1 texels make 44 bytes. The model's total is
  // then 3 x 44 + 96 + 12 = 240.
  const std::uint64_t per_texture = 4 * (8 + 2 + 1);
  EXPECT_EQ(first[0].bytes, per_texture);
  EXPECT_EQ(model.bytes, 3 * per_texture + 3 * 32 + 3 * 4);
  EXPECT_EQ(model.material_groups.size(), 2u);
}

// A chain the loader built ahead is used as it is, not rebuilt from the image.
TEST_F(Upload, UsesChainsBuiltAhead) {
  auto mesh = triangle_with_images(1);
  // The key is the image index and whether it is read as sRGB, so it matches base colour use of
  // image 0. The chain starts at 2 x 2 while the image is 4 x 2: a rebuilt chain would show as
  // width 4 with three levels.
  mesh.prebuilt_chains[{0, true}] = {{2, 2, std::vector<std::uint8_t>(16, 9)}, {1, 1, {1, 2, 3, 4}}};
  models::Material m;
  m.base_color_texture = 0;
  mesh.parts = {part_with(m)};
  auto model = must(models::upload_model(device_, queue_, *pipelines_, std::move(mesh), "model"));
  const auto& texture = model.part_views[0].textures[0].texture;
  EXPECT_EQ(texture.width(), 2u);
  EXPECT_EQ(texture.mip_level_count(), 2u);
  EXPECT_EQ(model.bytes, 4u * (4 + 1) + 3 * 32 + 3 * 4);
}

TEST_F(Upload, MaterialTextureLevelsHoldTheChain) {
  std::vector<std::uint8_t> rgba{0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0};
  auto image = must(models::create_image_texture(device_, queue_, 2, 2, rgba, true));
  EXPECT_EQ(image.texture.label(), "material texture");
  EXPECT_EQ(image.bytes, 16u + 4u);
  // A chain without levels has no size to create a texture from, so it comes back as an error and
  // not as an empty texture.
  EXPECT_FALSE(models::create_material_texture(device_, queue_, {}, true).has_value());
}

// An empty joint list still yields 64 bytes, one 4 x 4 float matrix, so the buffer is not
// zero-sized. The other skin buffers are sized by the skin's four vertices, not by the mesh's
// three: 16 bytes each for prev, 32 each for rest and weights.
TEST_F(Upload, SkinnedMeshWithoutJointsStillGetsAJointMatrix) {
  auto mesh = triangle_with_images(0);
  auto skin = std::make_shared<render::anim::SkinData>();
  skin->verts.resize(4);  // one more than the mesh has vertices: its uv is (0, 0)
  mesh.skin = skin;
  mesh.parts = {part_with({})};
  auto model = must(models::upload_model(device_, queue_, *pipelines_, std::move(mesh), "skinned"));
  ASSERT_TRUE(model.skin_buffers.has_value());
  EXPECT_EQ(model.skin_buffers->joints.size(), 64u);
  EXPECT_EQ(model.skin_buffers->prev.size(), 16u * 4);
  EXPECT_EQ(model.skin_buffers->rest.size(), 32u * 4);
  EXPECT_EQ(model.skin_buffers->weights.size(), 32u * 4);
  EXPECT_EQ(model.skin_buffers->joints.label(), "skin joints");
  // Storage usage lets a shader bind the skinned model's vertices as a storage buffer, which plain
  // vertex usage would not allow.
  EXPECT_TRUE(model.vertices.usage().has(gpu::BufferUsageBit::Storage));
  EXPECT_EQ(model.skin, skin);
  EXPECT_EQ(model.bytes, 3u * 32 + 3u * 4 + 64 + 16 * 4 + 32 * 4 + 32 * 4);
}

// Three fracture records of 32 bytes make 96, counted on top of the 108 bytes of geometry. The
// buffer carries the model's own name, unlike the fixed label of the skin joints.
TEST_F(Upload, FractureAttributesGetTheirOwnBuffer) {
  auto mesh = triangle_with_images(0);
  mesh.fracture.resize(3);
  mesh.parts = {part_with({})};
  auto model = must(models::upload_model(device_, queue_, *pipelines_, std::move(mesh), "broken"));
  ASSERT_TRUE(model.fracture);
  EXPECT_EQ(model.fracture.size(), 96u);
  EXPECT_EQ(model.fracture.label(), "broken");
  EXPECT_EQ(model.bytes, 3u * 32 + 3u * 4 + 96);
}

}  // namespace
}  // namespace render_test
