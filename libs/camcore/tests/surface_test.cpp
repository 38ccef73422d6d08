/*
 * Checks the shared-memory surfaces that carry frames, the ring that recycles them and the helpers
 * that pass on or copy their pixels. Surfaces are made as sealed memory files, and a second
 * mapping is opened by importing a descriptor. Leases keep a surface in use until the last copy is
 * dropped, which is what frees its place in the ring.
 */
#include "camcore/surface.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace camcore {
namespace {

TEST(SharedSurface, RowsAlignedAndSealed) {
  auto surface = SharedSurface::create(1080, 1920);
  ASSERT_TRUE(surface) << surface.error();
  // A row needs 1080 * 4 = 4320 bytes; the next multiple of 64 is 68 * 64 = 4352.
  EXPECT_EQ((*surface)->stride(), 4352);
  EXPECT_EQ((*surface)->byteSize(), 4352U * 1920U);
  EXPECT_EQ(fcntl((*surface)->fd(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_NE(ftruncate((*surface)->fd(), 16), 0);  // sealed against shrinking
  auto other = SharedSurface::create(2, 2);
  ASSERT_TRUE(other);
  EXPECT_NE((*surface)->identity(), (*other)->identity());
  EXPECT_FALSE(SharedSurface::create(1081, 1920));
}

TEST(SharedSurface, ImportSharesTheMemory) {
  auto made = SharedSurface::create(4, 2);
  ASSERT_TRUE(made);
  // The import takes over the descriptor it is given, so it gets a duplicate and the first surface
  // keeps its own.
  auto imported = SharedSurface::import(base::OwnedFd(dup((*made)->fd())), 4, 2, (*made)->stride(), kPixelBGRA, false);
  ASSERT_TRUE(imported) << imported.error();
  (*made)->data()[5] = 42;
  EXPECT_EQ((*imported)->data()[5], 42);
}

TEST(SharedSurface, ImportRefusesUnsafeMemory) {
  auto made = SharedSurface::create(4, 2);
  ASSERT_TRUE(made);
  const long stride = (*made)->stride();
  // A memfd without size seals could shrink under the mapping.
  const int open_fd = memfd_create("unsealed", MFD_CLOEXEC);
  ASSERT_EQ(ftruncate(open_fd, 4096), 0);
  struct Case {
    const char* what;
    int fd;
    long width, height, stride;
    const char* error;
  };
  // Each case breaks one rule. Four rows need twice the memory of the two that were made, and a
  // stride of 12 is less than the 4 * 4 = 16 bytes of a row.
  const Case cases[] = {
      {"unsealed", open_fd, 4, 2, stride, "frame refused: shared memory not sealed"},
      {"larger than the memory", dup((*made)->fd()), 4, 4, stride, "frame refused: shared memory smaller than the frame"},
      {"odd width", dup((*made)->fd()), 3, 2, stride, "frame refused: badSize"},
      {"short stride", dup((*made)->fd()), 4, 2, 12, "frame refused: badStride"},
  };
  for (const auto& c : cases) {
    auto imported = SharedSurface::import(base::OwnedFd(c.fd), c.width, c.height, c.stride, kPixelBGRA, false);
    ASSERT_FALSE(imported) << c.what;
    EXPECT_EQ(imported.error(), c.error) << c.what;
    // The descriptor is closed even on refusal. The check must come before anything else opens a
    // descriptor, since the number could then be in use again.
    EXPECT_EQ(fcntl(c.fd, F_GETFD), -1) << c.what << ": the descriptor is closed";
  }
}

TEST(SurfaceRing, SixInUseAtMost) {
  auto ring = SurfaceRing::make(8, 8);
  ASSERT_TRUE(ring);
  std::vector<SurfaceLease> held;
  for (int i = 0; i < SurfaceRing::depth; ++i) {
    auto lease = ring->acquire();
    ASSERT_TRUE(lease) << i;
    // The ring counts a surface as used while a lease is held. The loop's own copy ends with each
    // pass, so held keeps the only one and pop_back below really frees it.
    held.push_back(*lease);
  }
  EXPECT_FALSE(ring->acquire());
  // Read before pop_back, while the lease is still there to ask.
  const auto released = held.back()->identity();
  held.pop_back();
  auto again = ring->acquire();
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)->identity(), released);  // recycled, not a seventh surface
  EXPECT_EQ(ring->inUse(), 6);
}

TEST(SurfaceRing, LeasesOutliveTheRing) {
  std::optional<SurfaceLease> lease;
  {
    auto ring = SurfaceRing::make(8, 8);
    lease = ring->acquire();
  }
  ASSERT_TRUE(lease);
  (*lease)->data()[0] = 1;
  // Letting go must work although the ring that lent the surface is already destroyed.
  lease.reset();
}

TEST(LeaseWithRelease, ReportsOnceWhenTheLastHolderLetsGo) {
  auto made = SharedSurface::create(2, 2);
  ASSERT_TRUE(made);
  int released = 0;
  auto lease = lease_with_release(std::shared_ptr<SharedSurface>(std::move(*made)), [&] { ++released; });
  auto copy = lease;
  lease.reset();
  EXPECT_EQ(released, 0);
  copy.reset();
  EXPECT_EQ(released, 1);
}

TEST(Samples, PassThroughOnlyExactBgra) {
  auto portrait = SharedSurface::create(1080, 1920);
  auto taller = SharedSurface::create(1080, 1922);
  auto other = SharedSurface::create(1080, 1920, 0x3231564e);  // NV12
  ASSERT_TRUE(portrait && taller && other);
  const CamFormat format{1080, 1920, 30};
  EXPECT_EQ(Samples::passThrough(**portrait, format), portrait->get());
  EXPECT_EQ(Samples::passThrough(**taller, format), nullptr);
  EXPECT_EQ(Samples::passThrough(**other, format), nullptr);
}

TEST(Samples, CopyHonoursBothStrides) {
  auto from = SharedSurface::create(1080, 1920);  // stride 4352
  ASSERT_TRUE(from);
  std::memset((*from)->data(), 0xAB, (*from)->byteSize());
  // A destination with tight rows, made by importing with stride 4320.
  auto tight_fd = memfd_create("tight", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  ASSERT_EQ(ftruncate(tight_fd, 4320 * 1920), 0);
  // The order matters: the size must be set before F_SEAL_GROW forbids growing, and adding seals
  // works only because the file was created with MFD_ALLOW_SEALING. Without them the import would
  // be refused.
  ASSERT_EQ(fcntl(tight_fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW), 0);
  auto into = SharedSurface::import(base::OwnedFd(tight_fd), 1080, 1920, 4320, kPixelBGRA, true);
  ASSERT_TRUE(into) << into.error();
  // Copying the source as one block would run 32 * 1920 = 61,440 bytes past the tight destination,
  // so rows have to be copied one by one.
  EXPECT_TRUE(Samples::copy(**from, **into));
  EXPECT_EQ((*into)->data()[4320 * 1920 - 1], 0xAB);

  auto landscape = SharedSurface::create(1920, 1080);
  ASSERT_TRUE(landscape);
  EXPECT_FALSE(Samples::copy(**from, **landscape));
  // New shared memory starts as zeros, so a 0 here shows that the refused copy did not write the
  // first byte.
  EXPECT_EQ((*landscape)->data()[0], 0);
}

}  // namespace
}  // namespace camcore
