#include "player_engine/clips/clip_playback.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/log.hpp"

namespace player_engine {
namespace {

using namespace std::chrono_literals;
using Duration = base::Clock::Duration;
using Instant = base::Clock::Instant;

constexpr Duration kFirstStep = 33ms;
constexpr Duration kLeastStep = 1ms;
constexpr Duration kLeastSoundMove = 30ms;
constexpr Duration kMostSoundMove = 1s;
constexpr Duration kFocusEndMargin = 150ms;
constexpr double kFocusRise = 0.4;   // seconds from 0 to 1
constexpr double kFocusFall = 0.35;  // seconds from 1 to 0

Duration ticks_100ns(std::uint64_t ticks) {
  constexpr std::uint64_t kMostTicks = (std::uint64_t{1} << 62) / 100;  // far beyond any clip
  return Duration(static_cast<std::int64_t>(std::min(ticks, kMostTicks)) * 100);
}

std::uint64_t minus_or_zero(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// 255 x elapsed / fade, rounded, at most 255.
std::uint8_t fade_level(Duration elapsed) {
  const std::int64_t ns = std::clamp(elapsed.count(), std::int64_t{0}, kFadeTime.count());
  const std::int64_t fade = kFadeTime.count();
  return static_cast<std::uint8_t>((255 * ns + fade / 2) / fade);
}

double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

ClipPlayback::ClipPlayback(ClipStageParts parts) : parts_(std::move(parts)) {}

void ClipPlayback::play(Play cmd, Instant now) {
  std::string error;
  if (const auto* unopened = std::get_if<Unopened>(&cmd.media)) error = fmt::format("{} was not opened", unopened->path);
  else if (const auto* failed = std::get_if<std::string>(&cmd.media)) error = *failed;
  if (!error.empty()) {
    if (clip_) let_go(*clip_);
    clip_.reset();
    base::log_error(fmt::format("cannot open clip: {}", error));
    parts_.write_state(PlayerState{.playing = false, .path = std::nullopt, .error = error, .plays = 0});
    return;
  }
  DecoderPtr decoder = std::move(std::get<DecoderPtr>(cmd.media));

  if (clip_) {
    if (std::optional<Outro> outro = make_outro(*clip_, now)) outro_ = std::move(outro);
    clip_.reset();
  }
  const Instant start = now + kClipStartLead;
  const std::shared_ptr<const player::setup::CameraSetup> camera_setup = parts_.ctl->setup();
  const player::setup::PowerClip* power = camera_setup->power_clip_for(cmd.path);
  parts_.new_clip(!parts_.no_keys->contains(cmd.path), power != nullptr);
  parts_.on_air(cmd.path);
  const std::uint64_t duration = decoder->duration_100ns();
  // On a test's held clock the loop waits for each decoded frame, so that the
  // real decoding speed does not show in the held time.
  const bool held_time = parts_.clock != base::system_clock();
  ahead::Ahead ahead = ahead::Ahead::start(threads_, std::move(decoder), cmd.looping, held_time);
  ++plays_;
  clip_.emplace(Clip{
      .first_pts = std::nullopt,
      .ends = duration != 0 && !cmd.looping,
      .duration = duration,
      .ahead = std::move(ahead),
      .shown = std::nullopt,
      .pending = std::nullopt,
      .start = start,
      .base = start,
      .step = kFirstStep,
      .last_pts = 0,
      .play = plays_,
      .pack = power ? power->pack : nullptr,
      .looping = cmd.looping,
      .power = power != nullptr,
      .cut_out = power && power->behind,
  });
  parts_.write_state(PlayerState{.playing = true, .path = cmd.path, .error = std::nullopt, .plays = plays_});
}

void ClipPlayback::stop(Instant now) {
  if (clip_) {
    // As for a new Play: a clip cut without a fade leaves a running outro be.
    if (std::optional<Outro> outro = make_outro(*clip_, now)) outro_ = std::move(outro);
    clip_.reset();
  }
  parts_.write_state(PlayerState{});
}

void ClipPlayback::end_clip(Instant now) {
  outro_ = make_outro(*clip_, now);
  clip_.reset();
  parts_.write_state(PlayerState{});
}

std::optional<ClipPlayback::Outro> ClipPlayback::make_outro(Clip& clip, Instant now) {
  std::optional<vcam_core::DecodedFrame> shown = std::move(clip.shown);
  let_go(clip);
  if (!shown || !parts_.ctl->setup()->wanted() || !parts_.camera_has_frame() || kFadeTime == Duration::zero())
    return std::nullopt;  // nothing to fade to: the clip is simply cut
  return Outro{std::move(*shown), now};
}

void ClipPlayback::let_go(Clip& clip) {
  clip.pending.reset();
  clip.shown.reset();
  clip.pack.reset();
  clip.ahead.close();
}

void ClipPlayback::drop_now() {
  if (clip_) let_go(*clip_);
  clip_.reset();
  outro_.reset();
}

ClipPlayback::Look ClipPlayback::receive(Clip& clip) {
  ahead::Results& results = clip.ahead.results();
  std::optional<ahead::Decoded> got;
  if (clip.ahead.wait()) {
    got = results.recv();
  } else {
    got = results.try_recv();
    if (!got && !results.closed()) return {Look::Kind::Pending};
    if (!got) got = results.try_recv();  // an item sent just before the close
  }
  if (!got) return {Look::Kind::Ended};  // the decode thread is gone
  if (!*got) return {Look::Kind::Error, std::move(got->error())};
  if (!**got) return {Look::Kind::Ended};

  vcam_core::DecodedFrame frame = std::move(***got);
  const std::uint64_t p = frame.pts;
  if (!clip.first_pts) clip.first_pts = p;
  if (p > clip.last_pts && clip.last_pts >= *clip.first_pts)
    clip.step = std::max(ticks_100ns(p - clip.last_pts), kLeastStep);
  clip.last_pts = p;
  clip.pending = Pending{std::move(frame), clip.base + ticks_100ns(minus_or_zero(p, *clip.first_pts))};
  return {Look::Kind::Due};
}

ClipPlayback::Look ClipPlayback::look(Clip& clip) {
  if (clip.pending) return {Look::Kind::Due};
  if (clip.ended) return {Look::Kind::Ended};
  Look got = receive(clip);
  if (got.kind != Look::Kind::Ended || !clip.looping) return got;
  // Start over: the next pass is due one step after the last frame of this one.
  const std::uint64_t pass = clip.first_pts ? minus_or_zero(clip.last_pts, *clip.first_pts) : clip.last_pts;
  clip.base += ticks_100ns(pass) + clip.step;
  clip.first_pts.reset();
  return receive(clip);
}

std::optional<ClipDue> ClipPlayback::next_due(Instant now) {
  if (!clip_) return ClipDue{ClipDue::Kind::Ended, {}};
  Look got = look(*clip_);
  switch (got.kind) {
    case Look::Kind::Due: return ClipDue{ClipDue::Kind::At, clip_->pending->due};
    case Look::Kind::Pending: return ClipDue{ClipDue::Kind::Pending, {}};
    case Look::Kind::Ended:
      // Ended at once, also before the clip started, so the loop never spins
      // on a clip that has nothing more to show.
      end_clip(now);
      return ClipDue{ClipDue::Kind::Ended, {}};
    case Look::Kind::Error: break;
  }
  const std::string message = fmt::format("clip decode failed: {}", got.error);
  let_go(*clip_);
  clip_.reset();
  base::log_error(message);
  parts_.write_state(PlayerState{.playing = false, .path = std::nullopt, .error = message, .plays = 0});
  return std::nullopt;
}

bool ClipPlayback::started(Instant now) const { return clip_ && (clip_->shown || now >= clip_->base); }

std::optional<ClipPicture> ClipPlayback::take_due(Instant now, bool all) {
  if (!clip_) return std::nullopt;
  Clip& clip = *clip_;
  if (!clip.pending) {
    const Look got = look(clip);
    if (got.kind == Look::Kind::Ended) {
      end_clip(now);
      return std::nullopt;
    }
    if (got.kind != Look::Kind::Due) return std::nullopt;  // an error here ends the clip at a later look
  }
  if (clip.pending->due > now) return std::nullopt;

  vcam_core::DecodedFrame taken = std::move(clip.pending->frame);
  Instant taken_due = clip.pending->due;
  clip.pending.reset();
  while (all) {
    const Look got = look(clip);
    if (got.kind == Look::Kind::Ended) clip.ended = true;
    if (got.kind != Look::Kind::Due || clip.pending->due > now) break;
    clip.ahead.give_back(std::move(taken));  // passed over
    taken = std::move(clip.pending->frame);
    taken_due = clip.pending->due;
    clip.pending.reset();
  }
  if (clip.shown) clip.ahead.give_back(std::move(*clip.shown));
  clip.shown = std::move(taken);
  clip.shown_due = taken_due;
  return picture(clip, now);
}

std::uint8_t ClipPlayback::fade_in(const Clip& clip, Instant now) const {
  return fade_level(now > clip.start ? now - clip.start : Duration::zero());
}

ClipPicture ClipPlayback::picture(const Clip& clip, Instant now) const {
  return ClipPicture{&*clip.shown, fade_in(clip, now)};
}

std::optional<ClipPicture> ClipPlayback::shown_picture(Instant now) const {
  if (!clip_ || !clip_->shown) return std::nullopt;
  return picture(*clip_, now);
}

std::optional<ClipPicture> ClipPlayback::outro_picture(Instant now) {
  if (!outro_) return std::nullopt;
  const Duration t = now > outro_->began ? now - outro_->began : Duration::zero();
  const std::uint8_t faded = fade_level(t);
  if (t >= kFadeTime || faded == 255) {
    outro_.reset();
    return std::nullopt;
  }
  return ClipPicture{&outro_->frame, static_cast<std::uint8_t>(255 - faded)};
}

void ClipPlayback::sound(const Sound& cmd, Instant now) {
  (void)now;
  if (!clip_ || clip_->play != cmd.play) return;
  Clip& clip = *clip_;
  const Duration position = cmd.position;
  if (position > cmd.reported_at.time_since_epoch()) return;
  const Instant sound_start = cmd.reported_at - position;
  const bool earlier = sound_start < clip.base;
  const Duration d = earlier ? clip.base - sound_start : sound_start - clip.base;
  const bool shown = clip.shown.has_value();
  if (shown && (d < kLeastSoundMove || d > kMostSoundMove)) return;

  const Instant played_at = clip.start - kClipStartLead;
  if (clip.pending) clip.pending->due = sound_start + (clip.pending->due - clip.base);
  if (!shown) clip.start = cmd.reported_at;
  clip.base = sound_start;

  const auto ms = [](Duration x) { return std::chrono::duration_cast<std::chrono::milliseconds>(x).count(); };
  if (shown) {
    base::log_info(fmt::format("clip picture moved {} ms {} to follow its sound", ms(d), earlier ? "earlier" : "later"));
  } else {
    const Duration after = cmd.reported_at > played_at ? cmd.reported_at - played_at : Duration::zero();
    base::log_info(fmt::format("clip sound reported {} ms after play at {} ms in", ms(after), ms(position)));
  }
}

ClipShares ClipPlayback::shares(Instant now) {
  const double dt = last_tick_ && now > *last_tick_ ? seconds(now - *last_tick_) : 0.0;
  last_tick_ = now;
  const bool showing = started(now);

  ClipShares out;
  if (showing) {
    out.cut_out = clip_->cut_out;
    out.pack = clip_->pack;
    // The pack dresses the picture on show, so it keeps that picture's time:
    // when decoding falls behind the clock, the clip runs past its length and
    // the pack must not end before it.
    const Instant at = clip_->shown ? std::min(now, clip_->shown_due) : now;
    out.ms = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(at > clip_->start ? at - clip_->start : Duration::zero())
            .count());
  }

  const auto rise = [&] { level_ = std::min(level_ + dt / kFocusRise, 1.0); };
  const auto fall = [&] { level_ = std::max(level_ - dt / kFocusFall, 0.0); };
  if (!(parts_.ctl->setup()->settings.power_focus && showing && clip_->power)) {
    fall();
    if (level_ == 0) fading_out_.reset();
  } else if (fading_out_ == clip_->play) {
    fall();
  } else if (!clip_->ends) {
    rise();
  } else {
    const std::uint64_t length =
        clip_->first_pts ? minus_or_zero(clip_->duration, *clip_->first_pts) : clip_->duration;
    const Instant end = clip_->base + ticks_100ns(length);
    const double r = end > now + kFocusEndMargin ? seconds(end - now - kFocusEndMargin) : 0.0;
    if (r > level_ * kFocusFall) {
      rise();
    } else {
      fall();
      fading_out_ = clip_->play;
    }
  }
  const double a = std::clamp(level_, 0.0, 1.0);
  out.blur = static_cast<std::uint8_t>(std::lround(128 * a * a * (3 - 2 * a)));
  return out;
}

}  // namespace player_engine
