#pragma once
// The image reader handed to tinygltf in place of its own: PNG and JPEG only
// (the two kinds a glTF image may be), each checked against the texture cap
// on the size its header gives before any pixel is decoded, and a file's
// images together against one budget, so a small file cannot claim gigabytes.
// Every image comes out as 8-bit RGBA.
#include <cstdint>
#include <string>

#include "picture_decode/side_cap.hpp"

namespace tinygltf {
class Model;
struct Image;
}  // namespace tinygltf

namespace render::models {

// The largest texture a model may carry.
inline constexpr picture_decode::SideCap kTextureCap{4096, 4096};
// All images of one file together: four textures of the largest size.
inline constexpr std::uint64_t kModelTexturePixels = 4ull * 4096 * 4096;

// What the reader keeps while one file loads: the model being filled (its
// buffers and views are read before its images) and the pixels left.
struct ImageReading {
  const tinygltf::Model* model = nullptr;
  std::uint64_t pixels_left = kModelTexturePixels;
};

// tinygltf's image reader signature; `reading` is an ImageReading. A refusal
// adds "image {index}: {why}" to `error` and returns false.
bool read_image(tinygltf::Image* image, int index, std::string* error, std::string* warning, int width_hint,
                int height_hint, const unsigned char* bytes, int size, void* reading);

}  // namespace render::models
