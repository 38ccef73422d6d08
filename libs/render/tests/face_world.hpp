#pragma once
// A renderer whose model reader makes a small quad of any file that exists
// (a file whose name holds "flat" is not normalised: its scale is 0), and
// the scene records of a face world: a head with gear or facial elements,
// and flyers. The reader keeps no state, so loader threads may call it.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/scene.hpp"
#include "frame_scenes.hpp"
#include "render/detail/renderer_core.hpp"
#include "render_gpu_fixture.hpp"

namespace face_world {

namespace fs = std::filesystem;
namespace sc = core::scene;

inline std::expected<render::models::MeshData, std::string> read_quad(const fs::path& path) {
  if (!fs::exists(path)) return std::unexpected(path.string() + ": not found");
  render::models::MeshData mesh;
  for (auto [x, y] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}}) {
    mesh.vertices.push_back({{x, y, 0.0f}, {0, 0, 1}, {0, 0}});
  }
  mesh.indices = {0, 1, 2, 1, 3, 2};
  mesh.parts.push_back({{}, 0, 6, 0});
  const bool flat = path.filename().string().find("flat") != std::string::npos;
  mesh.placement = {{0.0f, 1.0f, 0.0f}, flat ? 0.0f : 0.5f};
  return mesh;
}

inline render::RendererCore make_renderer(const gpu::Gpu& gpu) {
  render::RendererCore renderer = render_test::must(render::RendererCore::create(gpu, 24, 16, {.cine_share = render_test::cine_share()}));
  renderer.services().models.load_meshes = read_quad;
  return renderer;
}

inline sc::Model head(std::string src) {
  sc::Model m;
  m.src = std::move(src);
  m.face.emplace();
  return m;
}

inline sc::Model with_gear(sc::Model m, std::string manifest) {
  core::gear::Gear gear;
  gear.manifest = std::move(manifest);
  m.face->gear = core::Boxed(std::move(gear));
  return m;
}

inline core::elements::Elements elements(std::vector<std::string> manifests) {
  core::elements::Elements e;
  e.manifests = std::move(manifests);
  return e;
}

inline sc::Model with_elements(sc::Model m, core::elements::Elements e) {
  m.face->elements = core::Boxed(std::move(e));
  return m;
}

inline core::flyers::Flyers flyers(std::vector<std::string> manifests) {
  core::flyers::Flyers f;
  f.elements = elements(std::move(manifests));
  return f;
}

}  // namespace face_world
