// The render entry points: a layout validated, its visible elements ordered
// and each drawn into its box on the caller's buffer.
#include "stage_overlay/render.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/layer.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay {
namespace {

// The caller's loader asked at most once per link for one render call,
// failures remembered too. Band threads may ask at the same time.
PictureLookup memoised(const PictureLookup& loader) {
  // The lock is held across the loader call as well as the map access, so two threads asking for
  // the same link cannot both load it. The cost is that threads asking for different links wait
  // for one another.
  struct Memo {
    std::mutex lock;
    // The transparent comparator lets find take the string_view as it is; a string is built only
    // when a new link is stored.
    std::map<std::string, std::optional<draw::Image>, std::less<>> found;
  };
  auto memo = std::make_shared<Memo>();
  // The memo is shared by copies of this lookup, but the loader is held by reference, so the
  // result must not outlive the loader passed in.
  return [memo, &loader](std::string_view link) -> std::optional<draw::Image> {
    const std::scoped_lock hold(memo->lock);
    if (const auto it = memo->found.find(link); it != memo->found.end()) return it->second;
    auto picture = loader ? loader(link) : std::nullopt;
    memo->found.emplace(std::string(link), picture);
    return picture;
  };
}

}  // namespace

// The result travels to the elements in FrameInputs. A hidden big-gift element does not count, and
// a visible one counts even when the battle has no last gift.
bool big_gift_shown(const model::OverlayLayout& layout) {
  return std::ranges::any_of(layout.elements, [](const model::Element& e) {
    return e.visible && e.kind.id() == model::Kind::BigGift;
  });
}

// The checks run before the buffer is touched, so a bad layout or a wrong buffer size returns an
// error with the caller's pixels unchanged.
std::expected<void, validate::Error> render_playing(const model::OverlayLayout& layout,
                                                   const std::optional<model::BattleState>& battle,
                                                   const std::optional<model::NowPlaying>& now_playing,
                                                   std::uint64_t now_ms, const PictureLookup& pictures,
                                                   std::span<std::uint8_t> pixels) {
  if (auto valid = validate::validate_layout(layout); !valid) return valid;
  const std::uint32_t w = layout.canvas.w, h = layout.canvas.h;
  // The match must be exact, so a larger buffer is refused too. A 1920 × 1080 canvas needs
  // 8,294,400 bytes.
  if (pixels.size() != std::size_t{w} * h * 4) return std::unexpected(validate::Error{"buffer is not canvas w * h * 4 bytes"});
  std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});  // a memset even unoptimised, unlike ranges::fill
  if (w == 0 || h == 0) return std::unexpected(validate::Error{"canvas size is out of range"});

  const themes::Theme& theme = themes::theme_of(layout);
  draw::Surface surface(pixels, w, h, theme);
  const FrameCtx ctx{surface, w, h, theme, surface.unit()};
  const FrameInputs inputs{memoised(pictures), battle, now_ms, now_playing, big_gift_shown(layout)};
  layer::BUSY = false;

  // Pointers into the layout are sorted instead of copies of its elements, so the layout must stay
  // unchanged until the loop below ends.
  std::vector<const model::Element*> visible;
  for (const model::Element& e : layout.elements)
    if (e.visible) visible.push_back(&e);
  // Stability keeps layout order among equal z values, and later draws land on top. Elements with
  // z 5, 0, 5 are drawn second, first, third.
  std::ranges::stable_sort(visible, {}, &model::Element::z);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  for (const model::Element* e : visible)
    elements::draw(ctx, *e, {e->x * fw, e->y * fh, e->w * fw, e->h * fh}, inputs);
  return {};
}

std::expected<void, validate::Error> render_with(const model::OverlayLayout& layout,
                                                 const std::optional<model::BattleState>& battle,
                                                 std::uint64_t now_ms, const PictureLookup& pictures,
                                                 std::span<std::uint8_t> pixels) {
  return render_playing(layout, battle, std::nullopt, now_ms, pictures, pixels);
}

// Passes an empty loader, which the memo turns into "no picture" for every link.
std::expected<void, validate::Error> render(const model::OverlayLayout& layout,
                                            const std::optional<model::BattleState>& battle, std::uint64_t now_ms,
                                            std::span<std::uint8_t> pixels) {
  return render_with(layout, battle, now_ms, {}, pixels);
}

}  // namespace stage_overlay
