/*
 * Draws one widget into a BGRA raster and redraws it just when needed. refresh() boils the feed
 * down to a signature, the very text the widget shows, and stops if that equals the last one
 * drawn. Otherwise a layout document is built and rendered, a progress bar is painted over it
 * where the kind has one, and the pixels are converted. Callers must hold the feed's lock, as
 * nothing here takes it.
 */
#include "player/scene/widget.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/log.hpp"
#include "base/numeric.hpp"
#include "json/read.hpp"
#include "widget_layout.hpp"

namespace player::scene {
namespace {

// Premultiplied RGBA as the renderer draws it.
constexpr std::array<std::uint8_t, 4> kBarFilled{255, 122, 26, 255};
// White at about a quarter opacity, since premultiplied colours are already scaled by alpha.
constexpr std::array<std::uint8_t, 4> kBarEmpty{64, 64, 64, 64};

// A count of 25 towards 100 fills 50 of 200 pixels, and a count past its target stops at the full
// width. shown_target is at least 1, so the division is sound.
void paint_bar(std::vector<std::uint8_t>& rgba, PixelSize size, const Bar& bar) {
  const double quotient = static_cast<double>(bar.count) / static_cast<double>(shown_target(bar));
  const float p = std::min(static_cast<float>(quotient), 1.0f);
  const auto filled = base::saturate_cast<std::uint32_t>(std::round(static_cast<float>(size.w) * p));
  // Starts below the text, which layout_document ends at 60 percent of the height.
  const std::uint32_t top = size.h * 66 / 100, bottom = size.h * 94 / 100;
  for (std::uint32_t y = top; y < bottom; ++y)
    for (std::uint32_t x = 0; x < size.w; ++x)
      std::ranges::copy(x < filled ? kBarFilled : kBarEmpty, rgba.begin() + (std::size_t{y} * size.w + x) * 4);
}

// Premultiplied RGBA to straight BGRA, in place.
void to_straight_bgra(std::vector<std::uint8_t>& pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const unsigned a = pixels[i + 3];
    // Alpha 0 and 255 need no scaling, and skipping 0 avoids a division by zero. The half of alpha
    // added rounds to nearest: 64 at alpha 128 becomes 128.
    if (a >= 1 && a <= 254)
      for (std::size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<std::uint8_t>(std::min((pixels[i + c] * 255u + a / 2) / a, 255u));
    std::swap(pixels[i], pixels[i + 2]);
  }
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += separator;
    out += pieces[i];
  }
  return out;
}

}  // namespace

// Without a positive target, picks the next of 2, 5, 10, 20, 50, 100 and so on above the count: 37
// gives 50, and 50 gives 100.
std::uint64_t shown_target(const Bar& bar) {
  if (bar.target && *bar.target > 0) return *bar.target;
  if (bar.count == 0) return 1;
  for (std::uint64_t decade = 1;; decade *= 10) {
    for (const std::uint64_t step : {2, 5, 10})
      if (step * decade > bar.count) return step * decade;
    // One more decade would overflow 64 bits when multiplied by 10.
    if (decade > std::numeric_limits<std::uint64_t>::max() / 100) return std::numeric_limits<std::uint64_t>::max();
  }
}

// Hours and minutes in UTC, with times before the epoch shown as 00:00. 90,000,000 ms is 1500
// minutes, which wraps past midnight to 01:00.
std::string clock_text(std::int64_t unix_ms) {
  const std::int64_t minutes = std::max<std::int64_t>(unix_ms, 0) / 60'000;
  return fmt::format("{:02}:{:02}", (minutes / 60) % 24, minutes % 60);
}

Widget::Widget(std::string kind, json::Object props, PixelSize size)
    : kind_(std::move(kind)), props_(std::move(props)), size_(size) {}

void Widget::set_size(PixelSize size) {
  // Forgetting the signature forces a redraw, as the raster has the old size.
  if (size != size_) drawn_.reset();
  size_ = size;
}

