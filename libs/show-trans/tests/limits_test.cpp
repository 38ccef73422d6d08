// Damaged packs claiming gigabytes must be refused before anything of that
// size is reserved. Every allocation of this test binary goes through the
// hook below, which records the largest request (an address-space limit would
// not work under AddressSanitizer, which reserves terabytes up front).
#include <gtest/gtest.h>
#include <fcntl.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "../tests/packs.hpp"
#include "show_trans/clip/pack.hpp"
#include "testing/temp_dir.hpp"

namespace {
std::atomic<std::size_t> largest_request{0};
}  // namespace

void* operator new(std::size_t size) {
  std::size_t seen = largest_request.load();
  while (size > seen && !largest_request.compare_exchange_weak(seen, size)) {
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace show_trans::clip;
using namespace show_trans_test;

// Far below the claimed sizes, above the readers' own buffers.
constexpr std::size_t kSmall = 256 * 1024;

class DamagedPack : public testing::Test {
 protected:
  zz_testing::TempDir dir;
  std::filesystem::path path = dir / "damaged.stk";

  // A file of 200 bytes starting with `start`.
  void write_small_file(std::vector<std::uint8_t> start) {
    start.resize(200, ' ');
    write_bytes(path, start);
    largest_request = 0;
  }
};

TEST_F(DamagedPack, AHeaderLengthOf4GiBIsAShortReadBeforeAnyReservation) {
  write_small_file({'S', 'T', 'K', '1', 0xff, 0xff, 0xff, 0xff, '{'});
  EXPECT_EQ(Pack::open(path).error(), path.string() + ": failed to fill whole buffer");
  EXPECT_LT(largest_request.load(), kSmall);
  EXPECT_EQ(Pack::load_header(path).error(), path.string() + ": failed to fill whole buffer");
  EXPECT_LT(largest_request.load(), kSmall);

  // A reader that does not know the length reads in bounded steps.
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  BufferedReader unknown_length(file.fd(), 8192);
  EXPECT_EQ(Pack::read_header(unknown_length, path).error(), path.string() + ": failed to fill whole buffer");
  EXPECT_LT(largest_request.load(), kSmall);
}

TEST_F(DamagedPack, AFrameCountOf4GIsAShortIndexBeforeAnyReservation) {
  const std::string header = header_text(0xffffffff);
  std::vector<std::uint8_t> bytes = pack_file(header, {}, {});
  bytes.resize(bytes.size() - 4);
  put_le(bytes, 0xffffffff, 4);
  ASSERT_LE(bytes.size(), 200u);
  write_small_file(bytes);
  EXPECT_EQ(Pack::open(path).error(), path.string() + ": index cut short");
  EXPECT_LT(largest_request.load(), kSmall);
}

}  // namespace
