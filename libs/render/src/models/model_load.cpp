/*
 * Turns a text key, a file path followed by optional "#" suffixes, into a loaded mesh. load_model
 * cuts the suffixes off from the back, loads the path that is left, reduces large unskinned meshes
 * and prepares the deform mesh when pieces are asked for. A key with a motion goes through
 * load_with_motion, which calls load_model again for the part before the motion and then attaches
 * the clips to its skin. The loading steps come in through ModelServices, so a caller can supply
 * others.
 */
#include "render/detail/models/model_load.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <sys/stat.h>
#include <vector>

#include "base/log.hpp"
#include "base/text.hpp"
#include "render/detail/anim/motion.hpp"
#include "render/detail/models/deform_mesh.hpp"
#include "render/detail/models/model_meshes.hpp"
#include "render/detail/models/simplify.hpp"

namespace render::models {
namespace {

constexpr std::string_view kMoves = "#moves=";
constexpr std::string_view kMotion = "#motion=";
constexpr std::string_view kFrom = "#from=";
constexpr std::string_view kPieces = "#pieces";
constexpr std::string_view kFace = "#face";

// The text up to the first "|" (or the end).
std::string_view before_bar(std::string_view text) { return text.substr(0, text.find('|')); }

// Keeps the fields at even positions of a "|" list: "a|x|b|y" gives a and b. An empty list still
// gives one empty clip, since the first field is taken before the end is tested.
std::vector<std::string> split_moves(std::string_view list) {
  std::vector<std::string> clips;
  std::size_t position = 0;
  for (std::size_t start = 0;; ++position) {
    const std::size_t bar = list.find('|', start);
    if (position % 2 == 0) clips.emplace_back(list.substr(start, bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return clips;
}

std::expected<models::MeshData, std::string> load_with_motion(std::string_view model_part, std::string_view motion,
                                                              const std::vector<std::string>& moves,
                                                              const ModelServices& services) {
  std::optional<std::string> from;
  // The "#from=" tail is cut off before the bar is looked for; otherwise it would end up in the
  // source, which runs to the next bar or the end.
  if (const std::size_t at = motion.find(kFrom); at != std::string_view::npos) {
    from = std::string(before_bar(motion.substr(at + kFrom.size())));
    motion = motion.substr(0, at);
  }
  const std::size_t bar = motion.find('|');
  if (bar == std::string_view::npos) return std::unexpected(fmt::format("{}: bad motion key", model_part));
  const std::string clip(motion.substr(0, bar));
  const std::string source(before_bar(motion.substr(bar + 1)));
  // The model part may still end in "#face" or "#pieces". It holds no motion or moves marker,
  // because load_model cut at the first of each, so this recursion goes one level deep.
  auto mesh = load_model(model_part, services);
  if (!mesh) return mesh;
  if (!mesh->skin) return std::unexpected(fmt::format("{}: motion needs a skinned model", model_part));
  std::vector<std::pair<std::string, std::string>> clips{{clip, "motion"}};
  if (from) clips.emplace_back(*from, "motion-from");
  for (std::size_t i = 0; i < moves.size(); ++i) clips.emplace_back(moves[i], fmt::format("motion-move{}", i));
  for (const auto& [path, name] : clips) {
    // One clip that fails to load fails the whole key; the mesh with the clips attached so far is
    // dropped.
    if (auto attached = services.load_motion(*mesh->skin, path, source, name); !attached) {
      return std::unexpected(attached.error());
    }
  }
  return mesh;
}

}  // namespace

std::optional<Stamp> file_stamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return Stamp{std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec,
               static_cast<std::uint64_t>(info.st_size)};
}

std::string model_key_path(std::string_view key) {
  const std::string text = base::to_valid_utf8(key);
  std::size_t cut = text.size();
  // The earliest marker wins. A missing one gives npos, which is larger than any cut and so
  // changes nothing: "a.glb#face#pieces" gives "a.glb".
  for (std::string_view marker : {kFace, kPieces, std::string_view("#gear"), kMotion}) {
    cut = std::min(cut, text.find(marker));
  }
  return text.substr(0, cut);
}

ModelServices default_model_services(const OnceLog& once_log) {
  return {[once_log](const std::filesystem::path& path) { return load_model_meshes(path, once_log); }, anim::load_motion,
          models::deform::build_deform_mesh};
}

bool reduces(std::uint64_t triangles, std::uint64_t target, bool skinned, const char* reduce_switch) {
  if (reduce_switch != nullptr && std::string_view(reduce_switch) == "0") return false;
  // A target below 600,000 does not lower the threshold, and the comparison is strict: exactly
  // 600,000 triangles are left as they are.
  return !skinned && triangles > std::max<std::uint64_t>(target, 600'000);
}

std::expected<models::MeshData, std::string> load_model(std::string_view key, const ModelServices& services) {
  const std::string text = base::to_valid_utf8(key);
  // `rest` only views `text`, so `text` has to live as long as the parsing does.
  std::string_view rest = text;
  std::vector<std::string> moves;
  if (const std::size_t at = rest.find(kMoves); at != std::string_view::npos) {
    moves = split_moves(rest.substr(at + kMoves.size()));
    rest = rest.substr(0, at);
  }
  if (const std::size_t at = rest.find(kMotion); at != std::string_view::npos) {
    return load_with_motion(rest.substr(0, at), rest.substr(at + kMotion.size()), moves, services);
  }
  // "#pieces" is looked for at the very end and "#face" before it. From "m.glb#face#pieces" both
  // are removed; in the other order "#pieces" would stay in the path.
  const bool pieces = rest.size() >= kPieces.size() && rest.ends_with(kPieces);
  if (pieces) rest.remove_suffix(kPieces.size());
  std::uint64_t target = kPlainTriangleTarget;
  if (rest.size() >= kFace.size() && rest.ends_with(kFace)) {
    rest.remove_suffix(kFace.size());
    target = kFaceTriangleTarget;
  }
  const std::string path(rest);
  auto mesh = services.load_meshes(path);
  if (!mesh) return mesh;
  const std::uint64_t before = mesh->indices.size() / 3;
  if (reduces(before, target, mesh->skin != nullptr, std::getenv("DAVEVA_ROZ"))) {
    const float error = models::simplify_mesh(*mesh, target, kReductionErrorLimit);
    base::log_info(
        fmt::format("lod: {} {} -> {} triangles, error {:.5f}", path, before, mesh->indices.size() / 3, error));
  }
  // Comes after the reduction, so the deform mesh is built from the triangles that remain.
  if (pieces) {
    services.build_deform_mesh(*mesh);
    models::optimize_parts_vertex_cache(*mesh);
  }
  return mesh;
}

}  // namespace render::models
