// New buffers and textures read as zeros, even where the memory they get last
// held other data: each case first fills a resource of the same description,
// frees it, and only then makes the one it reads.
#include <algorithm>

#include "gpu_fixture.hpp"

namespace gpu_test {
namespace {

using enum gpu::BufferUsageBit;
using ZeroFill = GpuTest;

// Each test fills resources with a non-zero byte, releases them, waits for the device, and then
// creates resources with the same description, so that the allocator is likely to hand back the
// same memory. The new contents reach the checks through a mapping, directly or by way of a
// readback buffer. That order is the point of the tests: creating the new resource before the old
// one is gone would give it different memory. TextureCase and its helpers work out the size of
// each mip, so filling and reading agree. The last test also counts submissions.
constexpr std::byte kOld{0xA7};
constexpr auto kDrawn = gpu::TextureUsageBit::RenderAttachment;
constexpr auto kSampled = gpu::TextureUsageBit::TextureBinding;
constexpr auto kStored = gpu::TextureUsageBit::StorageBinding;
// Every case is filled and read back by copies.
constexpr gpu::TextureUsage kCopied = gpu::TextureUsageBit::CopySrc | gpu::TextureUsageBit::CopyDst;

// An empty span passes too, so callers have to hand in the range they mean to check.
bool all_zero(std::span<const std::byte> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

// Waits for a mapping of the whole buffer and copies its bytes out.
std::vector<std::byte> mapped_bytes(const gpu::Device& device, const gpu::Buffer& buffer, gpu::MapMode mode) {
  // The callback writes to this local by reference, so it has to run before the function returns;
  // the wait and the check on `done` cover that.
  bool done = false;
  buffer.map_async(mode, 0, buffer.size(), [&](gpu::MapAsyncStatus status, const std::string& message) {
    EXPECT_EQ(status, gpu::MapAsyncStatus::Success) << message;
    done = true;
  });
  must(device.wait());
  EXPECT_TRUE(done);
  auto mapped = buffer.get_const_mapped_range(0, buffer.size());
  // The mapped span is only valid until unmap, so the bytes are copied out first.
  std::vector<std::byte> out(mapped.begin(), mapped.end());
  buffer.unmap();
  return out;
}

// The cases vary in usage and therefore in how the CPU can reach the buffer: by mapping at
// creation, by a write mapping, or by a queue write.
TEST_F(ZeroFill, NewBuffersReadAsZerosAfterTheirMemoryHeldOtherData) {
  struct Case {
    const char* name;
    std::uint64_t size;
    gpu::BufferUsage usage;
    bool mapped_at_creation;
  } cases[] = {
      {"storage", 65536, Storage | CopySrc | CopyDst, false},
      {"counters", 64, Storage | Indirect | CopySrc | CopyDst, false},
      {"uniform", 256, Uniform | CopySrc | CopyDst, false},
      {"odd size", 1000, Vertex | CopySrc | CopyDst, false},
      {"readback", 4096, MapRead | CopyDst, false},
      {"upload", 4096, MapWrite | CopySrc, false},
      {"mapped at creation", 1024, Vertex | CopySrc, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const gpu::BufferDescriptor descriptor{c.name, c.size, c.usage, c.mapped_at_creation};
    // Also the reference for checking that the old bytes really arrived.
    const std::vector<std::byte> old(c.size, kOld);
    {
      auto previous = must(device_.create_buffer(descriptor));
      // The way of filling follows the usage flags. The "mapped at creation" and "upload" buffers
      // lack CopyDst, so they are written through a mapping; the others take a queue write.
      if (c.mapped_at_creation) {
        std::ranges::copy(old, previous.get_mapped_range(0, c.size).begin());
        previous.unmap();
      } else if (c.usage.has(MapWrite)) {
        previous.map_async(gpu::MapModeBit::Write, 0, c.size, nullptr);
        must(device_.wait());
        std::ranges::copy(old, previous.get_mapped_range(0, c.size).begin());
        previous.unmap();
      } else {
        must(queue_.write_buffer(previous, 0, old));
      }
      // Shows that the fill reached the memory; otherwise zeros found later would prove nothing.
      if (c.usage.has(MapRead)) {
        ASSERT_EQ(mapped_bytes(device_, previous, gpu::MapModeBit::Read), old);
      }
      // Lets the device finish with `previous` before it goes out of scope. The wait after the
      // block leaves the device idle between the release and the next creation.
      must(device_.wait());
    }
    must(device_.wait());

    auto fresh = must(device_.create_buffer(descriptor));
    // Checked before unmap, since this is the memory the caller sees first. This case then goes on
    // to the copy below, which checks what the GPU sees.
    if (c.mapped_at_creation) {
      EXPECT_TRUE(all_zero(fresh.get_const_mapped_range(0, c.size))) << "what the caller is handed to fill";
      fresh.unmap();
    }
    if (c.usage.has(MapRead)) {
      EXPECT_TRUE(all_zero(mapped_bytes(device_, fresh, gpu::MapModeBit::Read)));
      // A MapRead buffer has no CopySrc, so it cannot be the source of the copy below; its own
      // mapping is enough.
      continue;
    }
    auto readback = make_buffer(c.size, MapRead | CopyDst);
    auto encoder = device_.create_command_encoder();
    encoder.copy_buffer_to_buffer(fresh, 0, readback, 0, c.size);
    submit(encoder);
    EXPECT_TRUE(all_zero(mapped_bytes(device_, readback, gpu::MapModeBit::Read)));
  }
}

// Describes a texture together with what is needed to compute its copies. For uncompressed formats
// a block is one texel, so the same arithmetic serves both kinds.
struct TextureCase {
  const char* name;
  gpu::TextureFormat format;
  gpu::TextureDimension dimension;
  gpu::Extent3d size;
  std::uint32_t mips;
  gpu::TextureUsage usage;
  std::uint32_t block_bytes;  // bytes of one texel, or of one block of a compressed format
  // Edge of a block in texels: 1 when uncompressed, 4 for BC1.
  std::uint32_t block_side = 1;
  gpu::TextureAspect aspect = gpu::TextureAspect::All;
};

// The size of mip `mip` in blocks; 3-D textures keep their slices, arrays count one layer.
gpu::Extent3d blocks_of(const TextureCase& c, std::uint32_t mip) {
  // Halves once per mip, never below one texel, then rounds up to whole blocks. A width of 16 at
  // mip 1 is 8 texels, or (8 + 3) / 4 = 2 blocks.
  auto level = [&](std::uint32_t v) { return (std::max(v >> mip, 1u) + c.block_side - 1) / c.block_side; };
  return {level(c.size.width), level(c.size.height),
          c.dimension == gpu::TextureDimension::D3 ? std::max(c.size.depth_or_array_layers >> mip, 1u) : 1};
}

// Counterpart of the depth in blocks_of(): 3-D slices are covered by one copy, array layers by one
// copy each, so none is missed or done twice.
std::uint32_t layers_of(const TextureCase& c) {
  return c.dimension == gpu::TextureDimension::D3 ? 1 : c.size.depth_or_array_layers;
}

// The copy extent of mip `mip`, in texels.
gpu::Extent3d texels_of(const TextureCase& c, std::uint32_t mip) {
  auto b = blocks_of(c, mip);
  auto edge = [&](std::uint32_t v) { return std::max(v >> mip, 1u); };
  // Copy extents are in texels even for compressed formats. At mip 1 the 16x8 BC1 case copies 8x4
  // texels, stored as 2x1 blocks.
  return c.block_side == 1 ? b : gpu::Extent3d{edge(c.size.width), edge(c.size.height), b.depth_or_array_layers};
}

void fill_every_level(const gpu::Queue& queue, const gpu::Texture& texture, const TextureCase& c) {
  for (std::uint32_t mip = 0; mip < c.mips; ++mip) {
    const auto b = blocks_of(c, mip);
    // Tightly packed data for one layer of this mip. Mip 0 of the BC1 case takes 4 * 2 blocks of 8
    // bytes, 64 in all.
    const std::vector<std::byte> old(std::size_t{b.width} * b.height * b.depth_or_array_layers * c.block_bytes, kOld);
    for (std::uint32_t layer = 0; layer < layers_of(c); ++layer)
      must(queue.write_texture({&texture, mip, {0, 0, layer}, c.aspect}, old, {0, b.width * c.block_bytes, b.height},
                               texels_of(c, mip)));
  }
}

// The cases mix mips, layers, a volume, depth and different usages, because clearing may take a
// different path for each.
TEST_F(ZeroFill, NewTexturesReadAsZerosInEveryMipAndLayer) {
  std::vector<TextureCase> cases = {
      {"colour mips and layers", gpu::TextureFormat::Rgba8Unorm, gpu::TextureDimension::D2, {8, 8, 3}, 4,
       kCopied | kDrawn | kSampled, 4},
      {"history", gpu::TextureFormat::Rgba16Float, gpu::TextureDimension::D2, {16, 4, 1}, 3,
       kCopied | kDrawn | kSampled, 8},
      {"cube", gpu::TextureFormat::R32Float, gpu::TextureDimension::D2, {4, 4, 6}, 1,
       kCopied | kSampled, 4},
      {"counters", gpu::TextureFormat::R32Uint, gpu::TextureDimension::D2, {5, 3, 1}, 1,
       kCopied | kStored, 4},
      {"volume", gpu::TextureFormat::Rgba8Unorm, gpu::TextureDimension::D3, {4, 4, 4}, 3,
       kCopied | kSampled, 4},
      {"depth", gpu::TextureFormat::Depth32Float, gpu::TextureDimension::D2, {8, 8, 2}, 1,
       kCopied | kDrawn | kSampled, 4, 1, gpu::TextureAspect::DepthOnly},
  };
  // Added only where the device supports it, since creating the texture would fail elsewhere.
  if (device_.has_feature(gpu::FeatureName::TextureCompressionBc))
    cases.push_back({"blocks", gpu::TextureFormat::Bc1RgbaUnorm, gpu::TextureDimension::D2, {16, 8, 2}, 2,
                     kCopied | kSampled, 8, 4});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const gpu::TextureDescriptor descriptor{c.name, c.size, c.mips, 1, c.dimension, c.format, c.usage, {}};
    {
      auto previous = must(device_.create_texture(descriptor));
      // Filling every level, not just the first, means that a mip or layer left uncleared can show
      // up.
      fill_every_level(queue_, previous, c);
      must(device_.wait());
    }
    must(device_.wait());

    auto fresh = must(device_.create_texture(descriptor));
    for (std::uint32_t mip = 0; mip < c.mips; ++mip) {
      const auto b = blocks_of(c, mip);
      // One aligned row is enough for these cases: the widest, 16 texels of 8 bytes, takes 128
      // bytes. A wider case would need a multiple of it.
      const std::uint32_t row = gpu::kCopyBytesPerRowAlignment;
      for (std::uint32_t layer = 0; layer < layers_of(c); ++layer) {
        // Rows of all slices lie one after another; mip 0 of the volume needs 4 * 4 = 16 rows.
        auto readback = make_buffer(std::uint64_t{row} * b.height * b.depth_or_array_layers, MapRead | CopyDst);
        auto encoder = device_.create_command_encoder();
        encoder.copy_texture_to_buffer({&fresh, mip, {0, 0, layer}, c.aspect}, {&readback, {0, row, b.height}},
                                       texels_of(c, mip));
        submit(encoder);
        auto bytes = mapped_bytes(device_, readback, gpu::MapModeBit::Read);
        // Looks only at the bytes that hold texels, leaving out the padding at the end of each
        // row.
        for (std::size_t r = 0; r < std::size_t{b.height} * b.depth_or_array_layers; ++r)
          EXPECT_TRUE(all_zero(std::span(bytes).subspan(r * row, std::size_t{b.width} * c.block_bytes)))
              << "mip " << mip << " layer " << layer << " row " << r;
      }
    }
  }
}

// Many resources are first used by a single command buffer. Each must read as zeros, and clearing
// them must not cost submissions of its own.
TEST_F(ZeroFill, ManyNewResourcesAreZeroedInTheSubmissionThatFirstUsesThem) {
  constexpr std::uint32_t kCount = 24, kSide = 4, kRow = gpu::kCopyBytesPerRowAlignment;
  const gpu::TextureDescriptor descriptor{"tile", {kSide, kSide, 1}, 1, 1, gpu::TextureDimension::D2,
                                          gpu::TextureFormat::Rgba8Unorm, kCopied | kSampled, {}};
  const std::vector<std::byte> old(kSide * kSide * 4, kOld);
  {
    std::vector<gpu::Texture> previous;
    for (std::uint32_t i = 0; i < kCount; ++i) {
      previous.push_back(must(device_.create_texture(descriptor)));
      // The pointer is used at once, before the next push_back can move the elements.
      must(queue_.write_texture({&previous.back()}, old, {0, kSide * 4, kSide}, {kSide, kSide, 1}));
    }
    must(device_.wait());
  }
  must(device_.wait());
  // Taken while the device is idle, so it marks the last submission made before the new resources.
  const auto before = device_.finished();

  std::vector<gpu::Texture> tiles;
  std::vector<gpu::Buffer> counters;
  for (std::uint32_t i = 0; i < kCount; ++i) {
    tiles.push_back(must(device_.create_texture(descriptor)));
    counters.push_back(make_buffer(16, Storage | CopySrc));
  }
  // Each tile gets four aligned rows and its counter another 256 bytes, so a pair takes 1280
  // bytes. Tile 1 starts at 1280 and counter 1 at 2304.
  auto readback = make_buffer(std::uint64_t{kCount} * (kRow * kSide + 256), MapRead | CopyDst);
  auto encoder = device_.create_command_encoder();
  for (std::uint32_t i = 0; i < kCount; ++i) {
    const std::uint64_t at = std::uint64_t{i} * (kRow * kSide + 256);
    // Pointers into `tiles` are taken only after the vector has stopped growing.
    encoder.copy_texture_to_buffer({&tiles[i]}, {&readback, {at, kRow, kSide}}, {kSide, kSide, 1});
    encoder.copy_buffer_to_buffer(counters[i], 0, readback, at + kRow * kSide, 16);
  }
  // Finished and submitted by hand, because the submission number is needed below.
  auto commands = must(encoder.finish());
  // A separate submission for the clears would push this number past before + 1.
  EXPECT_EQ(must(queue_.submit(commands)), before + 1) << "the fills go with the work, not in submissions of their own";
  auto bytes = mapped_bytes(device_, readback, gpu::MapModeBit::Read);
  for (std::uint32_t i = 0; i < kCount; ++i) {
    const std::size_t at = std::size_t{i} * (kRow * kSide + 256);
    for (std::size_t r = 0; r < kSide; ++r)
      EXPECT_TRUE(all_zero(std::span(bytes).subspan(at + r * kRow, kSide * 4))) << "tile " << i << " row " << r;
    // The counter lies directly behind the tile's four rows.
    EXPECT_TRUE(all_zero(std::span(bytes).subspan(at + kRow * kSide, 16))) << "counter " << i;
  }
}

}  // namespace
}  // namespace gpu_test
