#include "vcam_core/nv12.hpp"

#include <fmt/format.h>

#include <cstring>

#include "base/cpu_features.hpp"
#include "nv12_rows.hpp"

namespace vcam_core {

namespace nv12_rows {

// Every intermediate stays below 65,536, so the compiler may use 16-bit lanes.
void luma_scalar(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x) {
    std::uint32_t px;  // whole pixels, so that the loop runs on vector lanes
    std::memcpy(&px, src + 4 * x, 4);
    const std::uint32_t b = px & 0xFF, g = (px >> 8) & 0xFF, r = (px >> 16) & 0xFF;
    dst[x] = static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
  }
}

void chroma_scalar(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom,
                   std::uint8_t* __restrict dst, std::uint32_t width) {
  for (std::uint32_t i = 0; i < width / 2; ++i) {
    std::uint64_t a, c;  // two whole pixels from each row, so that the loop runs on vector lanes
    std::memcpy(&a, top + 8 * i, 8);
    std::memcpy(&c, bottom + 8 * i, 8);
    // Each channel's four bytes summed in its own 16-bit lane: at most 1,020.
    constexpr std::uint64_t kEven = 0x00FF00FF00FF00FFull;
    const std::uint64_t lo = (a & kEven) + (c & kEven), hi = ((a >> 8) & kEven) + ((c >> 8) & kEven);
    const std::int32_t b = static_cast<std::int32_t>(((lo & 0x3FF) + ((lo >> 32) & 0x3FF)) >> 2);
    const std::int32_t r = static_cast<std::int32_t>((((lo >> 16) & 0x3FF) + ((lo >> 48) & 0x3FF)) >> 2);
    const std::int32_t g = static_cast<std::int32_t>(((hi & 0x3FF) + ((hi >> 32) & 0x3FF)) >> 2);
    dst[2 * i] = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    dst[2 * i + 1] = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
  }
}

// The AVX-512 flag says the system saves the vector state; the dot products
// need only their own bit besides.
bool has_avx512_vnni() { return base::cpu_features().avx512_vbmi && __builtin_cpu_supports("avx512vnni"); }

}  // namespace nv12_rows

namespace {

std::expected<void, std::string> check_dimensions(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width % 2 != 0 || height % 2 != 0)
    return std::unexpected(fmt::format("NV12 needs even, non-zero dimensions, got {}x{}", width, height));
  return {};
}

// The widest rows the processor has, chosen once (the AVX-512 flag also
// stands for its F and BW parts, which are all these rows use).
struct Rows {
  decltype(&nv12_rows::luma_scalar) luma;
  decltype(&nv12_rows::chroma_scalar) chroma;
};

const Rows& rows_for_this_processor() {
  static const Rows chosen = [] {
    const base::CpuFeatures& cpu = base::cpu_features();
    if (cpu.avx512_vbmi)
      return Rows{nv12_rows::has_avx512_vnni() ? nv12_rows::luma_avx512_vnni : nv12_rows::luma_avx512,
                  nv12_rows::chroma_avx512};
    if (cpu.avx2) return Rows{nv12_rows::luma_avx2, nv12_rows::chroma_avx2};
    return Rows{nv12_rows::luma_scalar, nv12_rows::chroma_scalar};
  }();
  return chosen;
}

}  // namespace

std::expected<QueueLayout, std::string> QueueLayout::make(std::uint32_t width, std::uint32_t height) {
  if (auto ok = check_dimensions(width, height); !ok) return std::unexpected(ok.error());
  QueueLayout layout;
  layout.frame_bytes = std::size_t{width} * height * 3 / 2;
  layout.header_bytes = 96;
  layout.slot_bytes = (layout.frame_bytes + 63) / 32 * 32;
  layout.total_bytes = layout.header_bytes + 3 * layout.slot_bytes;
  layout.width = width;
  layout.height = height;
  return layout;
}

std::expected<void, std::string> bgra_to_nv12(std::span<const std::uint8_t> bgra, std::uint32_t width,
                                              std::uint32_t height, std::vector<std::uint8_t>& out) {
  if (auto ok = check_dimensions(width, height); !ok) return ok;
  const std::size_t pixels = std::size_t{width} * height;
  if (bgra.size() < pixels * 4)
    return std::unexpected(fmt::format("short BGRA frame: {} < {}", bgra.size(), pixels * 4));
  out.resize(pixels * 3 / 2);  // every byte is written below
  bgra_to_nv12_rows(bgra.data(), width, height, 0, height, out.data());
  return {};
}

void bgra_to_nv12_rows(const std::uint8_t* bgra, std::uint32_t width, std::uint32_t height,
                       std::uint32_t first_row, std::uint32_t end_row, std::uint8_t* out) {
  const std::size_t stride = std::size_t{width} * 4;
  bgra_to_nv12_planes({bgra + std::size_t{first_row} * stride, stride}, width, end_row - first_row,
                      {out + std::size_t{first_row} * width, width},
                      {out + std::size_t{width} * height + std::size_t{first_row / 2} * width, width});
}

void bgra_to_nv12_planes(Plane<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t rows,
                         Plane<std::uint8_t> luma, Plane<std::uint8_t> chroma) {
  const Rows& row = rows_for_this_processor();
  for (std::uint32_t j = 0; j < rows / 2; ++j) {
    const std::uint8_t* top = bgra.data + 2 * j * bgra.stride;
    const std::uint8_t* bottom = top + bgra.stride;
    row.luma(top, luma.data + 2 * j * luma.stride, width);
    row.luma(bottom, luma.data + (2 * j + 1) * luma.stride, width);
    row.chroma(top, bottom, chroma.data + j * chroma.stride, width);
  }
}

}  // namespace vcam_core
