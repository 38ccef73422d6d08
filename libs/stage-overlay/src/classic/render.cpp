/*
 * Draws one frame of the classic overlay into a caller's pixel buffer and keeps nothing itself
 * between calls. The entry point clears the buffer, bundles its inputs into a Frame and chooses
 * the gift screen, the battle screen, or the first layered over the second. The battle path asks
 * screen_at which screen is due, then paints background, backdrop, content and timer in that
 * order, with the final countdown taking the place of the last three. The animation lengths used
 * here have to agree with those in next_change_ms, which decides when the next frame is wanted.
 */
#include "stage_overlay/classic/render.hpp"

#include <algorithm>
#include <cmath>

#include "backdrop.hpp"
#include "base/numeric.hpp"
#include "paint.hpp"
#include "screens.hpp"
#include "stage_overlay/render.hpp"

namespace stage_overlay::classic {
namespace {

// Beyond this the rasterizer cannot make a picture.
constexpr std::uint32_t kMaxSide = 32767;

const themes::Theme& classic_theme() { return *themes::theme_by_id("classic"); }

bool in_countdown(const model::BattleState& battle, std::uint64_t now_ms) {
  // NaN fails the first test and positive infinity the second, so a battle without a finite end
  // never counts down. next_change_ms repeats this condition and has to change with it.
  const double x = battle.ends_at_ms - static_cast<double>(now_ms);
  return x > 0 && x <= kCountdownMs;
}

void background(const Frame& f) {
  const float m = std::max(f.w, f.h);
  constexpr std::array<Rgb, 6> kColors = {
      {{0x0A, 0x00, 0x1A}, {0x1A, 0x00, 0x33}, {0x33, 0x00, 0x66}, {0x1A, 0x00, 0x33}, {0x00, 0x33, 0x66},
       {0x0A, 0x00, 0x1A}}};
  std::vector<draw::Stop> stops;
  for (std::size_t i = 0; i < kColors.size(); ++i) {
    stops.push_back({static_cast<float>(i) * 0.2f, color(kColors[i], 46.0f / 255.0f)});
  }
  // Ending at (m, m), with m the longer side, keeps the gradient at 45 degrees on any canvas
  // shape.
  f.surface.paint(draw::rect(0, 0, f.w, f.h), draw::LinearGradient{{0, 0}, {m, m}, stops});
}

void timer(const Frame& f) {
  if (!std::isfinite(f.battle.ends_at_ms)) return;
  const TimerPlace place = timer_place(f.surface.width(), f.surface.height());
  f.surface.glow(kWhite, place.x, place.y, 1.2f * place.size, 0.12f);
  fit_text(f.surface, FaceKind::Number, kWhite, timer_text(f.clock.now_ms, f.battle.ends_at_ms), place.size, 1,
           place.x, place.y, f.w);
}

void countdown(const Frame& f, const ScreenAt& at) {
  cross_fading_backdrop(f, at, true);
  const CountdownLook look = countdown_look(f.battle.ends_at_ms - static_cast<double>(f.clock.now_ms), f.u);
  f.surface.glow(kCountdownRed, f.w / 2, f.h / 2, 30 * f.u, 0.5f);
  const draw::Type type{draw::faces::FACES[1], look.size, look.alpha, kCountdownRed};
  f.surface.text(type, std::to_string(look.number), draw::Align::Center, f.w / 2, f.h / 2);
}

// The entrance of a cycle screen: it grows from half size, rising into place.
void entering(const Frame& f, ClassicScreen screen, float elapsed) {
  const float t = elapsed / 600.0f;
  float scale = 1, offset = 0, opacity = 1;
  if (t < 0.6f) {
    const float k = ease_out(t / 0.6f);
    scale = 0.5f + 0.55f * k;
    offset = 0.3f * f.h * (1 - k);
    opacity = k;
  } else {
    // The last 240 ms settle the overshoot from 1.05 to 1. At 480 ms e is 0.5, so the scale is
    // 1.05 - 0.05 * 0.875, about 1.006.
    const float e = std::clamp((t - 0.6f) / 0.4f, 0.0f, 1.0f);
    const float k = 1 - e;
    scale = 1.05f - 0.05f * (1 - k * k * k);
  }
  layer(f, opacity, about_centre(f, scale, 0, offset),
        [&](const Frame& l) { screen_content(l, screen, elapsed); });
}

// The exit of the screen an interlude leaves: it shrinks, rises and fades.
void leaving(const Frame& f, ClassicScreen screen, float elapsed) {
  const float k = ease_out(elapsed / 500.0f);
  // A screen is shown for 15000 ms before its interlude, so adding that offset lets pulsing
  // content carry on from its last phase instead of jumping back to zero.
  layer(f, 1 - k, about_centre(f, 1 - 0.5f * k, 0, -0.3f * f.h * k),
        [&](const Frame& l) { screen_content(l, screen, 15000 + elapsed); });
}

void battle_screen(const Frame& f) {
  const ScreenAt at = screen_at(f.battle, f.timing, f.clock.since_start_ms, f.clock.ended, f.clock.since_end_ms);
  const float elapsed = static_cast<float>(at.elapsed_ms);
  switch (at.screen) {
    // The screens after the end return before background() and timer(), so they show neither.
    case ClassicScreen::YourMvp:
      return layer(f, std::min(elapsed / 600.0f, 1.0f), [&](const Frame& l) { screen_content(l, at.screen, elapsed); });
    case ClassicScreen::MvpBoard:
      cross_fading_backdrop(f, at, false);
      return layer(f, std::clamp(elapsed / 500.0f, 0.0f, 1.0f),
                   [&](const Frame& l) { screen_content(l, at.screen, elapsed); });
    case ClassicScreen::Blank: return;
    default: break;
  }
  background(f);
  if (in_countdown(f.battle, f.clock.now_ms)) return countdown(f, at);
  const std::optional<ClassicScreen> previous = at.previous();
  if (at.screen == ClassicScreen::Intro) {
    return layer(f, std::clamp(elapsed / 500.0f, 0.0f, 1.0f),
                 [&](const Frame& l) { screen_content(l, at.screen, elapsed); });
  }
  if (at.screen != ClassicScreen::Interlude) {
    screen_backdrop(f, at, elapsed / 600.0f - 1);
    if (elapsed < 600) {
      entering(f, at.screen, elapsed);
    } else {
      screen_content(f, at.screen, elapsed);
    }
  } else if (previous) {
    screen_backdrop(f, at, 1 - elapsed / 1000.0f);
    if (elapsed < 500) leaving(f, *previous, elapsed);
  }
  timer(f);
}

}  // namespace

TimerPlace timer_place(std::uint32_t width, std::uint32_t height) {
  const float u = static_cast<float>(std::min(width, height)) / 100.0f;
  const float size = 12 * u;
  return {size, static_cast<float>(width) / 2, size / 2 + 0.08f * static_cast<float>(height)};
}

CountdownLook countdown_look(double left_ms, float unit) {
  CountdownLook look;
  look.number = base::saturate_cast<std::uint32_t>(std::max(std::ceil(left_ms / 1000.0), 0.0));
  // f is the part of the current second already gone. With 2900 ms left the number is 3 and f is
  // 0.1, so p is about 0.67 and the size about 1.15 times its resting 45 units; from f = 0.3 on it
  // rests.
  const float f = static_cast<float>((1000.0 - std::fmod(left_ms, 1000.0)) / 1000.0);
  const float p = 1 - std::clamp(f / 0.3f, 0.0f, 1.0f);
  look.size = 45 * unit * (1 + 0.5f * p * p * p);
  look.alpha = ease_out(f / 0.15f);
  return look;
}

// The result may exceed 1, which render reads as fully opaque. With a hold of 7500, e = 250 gives
// 0.5 on the way in, e = 3000 gives 4.5, and e = 7000 gives 0.5 on the way out.
float gift_opacity(std::uint64_t e, std::uint64_t hold_ms) {
  const float in = static_cast<float>(e) / 500.0f;
  const float out = static_cast<float>(hold_ms > e ? hold_ms - e : 0) / 1000.0f;
  return std::isnan(out) ? in : std::min(in, out);
}

std::expected<void, std::string> render(const model::BattleState& battle, const ClassicClock& clock,
                                        const PictureLookup& pictures, BlurCache& blurs, std::uint32_t width,
                                        std::uint32_t height, std::span<std::uint8_t> pixels) {
  if (pixels.size() != std::size_t{width} * height * 4) return std::unexpected("buffer is not w * h * 4 bytes");
  // Clearing comes before every later return, so an idle battle leaves an all-zero picture and not
  // the previous frame.
  std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});  // a memset even unoptimised, unlike ranges::fill
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
    return std::unexpected("canvas size is out of range");
  }
  draw::Surface surface(pixels, width, height, classic_theme());
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const Frame f{surface, battle, pictures, blurs, clock, Timing::of(battle), w, h, std::min(w, h) / 100.0f,
                w / 1920.0f};

  const auto window = gift_window(battle.last_gift, clock.now_ms);
  const bool playing = battle.active || clock.ended;
  if (!window) {
    if (playing) battle_screen(f);
    return {};
  }
  // The countdown outranks a running gift: the gift screen is left out entirely while the last
  // seconds tick.
  if (battle.active && in_countdown(battle, clock.now_ms)) {
    battle_screen(f);
    return {};
  }
  const std::uint64_t e = clock.now_ms - window->start;
  const float g = gift_opacity(e, window->hold_ms);
  // Once the gift is opaque the battle screen beneath it would be hidden, so it is drawn only
  // during the fades.
  if (g < 1 && playing) battle_screen(f);
  layer(f, std::min(g, 1.0f), [&](const Frame& l) { gift_screen(l, *battle.last_gift, e); });
  return {};
}

}  // namespace stage_overlay::classic
