#pragma once
// Drawing one overlay element: `draw` times its entrance and decides whether
// its picture comes from the layer cache; `draw_now` paints it at once by its
// kind (score bar, timer, gift popup, MVP card, big gift, ticker, text,
// image, now-playing card). Everything drawn depends only on the arguments,
// so a frame can be painted again at any time with the same result.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/draw/geometry.hpp"
#include "stage_overlay/elements/names.hpp"
#include "stage_overlay/fingerprint.hpp"
#include "stage_overlay/frame.hpp"

namespace stage_overlay::elements {

// One element in its box (canvas pixels), through the layer cache for the
// score, timer and MVP card.
void draw(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs);
// One element drawn at once; also what a cached layer of it holds.
void draw_now(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs);

// How far the element has entered, 0..1: the score, timer and MVP card of an
// active battle come in 0, 60 and 120 ms after its "sinceMs"; the rest are in.
float entering(const model::Element& element, const FrameInputs& inputs);

// What every element layer key starts with: the theme, the scale, the box's
// size and fractional corner, the element, and the identity of each picture
// the battle may draw.
Fingerprint key_start(const FrameCtx& ctx, const model::Element& element, draw::Rect box, const FrameInputs& inputs);
// The cache key of a score, timer or MVP layer: everything that changes its
// look. Nothing for the other kinds.
std::optional<std::uint64_t> layer_key(const FrameCtx& ctx, const model::Element& element, draw::Rect box,
                                       const FrameInputs& inputs);

// The ticker's sentence: its "text" option, else who sent the last gift.
std::optional<std::string> ticker_text(const model::Element& element,
                                       const std::optional<model::BattleState>& battle);
// Where the ticker's copies of a text `text_width` wide start at `now_ms`.
std::vector<float> ticker_copies(draw::Rect box, float text_width, std::uint64_t now_ms);

// The shown names of a team's hosts, in order, those without one dropped.
std::vector<std::string> host_names(const model::Element& element, const model::Team& team);
// The track's title and artist cut to 200 characters and cleaned for the
// display face, empty ones dropped.
std::vector<std::string> now_playing_lines(const model::Element& element, const model::NowPlaying& track);
// True when the "lines" option is the integer 1: title and artist on one line.
bool one_line(const model::Element& element);
// Each line with the face that draws it.
std::vector<Drawable> with_faces(const model::Element& element, const std::vector<std::string>& lines);

// The team an MVP card shows: the first on the right for "side" "right",
// else the first on the left; nothing without an active battle.
const model::Team* mvp_team(const model::Element& element, const model::BattleState& battle);
// The supporters it lists: the first three with a shown name, in order.
std::vector<const model::Supporter*> mvp_rows(const model::Element& element, const model::Team& team);

// Which of the four colour-split distances the glitch copies use at
// `now_ms`; it changes every 80 ms.
std::uint32_t glitch_step(std::uint64_t now_ms);

// How a gift popup shows at a moment; nothing while it is hidden.
struct Popup {
  float fade = 1;   // fading out
  float enter = 1;  // coming in
  double age = 0;   // ms since the gift came; infinite without a time
};
std::optional<Popup> popup(const model::Gift& gift, std::uint64_t now_ms, bool big_gift_visible);
// True for a gift at or above its big-gift threshold (500 without one).
bool is_big(const model::Gift& gift);

// The big gift's sizes on a canvas.
struct BigGiftSizes {
  float picture = 1;  // the gift picture's side
  float credit_w = 0;
  float credit_h = 0;
};
BigGiftSizes big_gift_sizes(const model::Element& element, const model::Gift& gift, std::uint32_t width,
                            std::uint32_t height);

}  // namespace stage_overlay::elements
