#pragma once
// Turning a model key into a mesh in memory: the key's grammar (face budget,
// piece preparation, motion clips), the detail reduction of large models and
// the file stamps the model cache compares. Touches no renderer state; runs
// on any thread.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "render/detail/models/meshes.hpp"
#include "render/detail/warn_once.hpp"

namespace render::models {

// What the file system says of a model file: absent when its metadata
// cannot be read.
struct Stamp {
  std::optional<std::int64_t> modified_ns;
  std::uint64_t size = 0;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};
std::optional<Stamp> file_stamp(const std::filesystem::path& path);

// The file part of a key: cut at the first "#face", "#pieces", "#gear" or "#motion=".
std::string model_key_path(std::string_view key);

// The model readers and preparations a load calls on; each returns its
// message on failure. The model files are read by `load_model_meshes`
// (render/detail/models/model_meshes.hpp), the motion clips by `anim::load_motion`
// (render/detail/anim/motion.hpp), and the piece preparation is the real one.
struct ModelServices {
  std::function<std::expected<models::MeshData, std::string>(const std::filesystem::path&)> load_meshes;
  // Attaches the clip at `clip` (made for the character file `source`) to the skin under `name`.
  std::function<std::expected<void, std::string>(anim::SkinData&, const std::filesystem::path& clip,
                                                 const std::filesystem::path& source, const std::string& name)>
      load_motion;
  std::function<void(models::MeshData&)> build_deform_mesh;
};
// The real ones, whose model readers warn in `once_log`.
ModelServices default_model_services(const OnceLog& once_log);

inline constexpr std::uint64_t kPlainTriangleTarget = 400'000;
inline constexpr std::uint64_t kFaceTriangleTarget = 1'200'000;
inline constexpr float kReductionErrorLimit = 0.0005f;

// Whether a mesh of `triangles` is reduced towards `target`: never with a
// skin or with `reduce_switch` (the DAVEVA_ROZ value) exactly "0", else above
// the larger of the target and 600,000 triangles.
bool reduces(std::uint64_t triangles, std::uint64_t target, bool skinned, const char* reduce_switch);

// Loads the model a key names with everything the key asks for.
std::expected<models::MeshData, std::string> load_model(std::string_view key, const ModelServices& services);

}  // namespace render::models
