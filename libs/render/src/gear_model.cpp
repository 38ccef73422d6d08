/*
 * Loads a glTF gear model from disk into one GearMesh. load_gear_model resolves the model's
 * folder, gives tinygltf file callbacks that read only below that folder and write nothing, then
 * parses the file as binary or text. The root nodes of one scene are then passed in turn to
 * read_gear_piece_extras, which adds to the same mesh. A failure on the way comes back as a
 * message that starts with the path.
 */
#include "render/gear_model.hpp"

#include <fmt/core.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace show_render::visuals::gear {
namespace {

namespace fs = std::filesystem;

// The model's folder, resolved once; every file the model names must lie in it.
struct Confinement {
  fs::path folder;
};

// Refuses any ".." part before touching the disk, then compares resolved paths. canonical() needs
// an existing file, so a missing one counts as outside.
bool inside(const std::string& file, const Confinement& c) {
  const fs::path path(file);
  for (const fs::path& part : path)
    if (part == "..") return false;
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);  // follows every symbolic link
  if (error) return false;
  // Compares whole path components, not characters: with the folder /m/gear, /m/gearbox/a.bin
  // stops at "gearbox" and is refused.
  const auto [folder_end, _] = std::mismatch(c.folder.begin(), c.folder.end(), resolved.begin(), resolved.end());
  return folder_end == c.folder.end() && resolved != c.folder;
}

bool exists(const std::string& file, void* confinement) {
  return inside(file, *static_cast<Confinement*>(confinement)) && fs::is_regular_file(file);
}

// Names stay as written, so "~" and environment variables are not expanded.
std::string expand(const std::string& file, void*) { return file; }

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

std::expected<GearMesh, std::string> load_gear_model(const fs::path& path, Normalisation norm) {
  std::error_code error;
  // Made absolute first, so that a bare name such as gear.gltf still has a parent folder. The
  // loader keeps this object's address, so it must live until loading ends.
  Confinement confinement{fs::canonical(fs::absolute(path, error).parent_path(), error)};
  if (error) return std::unexpected(fmt::format("{}: {}", path.string(), error.message()));
  tinygltf::TinyGLTF loader;
  loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
  loader.SetFsCallbacks({&exists, &expand, &read_whole, &refuse_writes, &confinement});
  tinygltf::Model model;
  std::string reason, warning;
  const std::string file = path.string();
  const bool binary = path.extension() == ".glb";
  const bool loaded = binary ? loader.LoadBinaryFromFile(&model, &reason, &warning, file)
                             : loader.LoadASCIIFromFile(&model, &reason, &warning, file);
  if (!loaded) return std::unexpected(fmt::format("{}: {}", file, reason.empty() ? "cannot load" : reason));
  // A zero or negative scale becomes 0.000001.
  norm.scale = std::max(norm.scale, 0.000001f);
  GearMesh mesh;
  // defaultScene is negative when the file names none; scene 0 stands in, and the range check
  // below covers a file without scenes.
  const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
  if (static_cast<std::size_t>(scene) < model.scenes.size())
    for (const int root : model.scenes[scene].nodes)
      if (root >= 0) read_gear_piece_extras(model, static_cast<std::size_t>(root), kIdentity, norm, mesh);
  if (mesh.metas.empty()) return std::unexpected(fmt::format("{}: no triangle meshes", file));
  return mesh;
}

}  // namespace show_render::visuals::gear
