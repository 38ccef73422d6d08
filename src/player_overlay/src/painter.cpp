/*
 * Runs the overlay's paint loop one pass at a time: wait on the stage, rebuild the model if its
 * counter moved, gather the other layers, then paint and publish if the pace allows. The passes
 * steer each other through wait_, which sets how long the next one may sleep, and dirty_, which
 * holds a change until it is painted. The output slot is shared with its reader under its mutex;
 * the remaining state has no lock, so passes must not overlap.
 */
#include "player_overlay/painter.hpp"

#include <cmath>
#include <limits>

#include "stage_overlay/motion.hpp"
#include "stage_overlay/render.hpp"
#include "stage_overlay/themes.hpp"

namespace player_overlay {
namespace {

using std::chrono::nanoseconds;

constexpr nanoseconds kCapped{16'666'666};    // captions, power visuals, cards: 60 a second
constexpr nanoseconds kAnimating{33'333'333};  // a moving or just changed layout: 30 a second
constexpr nanoseconds kIdleTimer = std::chrono::seconds(1);

// The theme the camera overlay wears while the show runs.
constexpr std::string_view kShowTheme = "rave";

// Until the battle countdown shows its next whole second.
nanoseconds timer_interval(const std::optional<Model>& model, std::uint64_t now_ms) {
  if (!model || !model->battle) return kIdleTimer;
  const double left = model->battle->ends_at_ms - static_cast<double>(now_ms);
  if (!(left > 0) || !std::isfinite(left)) return kIdleTimer;
  // With 3400 ms left this gives 401 ms, when 2999 ms remain and the whole second has just been
  // passed. The added millisecond also keeps the result above zero.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::floor(std::fmod(left, 1000.0))) + 1);
}

std::optional<std::chrono::milliseconds> stage_timeout(const std::optional<nanoseconds>& wait) {
  if (!wait) return std::nullopt;
  // Rounded up, because a remainder under one millisecond would otherwise become a zero timeout
  // and make the loop spin.
  return std::chrono::ceil<std::chrono::milliseconds>(*wait);
}

}  // namespace

// lookup_ reads the member pictures_, as the parameter has been moved from by then; pictures_ must
// stay declared before it.
Painter::Painter(StageLink stage, Layers layers, std::shared_ptr<base::Clock> clock, stage_overlay::PictureLookup pictures,
                 std::shared_ptr<player::compose::OverlaySlot> slot)
    : stage_(std::move(stage)),
      layers_(std::move(layers)),
      clock_(std::move(clock)),
      pictures_(std::move(pictures)),
      lookup_(pictures_ ? pictures_ : [](std::string_view) -> std::optional<stage_overlay::draw::Image> { return std::nullopt; }),
      slot_(std::move(slot)) {}

void Painter::pass() {
  const bool show = layers_.show_present && layers_.show_present();
  if (show != show_) {
    show_ = show;
    // The show's theme is applied during a rebuild, so a show starting or ending must force one
    // even if the stage did not change.
    last_version_.reset();
  }
  // A forgotten version matches no counter, so the wait returns at once.
  const std::uint64_t last = last_version_.value_or(std::numeric_limits<std::uint64_t>::max());
  const std::uint64_t version = stage_.wait_change(last, stage_timeout(wait_));
  if (version != last || !last_version_) rebuild(version);

  const std::uint64_t now_ms = clock_->wall_ms();
  const Visible visible = gather(now_ms);
  if (due(visible, now_ms)) paint(visible, now_ms);
  caption_ = visible.caption;
}

void Painter::rebuild(std::uint64_t version) {
  stage::OverlayInput in = stage_.overlay_input();
  const auto caption_layout = camera_layout(in.camera);
  auto next = input(in.camera, in.battle, in.now_playing);
  if (next && show_) stage_overlay::themes::apply_theme(next->layout, kShowTheme);
  if (next && next->battle) {
    // Points into the old model, so the motion has to be carried over before model_ is replaced
    // below.
    const stage_overlay::model::BattleState* previous = model_ && model_->battle ? &*model_->battle : nullptr;
    stage_overlay::motion::carry_motion(previous, *next->battle, static_cast<double>(clock_->wall_ms()));
  }
  model_ = std::move(next);
  // A disabled overlay has no model, yet captions still receive its layout when the camera value
  // can be read.
  layers_.captions.place(model_ ? std::optional(model_->layout) : caption_layout);
  // The answers are dropped: asking now lets a cache begin loading before the paint needs the
  // pictures.
  if (model_ && model_->battle && pictures_)
    for (const auto link : model_->battle->picture_links()) (void)pictures_(link);
  dirty_ = true;
  last_version_ = version;
}

Painter::Visible Painter::gather(std::uint64_t now_ms) {
  Visible visible;
  if (layers_.powers_tick) {
    auto tick = layers_.powers_tick(now_ms);
    if (tick.stopped && layers_.announce) layers_.announce(*tick.stopped);
    visible.visual = std::move(tick.visual);
  }
  if (layers_.card_shown) {
    visible.normal = layers_.card_shown(show_out::card::Slot::Normal, now_ms);
    visible.top = layers_.card_shown(show_out::card::Slot::Top, now_ms);
  }
  const bool card = visible.visual || visible.normal || visible.top;
  // The last published picture still contains the vanished card, so one more paint is needed to
  // remove it.
  if (card_ && !card) dirty_ = true;
  card_ = card;
  visible.caption = layers_.captions.visible();
  if (caption_ && !visible.caption) dirty_ = true;
  return visible;
}

bool Painter::due(const Visible& visible, std::uint64_t now_ms) {
  // If 10 ms of a 33.3 ms interval have passed, the next stage wait is set to the remaining 23.3
  // ms.
  const auto wait_for = [this](nanoseconds interval, nanoseconds elapsed) {
    if (elapsed >= interval) return true;
    wait_ = interval - elapsed;
    return false;
  };
  // With no paint to pace against, new content is painted at once.
  if (!last_paint_) {
    if (visible.caption || model_ || card_ || dirty_) return true;
    dirty_ = false;
    wait_.reset();
    return false;
  }
  const nanoseconds elapsed = clock_->since(*last_paint_);
  if (visible.caption || card_) return wait_for(kCapped, elapsed);
  if (!model_) {
    if (dirty_) return true;  // paints the overlay away
    wait_.reset();
    return false;
  }
  const bool animating = stage_overlay::is_animating(model_->layout, model_->battle, now_ms);
  // A change arriving 5 ms after a paint waits for the rest of the 33.3 ms; dirty_ stays set until
  // then. A still layout repaints when the countdown reaches its next second.
  return wait_for(animating || dirty_ ? kAnimating : timer_interval_, elapsed);
}

void Painter::paint(const Visible& visible, std::uint64_t now_ms) {
  const bool effect = visible.visual && std::holds_alternative<powers::board::Pulse>(*visible.visual);
  const powers::effect::Picture* effect_picture =
      effect && layers_.effect_picture ? layers_.effect_picture() : nullptr;
  draw(model_ ? &*model_ : nullptr, visible.visual ? &*visible.visual : nullptr, effect_picture, now_ms, lookup_,
       canvas_);
  // The order sets the stacking: normal card, then captions, then the top card above both.
  if (visible.normal && layers_.card_paint) layers_.card_paint(canvas_, *visible.normal, now_ms);
  layers_.captions.paint(canvas_, kWidth, kHeight, now_ms * 1000);
  if (visible.top && layers_.card_paint) layers_.card_paint(canvas_, *visible.top, now_ms);

  timer_interval_ = timer_interval(model_, now_ms);
  // Forgotten once nothing shows, so the next content is not held back by the frame cap.
  if (visible.caption || model_ || card_) last_paint_ = clock_->now();
  else last_paint_.reset();
  publish();
  ++paints_;
  // The next pass does not sleep on the stage; its due check then works out the real wait.
  wait_ = nanoseconds(0);
  dirty_ = false;
}

void Painter::publish() {
  std::lock_guard lock(slot_->mutex);
  if (slot_->rgba == canvas_) return;
  // The swap leaves the previous picture in canvas_, which draw clears before reuse. The sequence
  // number moves only with changed bytes.
  slot_->rgba.swap(canvas_);
  ++slot_->seq;
}

}  // namespace player_overlay
