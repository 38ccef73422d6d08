/*
 * Brings models and gear pieces loaded by background jobs to the renderer. run_preload_job loads
 * one file and builds its mip chains, the result travels through a channel, and drain files it in
 * ready, from where take removes it and placement reads it. Both in_flight and ready use the
 * path_form of a key, so a lookup has to convert its key the same way.
 */
#include "render/detail/preload.hpp"

#include <fmt/format.h>

#include "json/write.hpp"
#include "render/detail/gear/piece_mesh.hpp"
#include "render/detail/model_key.hpp"
#include "render/detail/models/upload.hpp"

namespace render {

// A failed load is stored like a good one, so its key leaves in_flight and counts as answered.
void Preload::drain() {
  while (auto result = channel->try_recv()) {
    const std::string key = path_form(result->key);
    in_flight.erase(key);
    ready.insert_or_assign(key, Ready{result->stamp, std::move(result->result)});
  }
}

// extract removes the entry, so the mesh is moved out and a second take of the same key finds
// nothing until it is loaded again.
std::optional<Preload::Ready> Preload::take(std::string_view key) {
  auto entry = ready.extract(path_form(key));
  if (entry.empty()) return std::nullopt;
  return std::move(entry.mapped());
}

std::optional<models::Placement> Preload::placement(std::string_view key) const {
  const auto entry = ready.find(path_form(key));
  if (entry == ready.end() || !entry->second.result) return std::nullopt;
  const models::Placement& placement = entry->second.result->placement;
  // Written as a negated comparison so that a NaN scale is rejected along with zero and negative
  // ones.
  if (!(placement.scale > 0.0f)) return std::nullopt;
  return placement;
}

// The placement is part of the key because a piece is loaded for one placement: the same file on
// two models of different scale gets two keys.
std::string piece_key(std::string_view file, const models::Placement& placement) {
  auto number = [](float value) { return json::format_float(value).value_or("NaN"); };
  return fmt::format("{}#gear[{}, {}, {}, {}]", file, number(placement.center[0]), number(placement.center[1]),
                     number(placement.center[2]), number(placement.scale));
}

// Chains are keyed by image and colour space, so an image used both as base colour and as normal
// map gets two, while parts sharing an image in one role share one.
void prebuild_mip_chains(models::MeshData& mesh) {
  for (const models::Part& part : mesh.parts) {
    const models::Material& m = part.material;
    const std::pair<std::optional<std::uint32_t>, bool> slots[] = {{m.base_color_texture, true},
                                                                    {m.metallic_roughness_texture, false},
                                                                    {m.normal_texture, false},
                                                                    {m.occlusion_texture, false},
                                                                    {m.emissive_texture, true}};
    for (const auto& [image, srgb] : slots) {
      if (!image || *image >= mesh.images.size()) continue;
      const models::ChainKey key{*image, srgb};
      if (mesh.prebuilt_chains.contains(key)) continue;
      const models::ImageRgba8& picture = mesh.images[*image];
      // The pixel data must be exactly four bytes per pixel, 16 bytes for a 2 by 2 image. Other
      // images are passed over and get no prebuilt chain.
      if (picture.rgba.size() != std::size_t{4} * picture.width * picture.height) continue;
      mesh.prebuilt_chains.emplace(key, models::build_mip_chain(picture.width, picture.height, picture.rgba, srgb));
    }
  }
}

PreloadResult run_preload_job(const PreloadJob& job, const models::ModelServices& services, const OnceLog& once_log) {
  // The stamp is read before the file is loaded, so a file that changes during the load carries
  // the older stamp. The error is a placeholder that the next statement replaces.
  PreloadResult out{job.key, models::file_stamp(models::model_key_path(job.key)), std::unexpected(std::string())};
  out.result = job.piece ? gear::load_gear_piece_mesh(*job.piece, job.placement, once_log)
                         : models::load_model(job.key, services);
  if (out.result) prebuild_mip_chains(*out.result);
  return out;
}

}  // namespace render
