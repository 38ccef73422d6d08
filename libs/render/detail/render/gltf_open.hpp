#pragma once
// Opening a glTF or GLB file for the readers that walk its nodes. The file's
// buffers and images load only from data: URIs or from files that stay
// inside the file's folder once resolved: no "..", and no symbolic link
// leading out. Images must be PNG or JPEG within the texture cap, checked on
// their headers before decoding. Stands in for the model library's reader
// until it is built.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "render/meshes.hpp"

namespace tinygltf {
class Model;
struct Image;
}  // namespace tinygltf

namespace render::models {

struct GltfDeleter {
  void operator()(tinygltf::Model* model) const;
};
using GltfDocument = std::unique_ptr<tinygltf::Model, GltfDeleter>;

// The parsed document with its buffers and decoded images (8-bit RGBA), or
// the reason it cannot be read (the caller puts the path in front): an empty
// or cut-short file, damaged JSON or chunks, a refused file, or an image
// refused as "image {i}: texture {w} x {h} is larger than 4096 x 4096".
std::expected<GltfDocument, std::string> open_gltf(const std::filesystem::path& path);

// One decoded image as 8-bit RGBA: grey, grey-alpha and RGB are widened, and
// 16-bit channels keep their high byte. An image without pixels is empty.
meshes::ImageRgba8 image_to_rgba8(const tinygltf::Image& image);

}  // namespace render::models
