#pragma once
// Frames that cross processes: BGRA pictures in sealed memfd shared memory,
// and a bounded ring of them that never hands out a buffer someone still holds.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/owned_fd.hpp"
#include "camcore/config.hpp"

namespace camcore {

// 'BGRA' in memory order; the only pixel layout the camera serves.
inline constexpr std::uint32_t kPixelBGRA = 0x41524742;  // "BGRA" little-endian

// A picture in a memfd, mapped into this process. Its size and stride are
// fixed; the memory is sealed against shrinking and growing so that a peer
// cannot pull pages out from under a mapping.
class SharedSurface {
 public:
  // A new zero-filled surface; rows are aligned to 64 bytes.
  static std::expected<std::unique_ptr<SharedSurface>, std::string> create(long width, long height,
                                                                          std::uint32_t pixelFormat = kPixelBGRA);
  // Maps a surface received from a peer, taking ownership of `fd`. The sizes
  // are checked as frame rules ask, and the memory must be sealed and large
  // enough for them.
  static std::expected<std::unique_ptr<SharedSurface>, std::string> import(base::OwnedFd fd, long width, long height,
                                                                          long stride, std::uint32_t pixelFormat,
                                                                          bool writable);
  ~SharedSurface();
  SharedSurface(const SharedSurface&) = delete;
  SharedSurface& operator=(const SharedSurface&) = delete;

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  long width() const { return width_; }
  long height() const { return height_; }
  long stride() const { return stride_; }
  std::uint32_t pixelFormat() const { return format_; }
  std::size_t byteSize() const { return size_; }
  // Unique within this process; what the protocol names the surface by.
  std::uint64_t identity() const { return identity_; }
  int fd() const { return fd_.get(); }

 private:
  SharedSurface(base::OwnedFd fd, std::uint8_t* data, std::size_t size, long width, long height, long stride,
                std::uint32_t format);
  base::OwnedFd fd_;
  std::uint8_t* data_;
  std::size_t size_;
  long width_, height_, stride_;
  std::uint32_t format_;
  std::uint64_t identity_;
};

// A surface held by someone; the last holder's release gives it back to its
// owner (a ring, or the peer that lent it).
using SurfaceLease = std::shared_ptr<SharedSurface>;

// Wraps a surface whose release is reported by `on_release` (run once, when
// the last holder lets go).
SurfaceLease lease_with_release(std::shared_ptr<SharedSurface> surface, std::function<void()> on_release);

// A bounded supply of surfaces of one size: at most `depth` in use at once.
class SurfaceRing {
 public:
  static constexpr int depth = 6;

  static std::optional<SurfaceRing> make(long width, long height);

  // A free surface (old pixels still in it), or nothing while six are held or
  // when a new one cannot be made.
  std::optional<SurfaceLease> acquire();
  long width() const { return width_; }
  long height() const { return height_; }
  int inUse() const;

 private:
  struct State {
    std::mutex lock;
    std::vector<std::unique_ptr<SharedSurface>> free;
    int in_use = 0;
  };
  SurfaceRing(long width, long height) : width_(width), height_(height), state_(std::make_shared<State>()) {}
  long width_, height_;
  std::shared_ptr<State> state_;
};

namespace Samples {
// The surface itself when it is BGRA of exactly the format's size.
const SharedSurface* passThrough(const SharedSurface& surface, const CamFormat& format);
// Copies width x 4 bytes of every row, honouring both strides; false without
// touching either when the sizes differ.
bool copy(const SharedSurface& from, SharedSurface& into);
}  // namespace Samples

}  // namespace camcore
