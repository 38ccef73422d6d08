#pragma once
// What reading a model file promises for any bytes, checked by the
// libFuzzer target and by the test that replays its corpus. An input's first
// byte picks the file's name (odd: "model.glb", even: "model.gltf"); the rest
// is the file. It is read as a gear piece, as a gear model and as a scene
// model (with its skin and joint matrices when it has one): each load ends
// with a mesh or a message naming the file, never an exception or a crash,
// and a mesh read keeps its ranges inside its own lists and its pictures
// within the texture cap.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "render/detail/gear/model.hpp"
#include "render/detail/gear/piece_mesh.hpp"
#include "render/detail/models/model_meshes.hpp"

namespace render_fuzz {

// A mesh's parts inside its lists and its pictures within the texture cap.
inline std::string check_mesh(const render::models::MeshData& mesh) {
  for (const auto& part : mesh.parts) {
    if (std::uint64_t{part.first_index} + part.index_count > mesh.indices.size()) return "a part past the indices";
    for (std::uint32_t i = part.first_index; i < part.first_index + part.index_count; ++i)
      if (std::int64_t{part.base_vertex} + mesh.indices[i] >= static_cast<std::int64_t>(mesh.vertices.size()))
        return "an index past the vertices";
  }
  for (const auto& image : mesh.images) {
    if (image.width > 4096 || image.height > 4096) return "an image over the texture cap";
    if (image.rgba.size() != std::size_t{image.width} * image.height * 4) return "an image of the wrong size";
  }
  return {};
}

inline std::string check_piece(const std::filesystem::path& file) {
  const auto mesh = render::gear::load_gear_piece_mesh(file, {{0, 0, 0}, 1.0f}, render::OnceLog::quiet());
  if (!mesh) return mesh.error().starts_with(file.string() + ": ") ? "" : "a piece refused without its path";
  return check_mesh(*mesh);
}

// A skinned model also poses every clip at its middle into joint matrices.
inline std::string check_scene_model(const std::filesystem::path& file) {
  const auto mesh = render::models::load_model_meshes(file, render::OnceLog::quiet());
  if (!mesh) return mesh.error().starts_with(file.string() + ": ") ? "" : "a scene model refused without its path";
  if (auto failure = check_mesh(*mesh); !failure.empty()) return failure;
  if (!mesh->skin) return mesh->pieces && mesh->pieces->parts.size() == mesh->parts.size() ? "" : "pieces not per part";
  if (mesh->skin->verts.size() != mesh->vertices.size()) return "skin vertices not per vertex";
  const auto& skeleton = mesh->skin->skeleton;
  render::anim::Pose pose;
  std::vector<render::anim::Mat4> joints;
  for (std::size_t clip = 0; clip < skeleton.clips.size(); ++clip) {
    render::anim::sample_clip(skeleton, clip, skeleton.clips[clip].duration / 2, 0, 0, 1, pose);
    skeleton.joint_matrices(pose, joints);
  }
  return {};
}

inline std::string check_model(const std::filesystem::path& file) {
  const auto model = render::gear::load_gear_model(file, {}, render::OnceLog::quiet());
  if (!model) return model.error().starts_with(file.string() + ": ") ? "" : "a model refused without its path";
  for (const auto& part : model->parts)
    if (std::uint64_t{part.first_index} + part.index_count > model->indices.size()) return "a part past the indices";
  return {};
}

// Empty when both loads kept their promises for `input`, else what broke.
inline std::string check_model_file(std::string_view input, const std::filesystem::path& scratch) {
  if (input.empty()) return {};
  const auto file = scratch / (input[0] & 1 ? "model.glb" : "model.gltf");
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(input.data() + 1, static_cast<std::streamsize>(input.size() - 1));
  std::string failure = check_piece(file);
  if (failure.empty()) failure = check_model(file);
  if (failure.empty()) failure = check_scene_model(file);
  std::filesystem::remove(file);
  return failure;
}

}  // namespace render_fuzz
