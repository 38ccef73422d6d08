// One 1080 x 1920 stinger frame decoded from an in-memory pack, beside a
// plain copy of the frame's 8.3 MB as the floor. Milliseconds a frame. The
// decoder thread keeps up with 30 frames a second when decoding costs at most
// about three copies.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "show_trans/clip/frame_code.hpp"
#include "show_trans/clip/pack.hpp"

namespace {

constexpr std::uint32_t kWidth = 1080;
constexpr std::uint32_t kHeight = 1920;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;

// Opaque noise: no two neighbours alike, so the whole frame is literal runs.
std::vector<std::uint8_t> covering_frame() {
  std::vector<std::uint8_t> bytes(kFrameBytes);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// The left half of every row transparent, the right half covering noise.
std::vector<std::uint8_t> half_transparent_frame() {
  std::vector<std::uint8_t> bytes = covering_frame();
  for (std::uint32_t y = 0; y < kHeight; ++y)
    std::memset(bytes.data() + std::size_t{y} * kWidth * 4, 0, std::size_t{kWidth} / 2 * 4);
  return bytes;
}

show_trans::clip::Pack one_frame_pack(const std::vector<std::uint8_t>& frame) {
  show_trans::clip::Pack pack;
  pack.header.id = "bench";
  pack.header.width = kWidth;
  pack.header.height = kHeight;
  pack.header.frames = 1;
  pack.data = show_trans::clip::rle_encode(frame, kWidth, kHeight);
  pack.index.push_back({0, pack.data.size()});
  return pack;
}

void decode(benchmark::State& state, const std::vector<std::uint8_t>& frame) {
  const auto pack = one_frame_pack(frame);
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    auto ok = pack.decode_into(0, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != frame) state.SkipWithError("the decoded frame differs");
}

void BM_DecodeCoveringFrame(benchmark::State& state) { decode(state, covering_frame()); }
void BM_DecodeHalfTransparentFrame(benchmark::State& state) { decode(state, half_transparent_frame()); }

void BM_MemcpyFrame(benchmark::State& state) {
  const auto src = covering_frame();
  std::vector<std::uint8_t> out(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), src.data(), kFrameBytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_DecodeCoveringFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeHalfTransparentFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
