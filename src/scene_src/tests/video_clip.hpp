#pragma once
// Video files made at test time with Debian's ffmpeg: split colours, left
// half R 0x30 G 0x50 B 0xC0, right half R 0xC0 G 0x50 B 0x30, 30 frames a
// second. Odd sizes are H.264 4:4:4 (4:2:0 needs even sides).
#include <fmt/format.h>

#include <filesystem>
#include <string>

#include "base/process.hpp"

namespace scene_src::test {

inline bool make_clip(const std::filesystem::path& out, unsigned width, unsigned height, double seconds) {
  const char* format = width % 2 || height % 2 ? "yuv444p" : "yuv420p";
  auto child = base::spawn(
      "ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 fmt::format("color=c=0x3050C0:s={}x{}:r=30:d={},format={},drawbox=x={}:y=0:w={}:h={}:"
                             "color=0xC05030:t=fill",
                             width, height, seconds, format, width / 2, width, height),
                 "-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-movflags", "+faststart", out.string()});
  return child && child->wait() == 0;
}

}  // namespace scene_src::test
