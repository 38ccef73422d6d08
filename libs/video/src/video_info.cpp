/*
 * Turns an error into one line of text: a prefix chosen by its kind, then the detail text for the
 * kinds that show one.
 */
#include <fmt/format.h>

#include "video/video_info.hpp"

namespace video {

std::string Error::display() const {
  switch (kind) {
    case Kind::Open: return fmt::format("video open: {}", text);
    case Kind::Decode: return fmt::format("video decode: {}", text);
    case Kind::WorkerStopped: return "video worker stopped";
    case Kind::EndOfStream: return "video end of stream";
    case Kind::Unsupported: return fmt::format("video unsupported: {}", text);
  }
  return {};
}

}  // namespace video
