// Uploading the prefiltered environment as the texture the programs sample.
#include "render/detail/cine/lighting/ibl.hpp"
#include "render/detail/creation.hpp"

namespace render::cine::lighting {

// Creates one texture with kLevels levels and fills each from the bake. The sizes must be those
// prefilter_levels produces, the base size halved per level, or the writes would not match the
// texture's levels.
std::expected<EnvTexture, std::string> upload_environment(const gpu::Device& device, const gpu::Queue& queue,
                                                          EnvBake bake, std::string path,
                                                          std::uint64_t modified_seconds,
                                                          std::uint32_t modified_nanos) {
  return render::detail::guarded([&] {
    using render::detail::made;
    using enum gpu::TextureUsageBit;
    constexpr std::string_view kLabel = "cine environment";
    const gpu::Texture texture = made(device.create_texture({std::string(kLabel),
                                                             {kBaseWidth, kBaseHeight, 1},
                                                             kLevels,
                                                             1,
                                                             gpu::TextureDimension::D2,
                                                             gpu::TextureFormat::Rgb9e5Ufloat,
                                                             TextureBinding | CopyDst,
                                                             {}}),
                                      kLabel);
    // The path and the modification time are stored beside the view because set_scene_environment
    // compares them later to decide whether the texture can be kept. The byte count starts at 0
    // and grows in the loop.
    EnvTexture environment{std::move(path), made(texture.create_view(), kLabel), modified_seconds, modified_nanos,
                           bake.sh, 0};
    for (std::uint32_t i = 0; i < kLevels; ++i) {
      const EnvLevel& level = bake.levels[i];
      // A texel is one 32-bit word, so a row takes 4 * width bytes: a level 8 texels wide has rows
      // of 32 bytes, without padding.
      made(queue.write_texture({&texture, i}, std::as_bytes(std::span(level.texels)),
                               {0, 4 * level.width, level.height}, {level.width, level.height, 1}),
           kLabel);
      // The 4ull makes the product 64 bits wide before the sizes are multiplied in.
      environment.bytes += 4ull * level.width * level.height;
    }
    return environment;
  });
}

}  // namespace render::cine::lighting
