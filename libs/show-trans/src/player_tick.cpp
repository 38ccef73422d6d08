// The player's per-frame step, run by the compose loop once per composed frame.
#include <algorithm>

#include <fmt/format.h>

#include "show_trans/player/player.hpp"

namespace show_trans::player {
namespace {

constexpr std::size_t kReasons = 4;
// Frames decoded ahead of the one on screen.
constexpr std::uint32_t kDecodeAhead = 8;

// Each reason owns a block of kPreloadFrames slots, so reason 2, frame 1 lands in slot 2 *
// kPreloadFrames + 1. The enumerators must therefore run from 0 without gaps.
std::size_t preload_slot(TransitionReason reason, std::uint32_t frame) {
  return static_cast<std::size_t>(reason) * kPreloadFrames + frame;
}

}  // namespace

// The order matters: replies are drained first, so a pack that arrives now can start its clip in
// this same tick, and a clip started now also shows its first frame now. Preloading and warming
// run only when nothing plays, waits or holds.
void Player::tick(Sink& sink) {
  if (std::exchange(clear_slots_, false)) clear_all_slots(sink);
  drain_loader();
  drain_decoder();
  ++ticks_;
  // pending_ is emptied before the call because serve_request may set it again while the pack is
  // still loading.
  if (!playing_ && pending_) serve_request(*std::exchange(pending_, std::nullopt));
  if (hold_) {
    // A hold set in this tick is counted down at once: 15 becomes 14 now, reaches 0 fourteen ticks
    // later and is cleared on the tick after that.
    if (*hold_ > 0) --*hold_;
    else hold_.reset();
  }
  if (playing_) {
    play_frame(sink);
    return;
  }
  sink.show(false, 0);
  shown_.reset();
  start_reason_.reset();
  if (!pending_ && !hold_) {
    preload_step(sink);
    warm_step();
  }
}

void Player::clear_all_slots(Sink& sink) {
  if (clips_.empty()) return;
  const clip::Header& first = clips_.front().header;
  const FrameBuffer zeros(std::size_t{first.width} * first.height * 4, 0);
  for (std::size_t slot = 0; slot < kSinkSlots; ++slot) sink.write(slot, zeros);
}

void Player::serve_request(const Request& request) {
  // Taking cued_ here also clears it, so an old pick cannot leak into a later request.
  std::optional<std::size_t> clip = std::exchange(cued_, std::nullopt);
  if (!clip) {
    if (const auto chosen = pick(request.ms, request.reason)) clip = chosen->clip;
  }
  if (clip && has_pack(*clip)) {
    start(*clip, request.reason);
    return;
  }
  if (!clip || pack_failed(*clip)) {
    const std::string_view reason_name = showdirector::types::name(request.reason);
    if (is_accent_reason(request.reason)) {
      log(fmt::format("cue reason={} clip=none ms={} mood={} accent skipped", reason_name, request.ms, mood_));
      return;
    }
    // Nothing covers the cut: the change waits half its length, in ticks.
    log(fmt::format("cue reason={} clip=none ms={} mood={}: holding the change to start + {} ms", reason_name,
                    request.ms, mood_, request.ms / 2));
    // Half of ms at 60 ticks per second, rounded to the nearest tick: 500 ms give (30000 + 1000) /
    // 2000 = 15 ticks.
    hold_ = static_cast<std::uint32_t>((std::uint64_t{request.ms} * 60 + 1000) / 2000);
    return;
  }
  // Tried again on every tick until the pack arrives.
  want_pack(*clip);
  cued_ = clip;
  pending_ = request;
}

void Player::play_frame(Sink& sink) {
  Playing& play = *playing_;
  // The position advances even when no picture is ready, so a slow decoder costs frames but never
  // stretches the clip.
  const std::uint32_t i = play.frame++;
  if (i == play.plan.release) play.phase = Phase::AfterRelease;
  const std::uint32_t src = play.plan.src(i);
  const bool last = std::uint64_t{i} + 1 >= play.plan.length;
  const std::uint32_t frames = clips_[play.clip].header.frames;

  const auto& entry = preload_[static_cast<std::size_t>(*start_reason_)];
  // Only a complete set of opening frames counts; with a partial one, every frame comes through
  // the decoder.
  const bool preloaded = entry && entry->clip == play.clip && entry->written == std::min(frames, kPreloadFrames);
  if (const auto open = packs_.find(play.clip); open != packs_.end() && frames > 0) {
    touch(play.clip);
    const SharedPack pack = open->second;
    const std::uint32_t first = preloaded ? std::max(src, kPreloadFrames) : src;
    // Stops at the clip's last frame: with 55 frames, src 10 asks for frames up to 18 and src 50
    // for frames up to 54.
    const std::uint32_t end = std::min(frames - 1, src + kDecodeAhead);
    for (std::uint32_t f = first; f <= end; ++f) ask(play.clip, pack, f);
  }

  std::optional<std::size_t> slot;
  if (src < kPreloadFrames && preloaded) {
    slot = preload_slot(*start_reason_, src);
  } else if (shown_ && shown_->clip == play.clip && shown_->frame == src) {
    // A repeated source frame, such as the held last one, is already in its slot and needs no new
    // write.
    slot = shown_->slot;
  } else if (auto frame = take_decoded(play.clip, src)) {
    flip_ = !flip_;
    const std::size_t playback = kPlaybackSlot + (flip_ ? 1 : 0);
    const bool written = sink.write(playback, *frame);
    spare_.push_back(std::move(*frame));
    if (written) slot = playback;
  }
  if (slot) {
    shown_ = Shown{*slot, play.clip, src};
    sink.show(true, *slot);
  } else if (shown_) {
    // Late: the previous frame stays on screen; the timing does not wait.
    sink.show(true, shown_->slot);
  } else {
    sink.show(false, 0);
  }
  // Must come last, since `play` refers into playing_. The final picture stays up until the next
  // tick hides it.
  if (last) playing_.reset();
}

void Player::preload_step(Sink& sink) {
  // Looks after one reason per call, in turn, so each reason comes round on every fourth idle
  // tick.
  const auto reason = static_cast<TransitionReason>(preload_turn_++ % kReasons);
  const auto clip = picker_.peek(reason, mood_);
  if (!clip) return;
  auto& entry = preload_[static_cast<std::size_t>(reason)];
  // The same clip keeps its progress under a new mood; a different clip starts again from frame 0.
  if (entry && entry->clip == *clip) entry->mood = mood_;
  else entry = Preload{mood_, *clip, 0};

  if (entry->written >= std::min(clips_[*clip].header.frames, kPreloadFrames)) return;
  const SharedPack pack = want_pack(*clip);
  if (!pack) return;
  // `written` is both the number of frames stored and the next frame to fetch. It grows only after
  // a successful write, so a failed frame is decoded and tried again.
  if (auto frame = take_decoded(*clip, entry->written)) {
    const bool written = sink.write(preload_slot(reason, entry->written), *frame);
    spare_.push_back(std::move(*frame));
    if (written) ++entry->written;
  } else {
    ask(*clip, pack, entry->written);
  }
}

}  // namespace show_trans::player
