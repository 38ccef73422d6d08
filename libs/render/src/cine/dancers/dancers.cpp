/*
 * Finds the character assets near a folder and brings the stage dancers to life in the renderer.
 * The search climbs from the folder towards a limit; the hero paths built from its result feed the
 * loading of the cast, and the dance is then loaded against that cast. The cast and the dance are
 * kept together: a failed preparation drops both and is remembered, so it is logged once and not
 * tried again.
 */
#include "render/detail/cine/dancers/dancers.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "base/log.hpp"
#include "render/detail/renderer_core.hpp"

namespace render {
namespace cine::dancers {
namespace fs = std::filesystem;

bool brings_dancers(std::string_view scene_name) { return scene_name.ends_with("dancers"); }

namespace {

// `path` made absolute, with no "." or ".." and no trailing separator.
std::optional<fs::path> normal(const fs::path& path) {
  std::error_code error;
  fs::path at = fs::absolute(path, error).lexically_normal();
  if (error) return std::nullopt;
  // A trailing separator shows as an empty file name, which would upset the comparisons by
  // component. The root has an empty file name too and must stay as it is.
  if (at.filename().empty() && at != at.root_path()) at = at.parent_path();
  return at;
}

bool is_within(const fs::path& path, const fs::path& folder) {
  // Compares whole components: "/a/b" is within "/a", but "/ab" is not. A folder is within itself.
  return std::ranges::mismatch(folder, path).in1 == folder.end();
}

}  // namespace

std::optional<fs::path> find_assets(const fs::path& folder, const fs::path& top) {
  if (folder.empty()) return std::nullopt;
  std::optional<fs::path> at = normal(folder);
  if (!at) return std::nullopt;
  fs::path last = at->root_path();
  if (!top.empty()) {
    const std::optional<fs::path> root = normal(top);
    if (!root) return std::nullopt;
    // A start outside `top` is searched alone, without climbing.
    last = is_within(*at, *root) ? *root : *at;
  }
  std::error_code error;
  for (;;) {
    // The test comes before the stop check, so the last folder is searched too. An error counts as
    // not found and the climb goes on.
    if (fs::is_directory(*at / "assets/characters/heroes", error)) return *at / "assets/characters";
    if (*at == last || *at == at->parent_path()) return std::nullopt;
    *at = at->parent_path();
  }
}

std::vector<fs::path> hero_paths(const fs::path& assets) {
  std::vector<fs::path> heroes;
  // Follows the order of kDancerSlots, as the places in prepare_dancers do, so hero `i` stands at
  // place `i`.
  for (const DancerSlot& slot : kDancerSlots) heroes.push_back(assets / fmt::format("heroes/{}.gkch", slot.name));
  return heroes;
}

}  // namespace cine::dancers

void RendererCore::prepare_dancers(const gpu::Gpu& gpu, const std::filesystem::path& dir) {
  namespace dancers = cine::dancers;
  if (dancers_ || dancers_failed_) return;
  auto prepared = [&]() -> std::expected<void, std::string> {
    const auto assets = dancers::find_assets(dir, assets_folder_);
    if (!assets) return std::unexpected(fmt::format("no assets/characters near {}", dir.string()));
    if (auto loaded = load_dancers(gpu, dancers::hero_paths(*assets)); !loaded) return loaded;
    std::vector<dancers::Place> places;
    for (const dancers::DancerSlot& slot : dancers::kDancerSlots) places.push_back({slot.x, slot.y, slot.z, slot.yaw});
    // Must follow load_dancers, which fills `dancers_` and clears any earlier dance.
    auto dance = dancers::StageDance::load(*assets / dancers::kDancePack, *dancers_, places);
    if (!dance) return std::unexpected(dance.error());
    stage_dance_ = std::move(*dance);
    return {};
  }();
  if (prepared) return;
  base::log_error(fmt::format("\tdancers: {}", prepared.error()));
  dancers_failed_ = true;
  dancers_.reset();
  stage_dance_.reset();
}

std::expected<void, std::string> RendererCore::load_dancers(const gpu::Gpu& gpu,
                                                        std::span<const std::filesystem::path> heroes) {
  auto pipelines = ensure_cine_pipelines(gpu);
  if (!pipelines) return std::unexpected(pipelines.error());
  auto loaded = cine::dancers::Dancers::load(gpu.device, cine::dancers::particle_layouts(**pipelines), heroes);
  if (!loaded) return std::unexpected(loaded.error());
  dancers_ = std::move(*loaded);
  // A dance is checked against and built from one cast's skeletons, so it cannot outlive a change
  // of cast.
  stage_dance_.reset();
  return {};
}

}  // namespace render
