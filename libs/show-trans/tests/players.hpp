#pragma once
// What the stinger player tests share: clips packed with tagged frames, a
// sink that records everything, and a player whose workers the test steps.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "show_trans/clip/frame_code.hpp"
#include "show_trans/clip/library.hpp"
#include "show_trans/clip/pack.hpp"
#include "show_trans/player/sink.hpp"

namespace show_trans_test {

inline constexpr std::uint32_t kWidth = 8;
inline constexpr std::uint32_t kHeight = 16;

// A transparent frame whose first pixel tells which clip and frame it is.
inline std::vector<std::uint8_t> tagged_frame(std::size_t clip, std::uint32_t frame, std::uint32_t width = kWidth,
                                              std::uint32_t height = kHeight) {
  std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4, 0);
  bytes[0] = static_cast<std::uint8_t>(clip + 1);
  bytes[1] = static_cast<std::uint8_t>(frame & 0xff);
  bytes[2] = static_cast<std::uint8_t>(frame >> 8);
  bytes[3] = 255;
  return bytes;
}

struct Tag {
  std::size_t clip = 0;
  std::uint32_t frame = 0;
  friend bool operator==(const Tag&, const Tag&) = default;
};

// The clip and frame of a tagged frame; nothing for a cleared one.
inline std::optional<Tag> tag_of(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 4 || bytes[3] == 0) return std::nullopt;
  return Tag{std::size_t{bytes[0]} - 1u, std::uint32_t{bytes[1]} | (std::uint32_t{bytes[2]} << 8)};
}

struct ClipSpec {
  std::vector<show_trans::TransitionReason> reasons = {show_trans::TransitionReason::CameraSwitch};
  std::uint32_t frames = 12;
  std::uint32_t cover = 6;
  bool accent = false;
  std::vector<std::string> mood = {};
  std::string style = "rave";
  std::uint32_t width = kWidth;  // what the sink takes; another size only where no frame reaches it
  std::uint32_t height = kHeight;
};

// Clip `index` of a library, packed into `folder` as "clip{index}.stk".
inline show_trans::clip::ClipInfo packed_clip(const std::filesystem::path& folder, std::size_t index,
                                              const ClipSpec& spec) {
  show_trans::clip::Pack pack;
  show_trans::clip::Header& h = pack.header;
  h.id = "clip" + std::to_string(index);
  h.reasons = spec.reasons;
  h.mood = spec.mood;
  h.style = spec.style;
  h.width = spec.width;
  h.height = spec.height;
  h.frames = spec.frames;
  h.accent = spec.accent;
  if (!spec.accent) {
    h.cover = spec.cover;
    h.cover_end = spec.cover;
    h.cover_ms = static_cast<std::uint32_t>((std::uint64_t{spec.cover} * 1000 + 28) / 60);
  }
  for (std::uint32_t f = 0; f < spec.frames; ++f) {
    const auto code = show_trans::clip::rle_encode(tagged_frame(index, f, spec.width, spec.height), spec.width, spec.height);
    pack.index.push_back({pack.data.size(), code.size()});
    pack.data.insert(pack.data.end(), code.begin(), code.end());
  }
  const auto path = folder / (h.id + ".stk");
  if (auto saved = pack.save(path); !saved) ADD_FAILURE() << saved.error();
  return {h, path};
}

// Keeps every write and show; refuses what the compositor refuses (a slot
// past 13, a frame of another size) and the slots a test tells it to.
class RecordingSink : public show_trans::player::Sink {
 public:
  struct Write {
    std::size_t slot = 0;
    bool taken = false;
  };
  struct Show {
    bool visible = false;
    std::size_t slot = 0;
  };

  void show(bool visible, std::size_t slot) override {
    shows.push_back({visible, slot});
    on_screen = visible ? std::optional(slot) : std::nullopt;
  }

  bool write(std::size_t slot, std::span<const std::uint8_t> rgba) override {
    const bool taken = slot < show_trans::player::kSinkSlots && rgba.size() == std::size_t{kWidth} * kHeight * 4 &&
                       !refused.contains(slot);
    writes.push_back({slot, taken});
    if (taken) slots[slot].assign(rgba.begin(), rgba.end());
    return taken;
  }

  // The clip and frame on screen, if a tagged frame shows.
  std::optional<Tag> showing() const { return on_screen ? tag_of(slots[*on_screen]) : std::nullopt; }

  std::vector<Write> writes;
  std::vector<Show> shows;
  std::array<std::vector<std::uint8_t>, show_trans::player::kSinkSlots> slots;
  std::optional<std::size_t> on_screen;
  std::set<std::size_t> refused;
};

}  // namespace show_trans_test
