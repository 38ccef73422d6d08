#pragma once
// Background loading of the models and gear pieces a scene needs, so that a
// later scene set only uploads them. The renderer keeps one `Preload`: each
// loader thread sends its one result over the shared channel, and only the
// render thread touches `in_flight` and `ready`. Keys compare in path form.
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/channel.hpp"
#include "render/detail/models/meshes.hpp"
#include "render/detail/models/model_load.hpp"

namespace render {

using LoadOutcome = std::expected<models::MeshData, std::string>;

struct PreloadJob {
  std::string key;                           // a model key, a field mesh path or a piece key
  std::optional<std::filesystem::path> piece;  // the piece file; none for a model
  models::Placement placement;               // the head a piece belongs to
};

struct PreloadResult {
  std::string key;
  std::optional<models::Stamp> stamp;  // of the key's file, taken before loading
  LoadOutcome result;
};

struct Preload {
  struct Ready {
    std::optional<models::Stamp> stamp;
    LoadOutcome result;
  };
  std::shared_ptr<base::Channel<PreloadResult>> channel = std::make_shared<base::Channel<PreloadResult>>();
  std::set<std::string> in_flight;
  std::map<std::string, Ready> ready;

  // Moves every result the loader threads sent into `ready`, replacing any
  // earlier result of the same key. Never waits.
  void drain();
  // Takes the result of `key` out of `ready`.
  std::optional<Ready> take(std::string_view key);
  // The placement of a successful result for `key`, when its scale is above 0.
  std::optional<models::Placement> placement(std::string_view key) const;
};

// "{file}#gear[x, y, z, scale]": the placement in the shortest form that
// reads back as the same 32-bit floats, whole numbers with ".0". Preloading
// and the piece preparation must form one key for one piece.
std::string piece_key(std::string_view file, const models::Placement& placement);

// The work of one loader thread: the stamp, the load, and the mip chains of
// every material texture the mesh names. A piece's warnings go to
// `once_log`, a model's to its readers in `services`.
PreloadResult run_preload_job(const PreloadJob& job, const models::ModelServices& services, const OnceLog& once_log);

// Builds the mip chain of each (image, colour space) pair the mesh's
// materials name, unless the mesh already holds it.
void prebuild_mip_chains(models::MeshData& mesh);

}  // namespace render
