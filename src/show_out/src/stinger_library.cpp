#include "show_out/stinger_library.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "base/log.hpp"
#include "base/thread.hpp"

namespace show_out {
namespace {

namespace fs = std::filesystem;

struct Loader {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done;
};

struct Loaders {
  std::mutex mutex;
  std::vector<Loader> threads;
};

Loaders& loaders() {
  static Loaders all;
  return all;
}

std::string folder_list(const std::vector<fs::path>& folders) {
  std::string list = "[";
  for (const fs::path& folder : folders) {
    if (list.size() > 1) list += ", ";
    list += fmt::format("\"{}\"", folder.string());
  }
  return list + "]";
}

// Gives the loaded library to the show of `generation` when it still runs.
void hand_over(const Launch& launch, show_trans::clip::Library library, std::uint64_t start_ms,
               std::uint64_t generation) {
  std::unique_ptr<StingerPlayer> previous;
  std::lock_guard show(SHOW.mutex);
  if (!SHOW.host || SHOW.generation != generation) return;  // stopped meanwhile: the library goes
  auto player = launch.make_player(std::move(library.clips), start_ms);
  if (!player) {
    base::log_error(fmt::format("show: transition library not loaded: {}", player.error()));
    return;
  }
  {
    std::lock_guard lock(STINGER.mutex);
    previous = std::exchange(STINGER.player, std::move(*player));
  }
}

void load(const Launch& launch, const std::vector<fs::path>& folders, const fs::path& cache, std::uint64_t start_ms,
          std::uint64_t generation) {
  auto loaded = load_first_library(folders, cache, launch);
  if (!loaded) {
    base::log_error(fmt::format("show: no transition clips in {}, covers at start + ms / 2", folder_list(folders)));
    return;
  }
  auto& [folder, library] = *loaded;
  base::log_info(fmt::format("show: {} transition clips from {}", library.clips.size(), folder.string()));
  hand_over(launch, std::move(library), start_ms, generation);
}

}  // namespace

std::optional<std::pair<fs::path, show_trans::clip::Library>> load_first_library(const std::vector<fs::path>& folders,
                                                                                const fs::path& cache,
                                                                                const Launch& launch) {
  for (const fs::path& folder : folders) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) continue;
    show_trans::clip::Library library = launch.load_library(folder, cache);
    for (const auto& [id, reason] : library.errors)
      base::log_error(fmt::format("show: transition clip {} rejected: {}", id, reason));
    if (!library.clips.empty()) return std::pair(folder, std::move(library));
    base::log_error(fmt::format("show: no transition clips in {}", folder.string()));
  }
  return std::nullopt;
}

void start_stinger_library(const Launch& launch, std::vector<fs::path> folders, fs::path cache, std::uint64_t start_ms,
                           std::uint64_t generation) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto thread = base::spawn_thread(
      "stinger-library", [launch, folders = std::move(folders), cache = std::move(cache), start_ms, generation, done] {
        load(launch, folders, cache, start_ms, generation);
        done->store(true);
      });
  if (!thread) {
    base::log_error(fmt::format("show: transition library not loaded: {}", thread.error()));
    return;
  }
  std::vector<Loader> finished;
  {
    std::lock_guard lock(loaders().mutex);
    auto& threads = loaders().threads;
    const auto ended = std::ranges::partition(threads, [](const Loader& l) { return !l.done->load(); });
    finished.assign(std::make_move_iterator(ended.begin()), std::make_move_iterator(ended.end()));
    threads.erase(ended.begin(), ended.end());
    threads.push_back({std::move(*thread), std::move(done)});
  }
  for (Loader& loader : finished) loader.thread.join();  // past their SHOW step: these joins never wait on it
}

void join_stinger_libraries() {
  std::vector<Loader> all;
  {
    std::lock_guard lock(loaders().mutex);
    all.swap(loaders().threads);
  }
  for (Loader& loader : all)
    if (loader.thread.joinable()) loader.thread.join();
}

}  // namespace show_out
