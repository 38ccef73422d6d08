#pragma once
// Writes animation clip files for the tests: header fields and frame
// records as stored, with the name padded to a multiple of 4.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "character/testing/bytes.hpp"

namespace character::testing {

struct ClipFrame {
  std::array<float, 3> root{};
  std::vector<std::array<std::int16_t, 4>> rotations;  // one per bone
};

struct ClipFile {
  std::string magic = "GKAN";
  std::uint16_t version = 1;
  std::uint16_t bones = 1;
  std::optional<std::uint32_t> frame_count;  // the number of frame records unless set
  float fps = 30;
  std::string name;
  std::vector<ClipFrame> frames;

  Bytes bytes() const {
    Bytes out;
    put_text(out, magic);
    put(out, version, bones, frame_count.value_or(static_cast<std::uint32_t>(frames.size())), fps,
        static_cast<std::uint32_t>(name.size()));
    put_text(out, name);
    out.resize(out.size() + (4 - name.size() % 4) % 4);
    for (const ClipFrame& frame : frames) {
      put(out, frame.root[0], frame.root[1], frame.root[2]);
      for (const auto& q : frame.rotations) put(out, q[0], q[1], q[2], q[3]);
    }
    return out;
  }
};

// A clip of `frames` frames on `bones` bones: frame f moves the root by f cm
// along x and turns bone b about z by a step that grows with f and b.
inline ClipFile clip_file(std::uint16_t bones, std::uint32_t frames, std::string name = "walk") {
  ClipFile clip;
  clip.bones = bones;
  clip.name = std::move(name);
  for (std::uint32_t f = 0; f < frames; ++f) {
    ClipFrame frame;
    frame.root = {0.01f * static_cast<float>(f), 0.9f, 0};
    for (std::uint16_t b = 0; b < bones; ++b) {
      const auto turn = static_cast<std::int16_t>((f * 37 + b * 101) % 8000);
      frame.rotations.push_back({0, 0, turn, 32000});
    }
    clip.frames.push_back(std::move(frame));
  }
  return clip;
}

}  // namespace character::testing
