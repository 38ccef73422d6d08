#pragma once
// What the processor path builds from a camera layer and keeps between
// frames; each part is rebuilt only when what it was made from changes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "player/frame/green_key.hpp"
#include "player/look/look.hpp"

namespace player::frame {

struct LayerCache {
  struct TableKey {
    look::Window window;
    look::Look look;
    std::uint32_t width = 0, height = 0;
    bool operator==(const TableKey&) const = default;
  };
  std::vector<std::size_t> columns;  // source pixel offset per visible output column
  std::vector<std::size_t> rows;     // source pixel offset per visible output row
  std::optional<TableKey> table_key;

  // The brightness, contrast and gamma curve, a byte in each word (words can be read on vector lanes).
  std::array<std::int32_t, 256> colour_table{};
  std::array<std::uint8_t, 256> colour_bytes{};  // the same, one byte each, for byte permutes
  std::int32_t saturation = 256;                 // in 1/256 steps
  std::optional<look::Look> colour_key;

  std::optional<look::Green> key_green;  // what `key` was made from
  std::unique_ptr<KeyMemo> key;

  // Shown behind a keyed camera; used only when it is exactly one BGRA output frame.
  std::vector<std::uint8_t> backdrop;
};

}  // namespace player::frame
