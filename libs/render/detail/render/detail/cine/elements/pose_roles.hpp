#pragma once
// The part each scene element plays in the pose step (world, DJ, words or
// light), fixed once per scene, and the way back from each model item to
// the scene element it was built from.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/element.hpp"
#include "render/detail/cine/prep/model_item.hpp"

namespace render::cine::elements::pose {

inline constexpr std::uint8_t kWorld = 0;
inline constexpr std::uint8_t kDj = 1;
inline constexpr std::uint8_t kWords = 2;
inline constexpr std::uint8_t kLight = 3;

// A model item's scene element, when one of its kind was left to pair with.
struct ModelRow {
  bool found = false;
  std::size_t element = 0;
  std::array<float, 3> position{};
  float scale = 1.0f;
  friend bool operator==(const ModelRow&, const ModelRow&) = default;
};

// One copy of a loaded piece as the GPU reads it (32 bytes): the piece's
// anchor, the copy's ordinal, the model item that owns it (-1: none), the
// sum of the repeats of all earlier words and how often it repeats.
struct PieceWord {
  std::uint64_t anchor = 0;
  std::uint64_t copy = 0;
  std::int64_t owner = -1;
  std::uint32_t serial = 0;
  std::uint32_t repeat = 1;
  friend bool operator==(const PieceWord&, const PieceWord&) = default;
};
static_assert(sizeof(PieceWord) == 32);

// The role a model's `role` text names exactly ("dj", "word", "words",
// "sigil", "world"); none for any other text and any other element.
std::optional<std::uint8_t> role(const core::scene::Element& element);

// With no explicit DJ: the first model with a face look, else the first model.
std::optional<std::size_t> default_dj(std::span<const core::scene::Element> elements);

// One role per element: its own, the default DJ's, else by kind (lights 3,
// text and flyers 2, the rest 0).
std::vector<std::uint8_t> role_list(std::span<const core::scene::Element> elements, std::optional<std::size_t> dj);

// Pairs the n-th field item with the n-th field element and the n-th model
// item with the n-th model element.
std::vector<ModelRow> model_rows(std::span<const prep::ModelItem> items,
                                 std::span<const core::scene::Element> elements);

// One role per piece word: flyer words (from `model_words` on) are words;
// a model's word takes its owner's role, a word without owner the last one.
std::vector<std::uint8_t> piece_word_roles(std::span<const PieceWord> words, std::size_t model_words,
                                           std::span<const ModelRow> rows, std::span<const std::uint8_t> roles);

}  // namespace render::cine::elements::pose
