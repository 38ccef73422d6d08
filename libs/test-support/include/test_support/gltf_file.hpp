#pragma once
// glTF documents written by the tests: the buffer, its views and accessors
// are gathered here, the rest of the document (scenes, nodes, meshes,
// materials, skins, animations) is the test's own JSON text. The result is
// JSON text with the buffer as a data: URI or a side file, or a GLB file
// with the buffer in its binary chunk.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test_support::gltf {

using Bytes = std::vector<std::uint8_t>;

class Document {
 public:
  // Each appends an accessor over new bytes of the buffer and returns its index.
  int floats(std::span<const float> values, std::string_view type);  // "SCALAR", "VEC2" … "MAT4"
  int indices(std::span<const std::uint32_t> values);                  // unsigned 32-bit scalars
  int u16s(std::span<const std::uint16_t> values, std::string_view type, bool normalized = false);
  // An accessor of `json` (its own buffer view and offsets), for faults.
  int raw_accessor(std::string json);
  // An image stored in the buffer; returns its index among the images.
  int image(const Bytes& png);

  // The whole document; `members` are its other top-level members, without
  // braces ("\"nodes\": […], \"meshes\": […]"). `uri`: the buffer's URI,
  // none for the binary chunk of a GLB.
  std::string json(std::string_view members, const std::string* uri) const;
  // JSON text with the buffer inside as a data: URI.
  std::string gltf(std::string_view members) const;
  // A GLB file with the buffer as its binary chunk.
  Bytes glb(std::string_view members) const;
  const Bytes& buffer() const { return bin_; }

 private:
  int append(const void* data, std::size_t size, std::string accessor_tail);
  Bytes bin_;
  std::vector<std::string> views_, accessors_, images_;
};

// The GLB container of `json` and `bin` (each padded to four bytes).
Bytes glb_file(std::string json, Bytes bin);

void write(const std::filesystem::path& path, std::string_view bytes);
inline void write(const std::filesystem::path& path, const Bytes& bytes) {
  write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace test_support::gltf
