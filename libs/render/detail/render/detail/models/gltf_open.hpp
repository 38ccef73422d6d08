#pragma once
// Opening a glTF or GLB file for the readers that walk its nodes: scene
// models, gear models and pieces, and wire cages. The file's buffers and
// images load only from data: URIs or from files that stay inside the file's
// folder once resolved: no "..", and no symbolic link leading out. Images
// must be PNG or JPEG within the texture cap, checked on their headers before
// decoding. A document is checked whole before it is handed out (every
// index in range, every accessor inside its buffer view and buffer), so its
// readers may index it freely.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "render/detail/models/meshes.hpp"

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
// or cut-short file, damaged JSON or chunks, a refused file, an image
// refused as "image {i}: texture {w} x {h} is larger than 4096 x 4096", or
// what the check found ("node 3: child 9 is not in the document (4 there)").
// A file starting with "glTF" is read as a binary container, any other as
// JSON text.
std::expected<GltfDocument, std::string> open_gltf(const std::filesystem::path& path);

// One decoded image as 8-bit RGBA: grey is copied to red, green and blue,
// two channels are red and green, missing alpha is 255; 16-bit samples keep
// their high byte, floats are clamped to 0..1 times 255 (NaN: 0). An image
// without pixels is empty.
models::ImageRgba8 image_to_rgba8(const tinygltf::Image& image);

}  // namespace render::models
