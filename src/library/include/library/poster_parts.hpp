#pragma once
// The names of poster downloads in progress. Posters are fetched side by
// side, two of one job too, so each download writes a part file of its own.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace library {

// Names "{id}.still.{cache}.{n}.part": {cache} is this namer's address in
// hex and {n} counts its names from 0. A counter alone would start at 0 in
// every namer, and two namers on one folder would then hand out the same
// names; the address tells apart every namer alive, and a namer outlives the
// downloads it names (their fetches hold it by reference). Any thread.
class PosterParts {
 public:
  PosterParts() = default;
  PosterParts(const PosterParts&) = delete;
  PosterParts& operator=(const PosterParts&) = delete;

  // A part file in `folder` that no other download of the process writes.
  std::filesystem::path next(const std::filesystem::path& folder, std::string_view id);

 private:
  std::atomic<std::uint64_t> seq_{0};
};

}  // namespace library
