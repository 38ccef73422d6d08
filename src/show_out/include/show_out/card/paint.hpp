#pragma once
// Paints a card onto the camera overlay canvas with the stage overlay's
// caption drawing: a haze behind the card and its lines revealed from the
// moment it was set.
#include <cstdint>
#include <span>
#include <vector>

#include "show_out/card/card.hpp"
#include "stage_overlay/caption.hpp"

namespace show_out::card {

namespace caption = stage_overlay::caption;

// The caption drawing a card is painted with; a seam so tests can see what a
// card hands it.
class CaptionDrawing {
 public:
  virtual ~CaptionDrawing() = default;
  virtual void haze(std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height, caption::Box box,
                    caption::Rgba colour, float fade) = 0;
  virtual void draw(std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height, caption::Box box,
                    std::span<const caption::Line> lines, float fade, caption::Rgba box_colour,
                    const caption::Style& look) = 0;
};

// The stage overlay's caption drawing.
CaptionDrawing& stage_caption_drawing();

// Paints the card at `fade` (0 to 1); times in milliseconds since the UNIX
// epoch. An empty canvas is first made width × height transparent pixels.
void paint(std::vector<std::uint8_t>& canvas, std::uint32_t width, std::uint32_t height, const Card& card,
           std::uint64_t set_ms, std::uint64_t now_ms, float fade,
           CaptionDrawing& drawing = stage_caption_drawing());

}  // namespace show_out::card
