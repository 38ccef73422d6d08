#include "render/scene_services.hpp"

#include <algorithm>
#include <variant>

#include "clip/reader.hpp"
#include "render/subjects.hpp"

namespace show_render {
namespace {

namespace scene = show_core::scene;

std::optional<std::size_t> subject_model_slot(const scene::Scene& of) {
  std::optional<std::size_t> first_model;
  for (std::size_t i = 0; i < of.elements.size(); ++i) {
    const auto* model = std::get_if<scene::Model>(&of.elements[i]);
    if (model == nullptr) continue;
    if (model->face) return i;
    if (!first_model) first_model = i;
  }
  return first_model;
}

}  // namespace

SceneServices default_scene_services() {
  SceneServices services;
  services.open_clip = [](const std::filesystem::path& path) -> std::expected<std::unique_ptr<ClipSource>, std::string> {
    auto reader = show_clip::ClipReader::open(path);
    if (!reader) return std::unexpected(reader.error());
    return std::make_unique<show_clip::ClipReader>(std::move(*reader));
  };
  services.build_scene_vfx = [](SceneSlot&, const show_core::scene::Scene&, const std::filesystem::path&,
                                const CineModelEntries&, float) -> std::expected<void, std::string> { return {}; };
  services.subject_points = [](const show_core::scene::Scene&, const std::filesystem::path&,
                               std::string_view) -> std::optional<std::filesystem::path> { return std::nullopt; };
  services.refresh_points = [](std::vector<std::pair<std::filesystem::path, std::filesystem::path>>) {};
  services.expand_runways = [](const show_core::scene::Scene&) -> std::optional<show_core::scene::Scene> {
    return std::nullopt;
  };
  services.subject_slot = subject_model_slot;
  services.scene_with = [](const scene::Scene& of,
                           std::string_view name) -> std::expected<std::optional<scene::Scene>, std::string> {
    const auto index = subject_model_slot(of);
    if (!index) return std::nullopt;
    if (subjects::is_base(name)) return of;
    const auto subject = std::ranges::find(of.subjects, name, &scene::Subject::id);
    if (subject == of.subjects.end()) return std::nullopt;
    scene::Scene variant = of;
    std::get<scene::Model>(variant.elements[*index]).src = subject->src;
    return variant;
  };
  services.ease_face = [](const scene::FaceLook& from, const scene::FaceLook& to, float progress) {
    return progress < 0.5f ? from : to;
  };
  return services;
}

}  // namespace show_render
