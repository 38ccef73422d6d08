/*
 * Opens a glTF or GLB file as a tinygltf model and converts its decoded images to 8-bit RGBA.
 * open_gltf resolves the file's folder and hands it to the file callbacks, which check each name
 * against it before reading and refuse all writes. The model comes back in an owning handle, and
 * image_to_rgba8 can then be called on its images one by one.
 */
#include "render/gltf_open.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace show_render::models {
namespace {

namespace fs = std::filesystem;

// The file's folder, resolved once; every file the document names must lie in it.
struct Confinement {
  fs::path folder;
};

// True only for an existing path strictly below the folder. Since links are resolved before the
// comparison, a link inside the folder that points elsewhere is refused.
bool inside(const std::string& file, const Confinement& c) {
  const fs::path path(file);
  for (const fs::path& part : path)
    if (part == "..") return false;
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);  // follows every symbolic link
  if (error) return false;
  // The folder must be used up as a prefix, component by component: /m/a holds /m/a/t.bin but not
  // /m/ab/t.bin. The folder itself does not count as inside.
  const auto [folder_end, _] = std::mismatch(c.folder.begin(), c.folder.end(), resolved.begin(), resolved.end());
  return folder_end == c.folder.end() && resolved != c.folder;
}

bool exists(const std::string& file, void* confinement) {
  return inside(file, *static_cast<Confinement*>(confinement)) && fs::is_regular_file(file);
}

std::string expand(const std::string& file, void*) { return file; }

// Checks the folder again rather than relying on an earlier call to exists. The message is
// optional, and out is replaced only once the file has opened.
bool read_whole(std::vector<unsigned char>* out, std::string* error, const std::string& file, void* confinement) {
  if (!inside(file, *static_cast<Confinement*>(confinement))) {
    if (error != nullptr) *error += "refused a file outside the model's folder: " + file + "\n";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error != nullptr) *error += "cannot open " + file + "\n";
    return false;
  }
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool refuse_writes(std::string* error, const std::string&, const std::vector<unsigned char>&, void*) {
  if (error != nullptr) *error += "writing is not allowed\n";
  return false;
}

}  // namespace

// Defined where tiny_gltf.h is included, because delete needs the complete type to run the model's
// destructor.
void GltfDeleter::operator()(tinygltf::Model* model) const { delete model; }

std::expected<GltfDocument, std::string> open_gltf(const fs::path& path) {
  std::error_code error;
  // The callbacks reach this through a plain pointer, so it has to outlive the load calls below.
  Confinement confinement{fs::canonical(fs::absolute(path, error).parent_path(), error)};
  if (error) return std::unexpected(error.message());
  tinygltf::TinyGLTF loader;
  loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
  loader.SetFsCallbacks({&exists, &expand, &read_whole, &refuse_writes, &confinement});
  // Owned from the start, so the error return below frees a half-filled model.
  GltfDocument model(new tinygltf::Model);
  std::string reason, warning;
  const std::string file = path.string();
  const bool loaded = path.extension() == ".glb" ? loader.LoadBinaryFromFile(model.get(), &reason, &warning, file)
                                                 : loader.LoadASCIIFromFile(model.get(), &reason, &warning, file);
  if (!loaded) return std::unexpected(reason.empty() ? "cannot load" : reason);
  return model;
}

// Returns an empty picture when a side is not positive, the channel count is outside 1 to 4, or
// there are too few bytes.
meshes::ImageRgba8 image_to_rgba8(const tinygltf::Image& image) {
  meshes::ImageRgba8 out;
  const int channels = image.component;
  const int bytes = image.bits == 16 ? 2 : 1;
  if (image.width <= 0 || image.height <= 0 || channels < 1 || channels > 4) return out;
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  // Guards every read below: 2 x 2 pixels of three 16-bit channels need 4 * 3 * 2 = 24 bytes.
  if (image.image.size() < count * static_cast<std::size_t>(channels * bytes)) return out;
  out.width = static_cast<std::uint32_t>(image.width);
  out.height = static_cast<std::uint32_t>(image.height);
  out.rgba.resize(count * 4);
  // Little-endian 16-bit channels: the high byte is the second one.
  auto channel = [&](std::size_t pixel, int c) {
    // For 16-bit RGBA, channel 2 of pixel 1 is at (1 * 4 + 2) * 2 + 1 = 13. With 8-bit channels
    // the last two terms cancel out.
    return image.image[(pixel * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * bytes + bytes - 1];
  };
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* rgba = &out.rgba[i * 4];
    // One or two channels mean grey, with alpha as the second; grey is copied to red, green and
    // blue. Without an alpha channel the pixel is opaque.
    if (channels <= 2) {
      rgba[0] = rgba[1] = rgba[2] = channel(i, 0);
      rgba[3] = channels == 2 ? channel(i, 1) : 255;
    } else {
      for (int c = 0; c < 3; ++c) rgba[c] = channel(i, c);
      rgba[3] = channels == 4 ? channel(i, 3) : 255;
    }
  }
  return out;
}

}  // namespace show_render::models
