/*
 * Has the X server copy a drawable's pixels into one shared memory image. read() reuses the image
 * while visual, depth and size match, and otherwise calls make(), which first releases the old
 * one. A null `image_` means nothing is held; a failure after the image is created goes through
 * release() back to that state, so the next read starts afresh. The connection must outlive this
 * object, because release() still talks to the server.
 */
#include "shm_image.hpp"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include "x11capture/connection.hpp"

namespace x11capture {

// The masks come from the visual: a read from a pixmap, which has no visual,
// leaves the image's own masks empty.
PixelLayout ShmImage::layout() const {
  // Needs a held image. At depth 24 a pixel commonly still takes 32 bits, and its spare byte is
  // not alpha; only depth 32 counts as having it.
  return {.bits_per_pixel = image_->bits_per_pixel,
          .msb_first = image_->byte_order == MSBFirst,
          .red_mask = static_cast<std::uint32_t>(visual_->red_mask),
          .green_mask = static_cast<std::uint32_t>(visual_->green_mask),
          .blue_mask = static_cast<std::uint32_t>(visual_->blue_mask),
          .has_alpha = depth_ == 32};
}

bool ShmImage::read(Drawable drawable, Visual* visual, int depth, int x, int y, std::uint32_t width,
                    std::uint32_t height) {
  const bool same = image_ && visual == visual_ && depth == depth_ &&
                    static_cast<std::uint32_t>(image_->width) == width &&
                    static_cast<std::uint32_t>(image_->height) == height;
  if (!same && !make(visual, depth, width, height)) return false;
  const bool read = XShmGetImage(connection_.x(), drawable, image_, x, y, AllPlanes);
  // failed() is asked first so that the error is taken up even when the read itself returned
  // false.
  return !connection_.failed() && read;
}

bool ShmImage::make(Visual* visual, int depth, std::uint32_t width, std::uint32_t height) {
  release();
  if (width == 0 || height == 0) return false;
  ::Display* x = connection_.x();
  // Made without pixels, to learn the row length that sizes the segment. The image keeps the
  // address of `segment_`, so this object must stay where it is.
  image_ = XShmCreateImage(x, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_, width, height);
  if (!image_) return false;
  // For 1920 x 1080 at 32 bits a pixel this is 7680 * 1080 = 8294400 bytes.
  segment_.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * height, IPC_CREAT | 0600);
  if (segment_.shmid < 0) {
    release();
    return false;
  }
  segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
  // Marked for removal now: the segment goes with the last detach, even if this process dies.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  // shmat reports failure as -1, not null; the address is set to null so that release() does not
  // try to detach it.
  if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
    segment_.shmaddr = image_->data = nullptr;
    release();
    return false;
  }
  segment_.readOnly = False;
  // The attach has no reply, so the sync is what reveals a refusal, for example from a server on
  // another machine.
  const bool attached = XShmAttach(x, &segment_) && connection_.sync();
  if (!attached) {
    release();
    return false;
  }
  visual_ = visual;
  depth_ = depth;
  return true;
}

void ShmImage::release() {
  if (!image_) return;
  ::Display* x = connection_.x();
  if (segment_.shmaddr) {
    XShmDetach(x, &segment_);
    // Waits until the server has let go before the memory is detached here. It also takes up the
    // error left when the server had never attached the segment.
    connection_.sync();
    shmdt(segment_.shmaddr);
  }
  // The pixels belonged to the segment, so the image gives up its pointer before it is destroyed.
  image_->data = nullptr;
  XDestroyImage(image_);
  image_ = nullptr;
  segment_ = {};
  visual_ = nullptr;
  depth_ = 0;
}

}  // namespace x11capture
