/*
 * Holds frames in shared memory that can be passed to another process as a descriptor. A surface
 * is either created here, sized and sealed, or imported from a received descriptor after its
 * format, seals and size have been checked. SurfaceRing hands out a bounded number of surfaces as
 * leases and takes each back for reuse when its lease ends. The ring's counter and free list are
 * shared with the leases and guarded by one lock.
 */
#include "camcore/surface.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "errno_text.hpp"

namespace camcore {
namespace {

// With both seals the memory can no longer change size, so touching a mapped page cannot fail
// because the other side truncated the file.
constexpr unsigned kSizeSeals = F_SEAL_SHRINK | F_SEAL_GROW;

// Numbers start at 1 and are not repeated within the process, even when an address or descriptor
// number is reused.
std::uint64_t next_identity() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

}  // namespace

// Takes over both the descriptor and the mapping; the destructor unmaps exactly `size` bytes.
SharedSurface::SharedSurface(base::OwnedFd fd, std::uint8_t* data, std::size_t size, long width, long height,
                             long stride, std::uint32_t format)
    : fd_(std::move(fd)), data_(data), size_(size), width_(width), height_(height), stride_(stride), format_(format),
      identity_(next_identity()) {}

SharedSurface::~SharedSurface() {
  if (data_) munmap(data_, size_);
}

std::expected<std::unique_ptr<SharedSurface>, std::string> SharedSurface::create(long width, long height,
                                                                                std::uint32_t pixelFormat) {
  // Rounds the row up to a multiple of 64 bytes: width 1080 needs 4320 bytes and gets 4352, while
  // width 64 needs 256 and stays there.
  const long stride = (width * 4 + 63) / 64 * 64;
  if (auto error = FrameValidation::validate(width, height, stride, true))
    return std::unexpected(std::string("surface size refused: ") + std::string(frame_error_name(*error)));
  const auto size = static_cast<std::size_t>(FrameValidation::byteCount(height, stride));
  base::OwnedFd fd(memfd_create("zarnell-camera-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) return std::unexpected(errno_text("memfd_create"));
  // The size must be set before sealing, because the grow seal would forbid it afterwards.
  // F_SEAL_SEAL then fixes the set of seals for good.
  if (ftruncate(fd.get(), static_cast<off_t>(size)) != 0 ||
      fcntl(fd.get(), F_ADD_SEALS, kSizeSeals | F_SEAL_SEAL) != 0)
    return std::unexpected(errno_text("memfd set-up"));
  void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (data == MAP_FAILED) return std::unexpected(errno_text("mmap"));
  return std::unique_ptr<SharedSurface>(
      new SharedSurface(std::move(fd), static_cast<std::uint8_t*>(data), size, width, height, stride, pixelFormat));
}

// Maps a descriptor that came from elsewhere. It is taken by value, so a refusal closes it. The
// result gets a new local identity, unrelated to the number the creator uses.
std::expected<std::unique_ptr<SharedSurface>, std::string> SharedSurface::import(base::OwnedFd fd, long width,
                                                                                long height, long stride,
                                                                                std::uint32_t pixelFormat,
                                                                                bool writable) {
  if (auto error = FrameValidation::validate(width, height, stride, true))
    return std::unexpected(std::string("frame refused: ") + std::string(frame_error_name(*error)));
  const auto size = static_cast<std::size_t>(FrameValidation::byteCount(height, stride));
  struct stat st {};
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::unexpected("frame refused: not shared memory");
  // Fails for descriptors that do not support sealing, such as ordinary files on disk. The seals
  // are checked before the size because only a sealed size stays true after it was read.
  const int seals = fcntl(fd.get(), F_GET_SEALS);
  if (seals < 0 || (static_cast<unsigned>(seals) & kSizeSeals) != kSizeSeals)
    return std::unexpected("frame refused: shared memory not sealed");
  // Larger memory is accepted; only the frame's own bytes are mapped.
  if (st.st_size < static_cast<off_t>(size))
    return std::unexpected("frame refused: shared memory smaller than the frame");
  // Without `writable` the pages are read-only, and a write through data() would fault.
  void* data = mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd.get(), 0);
  if (data == MAP_FAILED) return std::unexpected(errno_text("mmap"));
  return std::unique_ptr<SharedSurface>(
      new SharedSurface(std::move(fd), static_cast<std::uint8_t*>(data), size, width, height, stride, pixelFormat));
}

// Wraps a shared surface in a lease that does not delete it. When the lease ends, the callback
// runs first, while the surface is still held, and only then is the reference dropped.
SurfaceLease lease_with_release(std::shared_ptr<SharedSurface> surface, std::function<void()> on_release) {
  SharedSurface* raw = surface.get();
  return SurfaceLease(raw, [keep = std::move(surface), fn = std::move(on_release)](SharedSurface*) mutable {
    if (fn) fn();
    keep.reset();
  });
}

std::optional<SurfaceRing> SurfaceRing::make(long width, long height) {
  // Tests the same rounded stride that create uses, so a size accepted here is not refused later.
  // No memory is allocated yet.
  if (FrameValidation::validate(width, height, (width * 4 + 63) / 64 * 64, true)) return std::nullopt;
  return SurfaceRing(width, height);
}

// Gives out a free surface or makes a new one, and returns nothing once `depth` are in use. A
// reused surface still shows its previous pixels.
std::optional<SurfaceLease> SurfaceRing::acquire() {
  std::unique_ptr<SharedSurface> surface;
  {
    // Reserve the place first, so that a surface is only made when one is free.
    std::lock_guard guard(state_->lock);
    if (state_->in_use >= depth) return std::nullopt;
    ++state_->in_use;
    if (!state_->free.empty()) {
      surface = std::move(state_->free.back());
      state_->free.pop_back();
    }
  }
  if (!surface) {
    // Made outside the lock, so that other threads can return or take surfaces meanwhile. The
    // place is already counted, which keeps the total within `depth`.
    auto made = SharedSurface::create(width_, height_);
    if (!made) {
      std::lock_guard guard(state_->lock);
      // Gives the reserved place back; otherwise each failure would shrink the ring for good.
      --state_->in_use;
      return std::nullopt;
    }
    surface = std::move(*made);
  }
  // The release function holds the state rather than the ring object, so the ring may be moved
  // while leases are out.
  return SurfaceLease(surface.release(), [state = state_](SharedSurface* s) {
    std::lock_guard guard(state->lock);
    state->free.emplace_back(s);
    --state->in_use;
  });
}

int SurfaceRing::inUse() const {
  std::lock_guard guard(state_->lock);
  return state_->in_use;
}

// Returns the surface itself when no conversion is needed, otherwise null. The pointer owns
// nothing and lasts only as long as `surface`.
const SharedSurface* Samples::passThrough(const SharedSurface& surface, const CamFormat& format) {
  if (surface.pixelFormat() != kPixelBGRA || surface.width() != format.width || surface.height() != format.height)
    return nullptr;
  return &surface;
}

bool Samples::copy(const SharedSurface& from, SharedSurface& into) {
  if (from.width() != into.width() || from.height() != into.height()) return false;
  const auto rowBytes = static_cast<std::size_t>(from.width() * 4);
  // Goes row by row because the strides may differ. Both sides must use four bytes per pixel;
  // padding at the row ends is left alone.
  for (long r = 0; r < from.height(); ++r)
    std::memcpy(into.data() + r * into.stride(), from.data() + r * from.stride(), rowBytes);
  return true;
}

}  // namespace camcore
