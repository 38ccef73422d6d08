#pragma once
// The stinger library of a show, loaded on the thread "stinger-library" while
// the show already runs: until it is there, transitions cover at half their
// length. The thread's last step takes SHOW, so it is joined only by a caller
// that does not hold SHOW.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "show_out/show.hpp"
#include "show_trans/clip/library.hpp"

namespace show_out {

// The first existing folder whose library holds a clip, with that library;
// each rejected clip and each folder without clips is one "show: " line.
std::optional<std::pair<std::filesystem::path, show_trans::clip::Library>> load_first_library(
    const std::vector<std::filesystem::path>& folders, const std::filesystem::path& cache, const Launch& launch);

// Starts the thread for the show of `generation` on `output`'s loaders (SHOW
// held by the caller). Its player is kept only while that show still runs.
void start_stinger_library(ShowOutput& output, const Launch& launch, std::vector<std::filesystem::path> folders,
                           std::filesystem::path cache, std::uint64_t start_ms, std::uint64_t generation);
// Joins every stinger-library thread of `output`; never call it holding SHOW.
void join_stinger_libraries(ShowOutput& output);

}  // namespace show_out
