/*
 * Takes transition cues and turns them into one pending request, which a later tick serves by
 * starting a clip. A cue that is no accent picks its clip at once, so its answer can say whether
 * the cut will be covered and after how many milliseconds; an accent is only queued and gets its
 * clip when it is served. The fields playing_, pending_, hold_ and cued_ together decide whether a
 * new cue is dropped, joins the running stinger or replaces it.
 */
#include "show_trans/player/player.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"

namespace show_trans::player {
namespace {

// The style the show prefers among equally good clips.
constexpr std::string_view kPreferredStyle = "rave";
// Ticks after an accent clip starts during which another decorative stinger
// is dropped.
constexpr std::uint64_t kAccentGuardTicks = 480;

std::vector<clip::Header> headers_of(const std::vector<clip::ClipInfo>& clips) {
  std::vector<clip::Header> headers;
  headers.reserve(clips.size());
  for (const clip::ClipInfo& info : clips) headers.push_back(info.header);
  return headers;
}

// Clips in library order whose first frame fits what is left of `budget`.
std::vector<bool> resident_set(const std::vector<clip::ClipInfo>& clips, std::uint64_t budget) {
  std::vector<bool> keep;
  keep.reserve(clips.size());
  for (const clip::ClipInfo& info : clips) {
    const clip::Header& h = info.header;
    // Four bytes per pixel, multiplied in 64 bits so that large sizes do not wrap. A clip without
    // frames costs nothing and is always kept.
    const std::uint64_t cost = h.frames > 0 ? std::uint64_t{h.width} * h.height * 4 : 0;
    // A clip that does not fit is skipped, and later ones may still fit: with a budget of 100,
    // costs of 60, 50 and 40 keep the first and the third.
    keep.push_back(cost <= budget);
    if (cost <= budget) budget -= cost;
  }
  return keep;
}

}  // namespace

std::expected<Player, std::string> Player::create(std::vector<clip::ClipInfo> clips, std::uint64_t seed,
                                                  Setup setup) {
  const bool threads = setup.inline_channels == nullptr;
  auto channels = threads ? std::make_shared<WorkerChannels>() : std::move(setup.inline_channels);
  auto workers = Workers::start(std::move(channels), threads);
  if (!workers) return std::unexpected(std::move(workers.error()));
  return Player(std::move(clips), seed, setup.budgets, std::move(*workers));
}

// The picker and the keep flags read the member clips_, because the parameter has been moved from
// by then; clips_ must therefore stay declared before them.
Player::Player(std::vector<clip::ClipInfo> clips, std::uint64_t seed, Budgets budgets,
               std::unique_ptr<Workers> workers)
    : clips_(std::move(clips)),
      picker_(headers_of(clips_), seed, kPreferredStyle),
      keep_(resident_set(clips_, budgets.resident)),
      budgets_(budgets),
      workers_(std::move(workers)) {}

void Player::log(std::string_view line) const { base::log_info(fmt::format("show-trans: {}", line)); }

std::optional<picker::Pick> Player::pick(std::uint32_t ms, TransitionReason reason) {
  auto chosen = picker_.pick(reason, mood_, ms);
  if (!chosen) return chosen;
  const std::string_view reason_name = showdirector::types::name(reason);
  std::string line = fmt::format("cue reason={} clip={} ms={} mood={}", reason_name,
                                 clips_[chosen->clip].header.id, ms, mood_);
  if (chosen->repeat_forced) line += fmt::format(" repeat_forced reason={} mood={}", reason_name, mood_);
  log(line);
  return chosen;
}

void Player::request(std::uint32_t ms, TransitionReason reason) {
  if (!is_accent_reason(reason)) return;
  const bool accent_guard = accent_at_ && ticks_ < *accent_at_ + kAccentGuardTicks;
  // An accent never queues behind other work: it is dropped while anything plays, waits or holds.
  if (accent_guard || playing_ || pending_ || hold_) return;
  pending_ = Request{ms, reason};
}

Cover Player::cue(std::uint32_t ms, TransitionReason reason) {
  if (is_accent_reason(reason)) {
    // The answer is the same whether the accent was queued or dropped.
    request(ms, reason);
    return {true, 0};
  }
  if (playing_ && playing_->phase == Phase::BeforeRelease) {
    // The new cut shares the running stinger: with release at 30 and frame at 12, 18 frames are
    // left until the release.
    const std::uint32_t left = playing_->plan.release > playing_->frame ? playing_->plan.release - playing_->frame : 0;
    return {true, picker::duration_ms(left)};
  }
  if (pending_ && !is_accent_reason(pending_->reason) && cued_) return {true, clips_[*cued_].header.cover_ms};
  if (hold_) return {false, 0};

  const auto chosen = pick(ms, reason);
  if (!chosen) return {false, 0};
  if (!has_pack(chosen->clip)) {
    // The pick stays in the picker's history; the pack is on its way for next time.
    want_pack(chosen->clip);
    return {false, 0};
  }
  // A stinger past its release covers nothing any more: the new one replaces
  // it on the next tick.
  playing_.reset();
  start_reason_.reset();
  shown_.reset();
  pending_ = Request{ms, reason};
  // Hands the pick to serve_request, which would otherwise pick a second time for the same cue.
  cued_ = chosen->clip;
  return {true, chosen->cover_ms};
}

std::expected<void, std::string> Player::start(std::size_t clip, TransitionReason reason) {
  if (playing_) return std::unexpected("begin while a stinger plays");
  touch(clip);
  const clip::Header& header = clips_[clip].header;
  // An accent has no cover to protect, so it starts in AfterRelease and a later cue may replace it
  // at any time.
  playing_ = Playing{header.accent ? Phase::AfterRelease : Phase::BeforeRelease, clip, sched::Plan::for_clip(header), 0};
  if (header.accent) accent_at_ = ticks_;
  start_reason_ = reason;
  return {};
}

}  // namespace show_trans::player
