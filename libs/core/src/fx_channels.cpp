#include "core/fx_channels.hpp"

namespace show_core::fx_channels {

std::vector<std::uint32_t> bars() { return {4, 8, 16, 32}; }

std::vector<Channel> all() {
  std::vector<Channel> channels;
  for (auto c = static_cast<int>(Channel::Moments); c <= static_cast<int>(Channel::Camera); ++c)
    channels.push_back(static_cast<Channel>(c));
  return channels;
}

std::vector<std::uint32_t> palette_bars() { return {8, 8, 8, 16}; }

std::vector<std::vector<std::string>> palette_sets() {
  // The first colour of every set is a near-black.
  return {
      {"#05060a", "#00e5ff", "#7a5cff", "#ff2bd6", "#2bff88", "#ffd400", "#ff5a1f", "#e8f4ff"},
      {"#07030a", "#ff2bd6", "#9b3bff", "#3b6bff", "#00e5ff", "#ffffff", "#ff7ab8", "#c9b8ff"},
      {"#020806", "#2bff88", "#00e5ff", "#c6ff00", "#00a37a", "#e8fff4", "#66ffd1", "#b8ffe0"},
      {"#0a0503", "#ff7a00", "#ffd400", "#ff2b2b", "#ffb36b", "#fff1d6", "#ff4f8b", "#ffe08a"},
      {"#03050a", "#3b6bff", "#00e5ff", "#7a5cff", "#9bd1ff", "#ffffff", "#5cf2ff", "#b0c4ff"},
      {"#08030a", "#c6ff00", "#ff2bd6", "#00e5ff", "#ffd400", "#ffffff", "#7a5cff", "#2bff88"},
      {"#0a0306", "#ff2b6b", "#ff7a00", "#ffd400", "#ff2bd6", "#fff4e8", "#ff9e5c", "#ffd1e0"},
      {"#030a0a", "#00ffd1", "#00b3ff", "#e8fff9", "#7affe4", "#ffffff", "#3bd6ff", "#b8f6ff"},
      {"#05030a", "#ff2bd6", "#00e5ff", "#8a4bff", "#ffc24b", "#ffffff", "#5cf2ff", "#ff7af0"},
      {"#03040a", "#8a4bff", "#ff2bd6", "#00e5ff", "#ffd400", "#f4e8ff", "#2bffe0", "#ffb36b"},
      {"#04030a", "#00e5ff", "#ffc24b", "#ff2bd6", "#8a4bff", "#ffffff", "#ff5ab8", "#7ab8ff"},
  };
}

std::vector<std::uint64_t> prism_sets() { return {8, 9, 10}; }

}  // namespace show_core::fx_channels
