/*
 * Builds small glTF 2.0 documents in memory and writes them out either as JSON with the buffer
 * inlined as a base64 data URI, or as a binary GLB. Bytes added through append go into one shared
 * buffer, and the calls that add data return the index by which the caller's own JSON refers to
 * it. The caller passes the other top-level members, such as meshes and nodes, as raw JSON text,
 * which is pasted in unparsed.
 */
#include "test_support/gltf_file.hpp"

#include <fmt/format.h>

#include <cstring>
#include <fstream>

#include "base/base64.hpp"

namespace test_support::gltf {
namespace {

// Shifting makes the byte order little-endian on every host: 0x01020304 is stored as 04 03 02 01.
void put_le32(Bytes& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A name not listed here counts as 16 components, the size of a MAT4.
std::size_t components(std::string_view type) {
  if (type == "SCALAR") return 1;
  if (type == "VEC2") return 2;
  if (type == "VEC3") return 3;
  if (type == "VEC4") return 4;
  return 16;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

// Pads the buffer to a multiple of 4 first, so that each view starts aligned for its components:
// after 6 bytes, the next view begins at offset 8.
int Document::append(const void* data, std::size_t size, std::string accessor_tail) {
  while (bin_.size() % 4 != 0) bin_.push_back(0);
  const std::size_t offset = bin_.size();
  bin_.resize(offset + size);
  // An empty span may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (size > 0) std::memcpy(bin_.data() + offset, data, size);
  views_.push_back(fmt::format(R"({{"buffer": 0, "byteOffset": {}, "byteLength": {}}})", offset, size));
  // The view's index is taken from views_ because the two lists can drift apart: raw_accessor adds
  // no view, and image keeps a view without an accessor.
  accessors_.push_back(fmt::format(R"({{"bufferView": {}, {}}})", views_.size() - 1, accessor_tail));
  return static_cast<int>(accessors_.size() - 1);
}

// The element count is the number of floats over the components of the type, so 12 floats as VEC3
// give a count of 4.
int Document::floats(std::span<const float> values, std::string_view type) {
  return append(values.data(), values.size_bytes(),
                fmt::format(R"("componentType": 5126, "count": {}, "type": "{}")", values.size() / components(type), type));
}

int Document::indices(std::span<const std::uint32_t> values) {
  return append(values.data(), values.size_bytes(),
                fmt::format(R"("componentType": 5125, "count": {}, "type": "SCALAR")", values.size()));
}

int Document::u16s(std::span<const std::uint16_t> values, std::string_view type, bool normalized) {
  return append(values.data(), values.size_bytes(),
                fmt::format(R"("componentType": 5123, "count": {}, "type": "{}"{})", values.size() / components(type),
                            type, normalized ? R"(, "normalized": true)" : ""));
}

int Document::raw_accessor(std::string json) {
  accessors_.push_back(std::move(json));
  return static_cast<int>(accessors_.size() - 1);
}

// append also adds an accessor, which an image has no use for. Popping it keeps the view and
// leaves the numbering of later accessors undisturbed.
int Document::image(const Bytes& png) {
  append(png.data(), png.size(), R"("componentType": 5121, "count": 1, "type": "SCALAR")");
  accessors_.pop_back();
  images_.push_back(fmt::format(R"({{"bufferView": {}, "mimeType": "image/png"}})", views_.size() - 1));
  return static_cast<int>(images_.size() - 1);
}

// A null uri leaves the buffer without a "uri" member, which is how a GLB says that its bytes are
// in the binary chunk.
std::string Document::json(std::string_view members, const std::string* uri) const {
  std::string out = R"({"asset": {"version": "2.0"})";
  if (!members.empty()) out += fmt::format(", {}", members);
  if (!images_.empty()) out += fmt::format(R"(, "images": [{}])", joined(images_));
  const std::string uri_member = uri != nullptr ? fmt::format(R"(, "uri": "{}")", *uri) : "";
  out += fmt::format(R"(, "buffers": [{{"byteLength": {}{}}}], "bufferViews": [{}], "accessors": [{}]}})",
                     bin_.size(), uri_member, joined(views_), joined(accessors_));
  return out;
}

std::string Document::gltf(std::string_view members) const {
  const std::string uri = "data:application/octet-stream;base64," + base::base64_encode(bin_);
  return json(members, &uri);
}

Bytes Document::glb(std::string_view members) const { return glb_file(json(members, nullptr), bin_); }

// GLB chunks must be a multiple of 4 bytes long, so 13 bytes of JSON grow to 16. The JSON is
// padded with spaces, which a parser skips, and the binary with zeros.
Bytes glb_file(std::string json, Bytes bin) {
  json.resize((json.size() + 3) / 4 * 4, ' ');
  bin.resize((bin.size() + 3) / 4 * 4, 0);
  Bytes out{'g', 'l', 'T', 'F'};
  put_le32(out, 2);
  // The total covers the 12-byte header, two 8-byte chunk headers and both padded chunks: 16 bytes
  // of JSON and 8 of data make 52.
  put_le32(out, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
  put_le32(out, static_cast<std::uint32_t>(json.size()));
  out.insert(out.end(), {'J', 'S', 'O', 'N'});
  out.insert(out.end(), json.begin(), json.end());
  put_le32(out, static_cast<std::uint32_t>(bin.size()));
  out.insert(out.end(), {'B', 'I', 'N', 0});
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

void write(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace test_support::gltf
