/*
 * Works out how long the painter may sleep before the overlay looks different. Classic screens ask
 * their own timing, animated layouts repaint at once, and other battles wake for the countdown's
 * next second. No value means that nothing changes until a new request comes.
 */
#include "renderer/overlay/repaint.hpp"

#include <algorithm>
#include <cmath>

#include "stage_overlay/render.hpp"

namespace renderer::overlay {
namespace {

using std::chrono::milliseconds;

// Stops at 0 when the clock reads earlier than the stored time, where unsigned subtraction would
// wrap to a huge span.
std::uint64_t since(std::uint64_t now_ms, std::uint64_t then_ms) { return now_ms > then_ms ? now_ms - then_ms : 0; }

// Wakes `kPaintPacing` before the change m milliseconds ahead.
milliseconds before_change(std::uint64_t m) {
  const auto pacing = static_cast<std::uint64_t>(kPaintPacing.count());
  return milliseconds(m > pacing ? m - pacing : 0);
}

// Just before the battle's remaining time next crosses a whole second.
milliseconds countdown_tick(double ends_at_ms, std::uint64_t now_ms) {
  const double left = ends_at_ms - static_cast<double>(now_ms);
  // A non-finite end time would turn the remainder into NaN, whose conversion to an integer is
  // undefined.
  if (!std::isfinite(left)) return milliseconds(967);
  double r = std::fmod(left, 1000.0);
  // fmod keeps the sign, so past the end -300 becomes 700 and the ticks go on.
  if (r < 0) r += 1000.0;
  // One more millisecond lands just beyond the boundary: 2400 left gives 400, then 401.
  const auto m = static_cast<std::uint64_t>(r) + 1;
  return m < 34 ? milliseconds(0) : before_change(m);
}

}  // namespace

std::optional<milliseconds> repaint_wait(const OverlayRequest& request, std::uint64_t now_ms) {
  if (request.classic && request.battle) {
    const auto& battle = *request.battle;
    const auto timing = stage_overlay::classic::Timing::of(battle);
    return before_change(stage_overlay::classic::next_change_ms(battle, timing, classic_clock(request, now_ms)));
  }
  // Zero means as soon as paint_loop's pacing allows.
  if (stage_overlay::is_animating(request.layout, request.battle, now_ms)) return milliseconds(0);
  if (request.battle) return countdown_tick(request.battle->ends_at_ms, now_ms);
  return std::nullopt;
}

std::uint64_t unix_now_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<milliseconds>(since_epoch).count();
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

// since_end_ms keeps its default while the battle has not ended.
stage_overlay::classic::ClassicClock classic_clock(const OverlayRequest& request, std::uint64_t now_ms) {
  stage_overlay::classic::ClassicClock clock;
  clock.ended = request.ended_at_ms.has_value();
  if (request.ended_at_ms) clock.since_end_ms = since(now_ms, *request.ended_at_ms);
  clock.since_start_ms = since(now_ms, request.shown_at_ms);
  clock.now_ms = now_ms;
  return clock;
}

// Fetched pictures arrive without a new request, so even a still overlay is repainted after
// kLoadingRepaint; a shorter wait is kept.
std::optional<milliseconds> capped_while_fetching(std::optional<milliseconds> wait, bool fetching) {
  if (fetching) return std::min(wait.value_or(kLoadingRepaint), kLoadingRepaint);
  return wait;
}

}  // namespace renderer::overlay
