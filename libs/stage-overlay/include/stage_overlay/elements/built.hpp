#pragma once
// The big gift's costly pictures (its aura, the gift picture, the mask the
// light sweep runs through, and the sender's credit card), each built once
// into a per-thread single-entry cache under a text key of everything it
// depends on and stamped every frame; and the two pieces drawn afresh each
// frame: the burst of sparks and the floor shadow.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stage_overlay/battle.hpp"
#include "stage_overlay/big_gift.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/draw/image.hpp"
#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/frame.hpp"

namespace stage_overlay::elements {

struct BuiltPicture {
  std::string key;
  draw::Image picture;
};

// Nothing, or the last picture built with its key; replaced whole by a build
// under another key.
extern thread_local std::optional<BuiltPicture> AURA;
extern thread_local std::optional<BuiltPicture> PICTURE;
extern thread_local std::optional<BuiltPicture> MASK;
extern thread_local std::optional<BuiltPicture> CREDIT;

// Each makes sure its cache holds the picture for the current inputs and
// tells whether it had to build it in this call. A picture that cannot be
// allocated leaves the cache empty (and counts as built), so the next call
// tries again.
//
// Two glows in `colour` and white on a 2·size square.
bool aura_built(const themes::Theme& theme, themes::Rgb colour, float size);
// The gift's icon (or a gem without one) fitted into 0.8 of a size square.
bool picture_built(const themes::Theme& theme, const PictureLookup& lookup, const model::Gift& gift, float size);
// The gift picture's alpha as white; nothing while there is no gift picture.
bool mask_built();
// The sender's credit card of width × height pixels.
bool credit_built(const themes::Theme& theme, const model::Element& element, const FrameInputs& inputs,
                  const model::Gift& gift, themes::Rgb colour, float width, float height);

// The cached picture centred on (cx, cy), scaled about its centre; nothing
// for an empty cache.
void stamp(const std::optional<BuiltPicture>& cache, draw::Surface& target, float cx, float cy, float opacity,
           float scale);
// A slanted band of light crossing the gift picture (through the mask) as
// `progress` goes from 0 to 1.
void sweep(draw::Surface& target, float cx, float cy, float size, float progress, float opacity);

struct Spark {
  float x = 0, y = 0, r = 0;
};
// The 28 sparks of a burst `progress` (0..1) of the way out; the same seed
// always scatters them alike.
std::vector<Spark> sparks(std::uint64_t seed, float progress, float cx, float cy, float size);
// A ring and sparks in a light form of `colour` flying out from (cx, cy).
void burst(draw::Surface& target, themes::Rgb colour, const big_gift::Moment& moment, std::uint64_t seed, float cx,
           float cy, float size);
// A soft dark ellipse, radius across and 0.22 radius high.
void floor_shadow(draw::Surface& target, float cx, float cy, float radius, float opacity);

}  // namespace stage_overlay::elements
