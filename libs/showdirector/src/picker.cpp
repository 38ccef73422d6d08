/*
 * Decides which happenings become moments and when. Small and medium gifts, hands and drops answer
 * at once or are discarded; joins and like milestones wait for beat. A big gift takes the single
 * takeover_ slot, or queue_ when that is taken or the gap still runs, and fires later from beat on
 * a downbeat or from tick once its wait is over. While hold_ is set no moment comes out.
 */
#include "showdirector/picker.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/numeric.hpp"

namespace showdirector::picker {
namespace {

constexpr std::uint64_t kMediumGift = 100;
constexpr std::uint64_t kBigGift = 1000;
constexpr std::uint64_t kFinaleGift = 10'000;
constexpr Time kQueueWait = types::seconds(30);
constexpr Time kGap = types::seconds(15);
constexpr Time kFinaleGap = types::seconds(20);
constexpr Time kHandsCooldown = types::seconds(8);
constexpr double kHandsUp = 6.0;
constexpr double kHandsDown = 2.5;
constexpr double kLowestTempo = 20;

Time cooldown_length(Kind kind) {
  switch (kind) {
    case Kind::SmallGift: return types::milliseconds(400);
    case Kind::MediumGift: return types::seconds(2);
    case Kind::JoinWave: return types::seconds(4);
    case Kind::Likes: return types::seconds(20);
    case Kind::Drop: return types::seconds(8);
  }
  // Reached only by a value outside the enum.
  return 0;
}

}  // namespace

// The end is exclusive: at c.until itself the kind is free again.
bool Picker::cooling(Kind kind, Time now) const {
  return std::ranges::any_of(cooldowns_, [&](const Cooldown& c) { return c.kind == kind && now < c.until; });
}

// Removes the old entry first, so the list holds at most one per kind.
void Picker::start_cooldown(Kind kind, Time now) {
  std::erase_if(cooldowns_, [&](const Cooldown& c) { return c.kind == kind; });
  cooldowns_.push_back({kind, now + cooldown_length(kind)});
}

// Eight beats of 60 s each divided by the tempo, in microseconds: 120 bpm gives 4,000,000, or 4 s.
Time Picker::eight_beats() const { return base::saturate_cast<Time>(480'000'000.0 / bpm_); }

// takeover_ must hold a value. The slot is emptied and the gap starts from the firing, not from
// the gift.
moment::Takeover Picker::fire_takeover(Time now, bool on_beat) {
  Waiting waiting = std::move(*takeover_);
  takeover_.reset();
  gap_until_ = now + (waiting.finale ? kFinaleGap : kGap);
  return {std::move(waiting.user), waiting.finale, on_beat};
}

std::optional<Moment> Picker::gift(std::string_view user, std::uint64_t value, Time now) {
  if (hold_) return std::nullopt;
  if (value < kMediumGift) {
    if (cooling(Kind::SmallGift, now)) return std::nullopt;
    start_cooldown(Kind::SmallGift, now);
    return moment::Spark{std::string(user)};
  }
  if (value < kBigGift) {
    if (cooling(Kind::MediumGift, now)) return std::nullopt;
    start_cooldown(Kind::MediumGift, now);
    return moment::Power{std::string(user)};
  }
  // From here on the gift is big and answers later, except when the queue is full and it gets a
  // plain power at once.
  const bool finale = value >= kFinaleGift;
  if (now >= gap_until_ && !takeover_) {
    takeover_ = Waiting{std::string(user), now + eight_beats(), finale};
    return std::nullopt;
  }
  if (queue_.size() == kQueueLimit) return moment::Power{std::string(user)};
  queue_.push_back({std::string(user), now + kQueueWait, finale});
  return std::nullopt;
}

std::vector<Moment> Picker::beat(bool downbeat, Time now, float bpm) {
  // Runs before the hold check, so the tempo keeps up during a hold. Values of 20 or less, NaN and
  // infinity keep the last tempo, as eight_beats divides by it.
  if (bpm > kLowestTempo && std::isfinite(bpm)) bpm_ = bpm;
  std::vector<Moment> moments;
  if (hold_) return moments;
  if (downbeat && now >= gap_until_ && takeover_) moments.emplace_back(fire_takeover(now, true));
  // Joins that arrive during the cooldown keep adding up and go out as one wave.
  if (joins_ > 0 && !cooling(Kind::JoinWave, now)) {
    start_cooldown(Kind::JoinWave, now);
    moments.emplace_back(moment::JoinWave{joins_});
    joins_ = 0;
  }
  if (downbeat && milestone_ && !cooling(Kind::Likes, now)) {
    start_cooldown(Kind::Likes, now);
    moments.emplace_back(moment::Likes{*milestone_});
    milestone_.reset();
  }
  return moments;
}

std::vector<Moment> Picker::tick(Time now) {
  std::vector<Moment> moments;
  // Every entry waits the same 30 s, so the front one expires first. Expired entries leave the
  // queue during a hold too.
  while (!queue_.empty() && queue_.front().expires <= now) {
    // A big gift that never got its takeover still gets a power, unless the show holds.
    if (!hold_) moments.emplace_back(moment::Power{std::move(queue_.front().user)});
    queue_.pop_front();
  }
  if (hold_ || now < gap_until_) return moments;
  if (takeover_) {
    if (now >= takeover_->due) moments.emplace_back(fire_takeover(now, false));
  } else if (!queue_.empty()) {
    Pending next = std::move(queue_.front());
    queue_.pop_front();
    // Only fills the slot. With a gap that ends at 15 s and 120 bpm, the next gift waits for a
    // downbeat until 19 s at the latest.
    takeover_ = Waiting{std::move(next.user), now + eight_beats(), next.finale};
  }
  return moments;
}

// Drops what is waiting; cooldowns, the gap and the like total stay.
void Picker::clear() {
  takeover_.reset();
  queue_.clear();
  joins_ = 0;
  milestone_.reset();
}

void Picker::add_likes(std::uint64_t count) {
  const std::uint64_t before = likes_total_;
  likes_total_ += count;
  // Compares whole thousands: 950 + 100 sets 1000, and a jump from 900 to 3200 sets just 3000. A
  // newer milestone replaces one not yet shown.
  if (likes_total_ / 1000 > before / 1000) milestone_ = likes_total_ / 1000 * 1000;
}

void Picker::add_join() {
  if (joins_ < std::numeric_limits<std::uint32_t>::max()) ++joins_;
}

// Fires on the rise to 6 and not again until the level has been below 2.5: 6.5 fires, 4 and then 7
// do nothing, 2 rearms it.
std::optional<Moment> Picker::hands(double level, Time now) {
  if (hands_up_) {
    hands_up_ = level >= kHandsDown || std::isnan(level);
    return std::nullopt;
  }
  // Negated so that NaN counts as not raised, just as NaN above leaves raised hands raised.
  if (!(level >= kHandsUp)) return std::nullopt;
  // Set before the hold and cooldown checks, so a rise that was turned down doesn't fire later
  // while the hands stay up.
  hands_up_ = true;
  if (hold_ || now < hands_cooldown_) return std::nullopt;
  hands_cooldown_ = now + kHandsCooldown;
  return moment::FastHands{};
}

std::optional<Moment> Picker::drop(Time now) {
  if (hold_ || cooling(Kind::Drop, now)) return std::nullopt;
  start_cooldown(Kind::Drop, now);
  return moment::Drop{};
}

}  // namespace showdirector::picker
