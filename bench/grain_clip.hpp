#pragma once
// The clip the benchmarks that play one in the running studio make with
// Debian's ffmpeg, and how they see it on the camera: pale grey with fresh
// grain in every frame at a phone's 12 Mbit/s (B-frames), so that each frame
// costs the decoder what a recorded one does and it is far from the pretend
// webcam's colours.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "camcore/surface.hpp"

extern char** environ;

namespace bench {

// Runs a program found on the path and waits for it: true when it exits with 0.
inline bool run_program(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A 1080 x 1920 H.264 clip of `seconds` at 30 frames a second.
inline bool make_grain_clip(const std::filesystem::path& clip, int seconds) {
  return run_program({"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                      "color=c=0xE0E0E0:s=1080x1920:r=30:d=" + std::to_string(seconds) + ",noise=alls=8:allf=t",
                      "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-b:v", "12M", "-maxrate", "15M",
                      "-bufsize", "24M", "-movflags", "+faststart", clip.string()});
}

// The mean green of 16 points across the picture's middle row.
inline double middle_green(const camcore::SharedSurface& picture) {
  constexpr int kSamples = 16;
  const std::uint8_t* row = picture.data() + picture.height() / 2 * picture.stride();
  double sum = 0;
  for (int i = 0; i < kSamples; ++i) sum += row[(picture.width() * (2 * i + 1) / (2 * kSamples)) * 4 + 1];
  return sum / kSamples;
}

// How much the clip's pale grey lifts the webcam's green, mean of the points, once it shows.
inline constexpr double kClipShownGreen = 12;

}  // namespace bench
