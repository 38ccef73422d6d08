// What a scene with an HDR environment costs when it is set: reading and
// reducing a 4096 x 2048 Radiance file, and the whole bake of it (reading,
// irradiance projection, the ten-picture chain and the seven GGX-prefiltered
// RGB9E5 levels); and what the first cinematic scene costs to check the
// shipped material snippets (each compiled alone and validated).
// Target: the whole bake well under a second, as it runs on the render thread
// while the scene is built; the snippets in tens of milliseconds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "render/detail/cine/lighting/ibl.hpp"
#include "render/detail/cine/materials/materials.hpp"

namespace {

namespace lighting = render::cine::lighting;
namespace materials = render::cine::materials;

// A flat file of smoothly varying colours.
std::string picture_file(std::uint32_t width, std::uint32_t height) {
  std::string file = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                     std::to_string(width) + "\n";
  file.reserve(file.size() + std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const char pixel[4] = {static_cast<char>(x % 256), static_cast<char>(y % 256), static_cast<char>((x + y) % 256),
                             static_cast<char>(128 + y % 4)};
      file.append(pixel, 4);
    }
  return file;
}

void BM_ReadAndReduce(benchmark::State& state) {
  const std::string file = picture_file(4096, 2048);
  for (auto _ : state) benchmark::DoNotOptimize(lighting::read_radiance(file));
}
BENCHMARK(BM_ReadAndReduce)->Unit(benchmark::kMillisecond);

void BM_BakeEnvironment(benchmark::State& state) {
  const std::string file = picture_file(4096, 2048);
  for (auto _ : state) benchmark::DoNotOptimize(lighting::parse_hdr_environment(file));
}
BENCHMARK(BM_BakeEnvironment)->Unit(benchmark::kMillisecond);

void BM_AssembleShippedSnippets(benchmark::State& state) {
  const auto snippets = materials::collect_material_snippets(materials::shipped_snippets());
  for (auto _ : state) benchmark::DoNotOptimize(materials::assemble(snippets));
}
BENCHMARK(BM_AssembleShippedSnippets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
