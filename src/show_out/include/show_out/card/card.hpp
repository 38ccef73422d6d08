#pragma once
// Overlay cards: short texts the show puts on the portrait camera picture,
// such as a thank-you to a gifter, laid out in one or two lines. A card for
// the show's top gifter sits just above the live captions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "showdirector/layout.hpp"

namespace show_out::card {

using showdirector::layout::Rect;

struct Line {
  Rect rect;
  std::string text;
  friend bool operator==(const Line&, const Line&) = default;
};

struct Card {
  std::vector<Line> lines;  // one or two, in reading order
  Rect rect;
  bool top = false;  // goes into the top slot
  friend bool operator==(const Card&, const Card&) = default;
};

// Texts longer than this many characters (after trimming) are split.
inline constexpr std::size_t kLineChars = 18;

// The text, trimmed, as one line, or as two at the comma-and-space (else the
// space) nearest its middle. A count such as "3x" stays with the next word.
std::vector<std::string> split(std::string_view text);

// Where the live captions lay out their lines on the camera frame.
class CaptionBand {
 public:
  virtual ~CaptionBand() = default;
  // None when no part of the captions' range is free.
  virtual std::optional<Rect> text_band() const = 0;
};

// No band: a top card then sits on y 1150.
const CaptionBand& no_caption_band();
// The live captions' text band between the camera frame's fixed obstacles,
// where the show places its cards.
const CaptionBand& caption_band();

// Lays out a card: a normal card at y 404; a top card with its lower edge on
// the caption band's top, or on y 1150 without a band.
Card place(std::string_view text, bool top, const CaptionBand& band = no_caption_band());

}  // namespace show_out::card
