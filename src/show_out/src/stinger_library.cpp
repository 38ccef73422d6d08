/*
 * Loads a show's transition clips on a thread of their own and gives the show a player for them.
 * `start_stinger_library` spawns the loader, which takes the first folder with usable clips and
 * passes them to `hand_over`. There the player is made under SHOW and put in the stinger slot, but
 * only if the show that asked for it is still running. `join_stinger_libraries` must be called
 * without SHOW, because a loader may need it to finish.
 */
#include "show_out/stinger_library.hpp"

#include <fmt/format.h>

#include <memory>
#include <mutex>

#include "base/log.hpp"
#include "base/thread_keeper.hpp"

namespace show_out {
namespace {

namespace fs = std::filesystem;

std::string folder_list(const std::vector<fs::path>& folders) {
  std::string list = "[";
  for (const fs::path& folder : folders) {
    // The bracket alone has size 1, so the first folder gets no comma before it.
    if (list.size() > 1) list += ", ";
    list += fmt::format("\"{}\"", folder.string());
  }
  return list + "]";
}

// Gives the loaded library to the show of `generation` when it still runs.
void hand_over(ShowOutput& output, const Launch& launch, show_trans::clip::Library library, std::uint64_t start_ms,
               std::uint64_t generation) {
  // Declared before both locks, so a replaced player is destroyed after they are released.
  std::unique_ptr<StingerPlayer> previous;
  std::lock_guard show(output.show.mutex);
  if (!output.show.host || output.show.generation != generation) return;  // stopped meanwhile: the library goes
  auto player = launch.make_player(std::move(library.clips), start_ms);
  if (!player) {
    base::log_error(fmt::format("show: transition library not loaded: {}", player.error()));
    return;
  }
  {
    std::lock_guard lock(output.stinger.mutex);
    previous = std::exchange(output.stinger.player, std::move(*player));
  }
}

void load(ShowOutput& output, const Launch& launch, const std::vector<fs::path>& folders, const fs::path& cache,
          std::uint64_t start_ms, std::uint64_t generation) {
  auto loaded = load_first_library(folders, cache, launch);
  if (!loaded) {
    base::log_error(fmt::format("show: no transition clips in {}, covers at start + ms / 2", folder_list(folders)));
    return;
  }
  auto& [folder, library] = *loaded;
  base::log_info(fmt::format("show: {} transition clips from {}", library.clips.size(), folder.string()));
  hand_over(output, launch, std::move(library), start_ms, generation);
}

}  // namespace

std::optional<std::pair<fs::path, show_trans::clip::Library>> load_first_library(const std::vector<fs::path>& folders,
                                                                                const fs::path& cache,
                                                                                const Launch& launch) {
  for (const fs::path& folder : folders) {
    std::error_code error;
    // With the error code, a missing or unreadable folder is skipped and does not throw.
    if (!fs::is_directory(folder, error)) continue;
    show_trans::clip::Library library = launch.load_library(folder, cache);
    for (const auto& [id, reason] : library.errors)
      base::log_error(fmt::format("show: transition clip {} rejected: {}", id, reason));
    // One good clip is enough for a folder to win, even if others in it were rejected. Folders are
    // not merged.
    if (!library.clips.empty()) return std::pair(folder, std::move(library));
    base::log_error(fmt::format("show: no transition clips in {}", folder.string()));
  }
  return std::nullopt;
}

// The thread works on its own copy of `launch`, since the caller's may be gone before the folders
// are read.
void start_stinger_library(ShowOutput& output, const Launch& launch, std::vector<fs::path> folders, fs::path cache,
                           std::uint64_t start_ms, std::uint64_t generation) {
  // The output joins its loaders before its slots go.
  auto started = output.loaders.spawn(
      "stinger-library",
      [&output, launch, folders = std::move(folders), cache = std::move(cache), start_ms, generation] {
        load(output, launch, folders, cache, start_ms, generation);
      });
  if (!started) base::log_error(fmt::format("show: transition library not loaded: {}", started.error()));
}

void join_stinger_libraries(ShowOutput& output) { output.loaders.join_all(); }

}  // namespace show_out