// Kinds without a bar give none. An unknown "counts" falls back to likes, and a goal without a
// target gets 1000, while likes and followers leave it to shown_target.
std::optional<Bar> Widget::bar(const Feed& tally) const {
  if (kind_ == "likes") return Bar{"Likes", tally.likes, number_prop(props_, "target")};
  if (kind_ == "followers") return Bar{"Followers", tally.follows, number_prop(props_, "target")};
  if (kind_ != "goal") return std::nullopt;
  const json::String* label = text_prop(props_, "label");
  const json::String* counts = text_prop(props_, "counts");
  const std::string_view what = counts ? std::string_view(*counts) : "likes";
  const std::uint64_t count = what == "gifts" || what == "coins" ? tally.coins
                              : what == "followers"              ? tally.follows
                                                                 : tally.likes;
  return Bar{label ? *label : "Goal", count, number_prop(props_, "target").value_or(1000)};
}

// Whatever changes the drawn content through the feed or the clock must show up here, or refresh()
// will miss it. Gifts give their ids, which serve for comparison and aren't drawn as text.
std::string Widget::signature(const Feed& tally) const {
  if (kind_ == "text") {
    const json::String* text = text_prop(props_, "text");
    return text ? std::string(*text) : std::string();
  }
  if (kind_ == "chat") {
    const std::size_t n = chat_lines(props_);
    // Keeps the newest n lines.
    const std::size_t skip = tally.chat.size() > n ? tally.chat.size() - n : 0;
    std::vector<std::string> lines(tally.chat.begin() + static_cast<std::ptrdiff_t>(skip), tally.chat.end());
    return join(lines, "\n");
  }
  if (kind_ == "clock") {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return clock_text(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
  }
  if (kind_ == "gifts") {
    std::vector<std::string> ids;
    for (const FeedGift& gift : tally.gifts) ids.push_back(std::to_string(gift.id));
    return join(ids, ",");
  }
  if (auto b = bar(tally)) return fmt::format("{}  {} / {}", b->label, b->count, shown_target(*b));
  return {};
}

// Returns true when the raster was drawn anew. `now` times the gift retries; the clock's text
// comes from the system clock.
bool Widget::refresh(const Feed& tally, GiftPictures& pictures, Instant now) {
  std::string sig = signature(tally);
  const bool retry_due = retry_at_ && *retry_at_ <= now;
  if (!retry_due && drawn_ == sig) return false;

  const json::String* color_prop = text_prop(props_, "color");
  const std::string color = color_prop && valid_colour(*color_prop) ? *color_prop : "#ffffff";

  std::vector<std::optional<stage_overlay::draw::Image>> strip;
  if (kind_ == "gifts") strip = gift_strip(tally, props_, pictures);
  const json::Value document = layout_document(kind_, props_, sig, color, size_, strip.size());

  // Clears to transparent at the full size, so a layout that fails to draw still leaves a valid
  // raster.
  raster_.assign(std::size_t{size_.w} * size_.h * 4, 0);
  auto layout = json::read<stage_overlay::model::OverlayLayout>(document);
  if (!layout) {
    base::log_error(fmt::format("scene widget not drawn: {}", layout.error().message));
  } else {
    const auto lookup = [&strip](std::string_view link) { return strip_picture(strip, link); };
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    const auto wall_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(wall).count(), 0));
    if (auto drawn = stage_overlay::render_with(*layout, std::nullopt, wall_ms, lookup, raster_); !drawn)
      base::log_error(fmt::format("scene widget not drawn: {}", drawn.error().debug()));
  }
  // Must come before the conversion, because the bar colours are premultiplied like the renderer's
  // output.
  if (auto b = bar(tally)) paint_bar(raster_, size_, *b);
  to_straight_bgra(raster_);

  const bool missing = std::ranges::any_of(strip, [](const auto& p) { return !p.has_value(); });
  // A gift picture that couldn't be loaded leads to another try after kGiftRetry, even with an
  // unchanged signature.
  retry_at_ = missing ? std::optional(now + kGiftRetry) : std::nullopt;
  // Stored after a failed draw too, so the same error isn't logged on each call.
  drawn_ = std::move(sig);
  return true;
}

}  // namespace player::scene
