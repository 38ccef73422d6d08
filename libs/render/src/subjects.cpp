/*
 * Turns swap requests into one running swap at a time, and supplies the length, weights and point
 * morph a swap needs. Swapper moves a name through three stages: ask puts it in queued, start
 * turns queued into active, and tick walks active to its end, changing current at the halfway
 * point. A queued swap waits until start is called, and requests that arrive while one is queued
 * or active are dropped.
 */
#include "render/detail/subjects.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <fmt/format.h>

#include "base/log.hpp"
#include "core/curves.hpp"
#include "core/subject.hpp"

namespace render::subjects {

using core::smooth;

std::optional<SubjectRequest> director_request(const core::fx_channels::Forced& forced) {
  if (!forced.swap) return std::nullopt;
  // The beat is kept as its raw bits, so the same name at another beat is a new request and the
  // comparison in ask is exact.
  return SubjectRequest{*forced.swap, std::bit_cast<std::uint32_t>(forced.swap_beat)};
}

std::optional<std::string> Swapper::ask(std::span<const core::scene::Subject> subjects,
                                        const std::optional<SubjectRequest>& request) {
  if (!request || request == last) return std::nullopt;
  // Stored before the checks below, so a request turned down there is not tried again on the next
  // call.
  last = request;
  const std::string name = core::subject::is_base(request->name) ? "back" : request->name;
  if (active || queued || name == current) return std::nullopt;
  const bool known = name == "back" || std::ranges::any_of(subjects, [&](const core::scene::Subject& subject) {
                       return subject.id == name;
                     });
  if (!known) {
    if (warned.insert(name).second) base::log_error(fmt::format("swap: no subject {} in this scene, line ignored", name));
    return std::nullopt;
  }
  queued = name;
  return queued;
}

void Swapper::start(float beats, float bars) {
  if (!queued) return;
  // The start is rounded up to a multiple of four beats: 5 becomes 8, while 8 stays 8.
  active = Active{*queued, std::ceil(beats / 4.0f) * 4.0f, bars * 4.0f, false};
  queued.reset();
  base::log_info(fmt::format("swap: to {} from beat {:.1f} over {:.1f} bars", active->target, active->start, bars));
}

Tick Swapper::tick(float beats) {
  if (!active || beats < active->start) return {};
  const float p = std::clamp((beats - active->start) / std::max(active->length, 0.001f), 0.0f, 1.0f);
  Tick tick{TickState::Running, p};
  // Crossing is reported once, even when a late call jumps straight to p = 1 and ends the swap
  // too.
  if (p >= 0.5f && !active->crossed) {
    active->crossed = true;
    current = active->target;
    tick.state = TickState::Crossing;
  }
  if (p >= 1.0f) active.reset();
  return tick;
}

std::shared_ptr<MorphChannel> spawn_points(base::ThreadKeeper& threads, std::shared_ptr<PointCache> cache,
                                           std::filesystem::path from, std::filesystem::path to) {
  auto channel = std::make_shared<MorphChannel>();
  threads.spawn_or_panic(
      "swap morph", [cache = std::move(cache), channel, from = std::move(from), to = std::move(to)] {
        // Closed however the thread ends, so the swap never waits on a thread that is gone.
        struct CloseOnExit {
          MorphChannel& channel;
          ~CloseOnExit() { channel.close(); }
        } close_on_exit{*channel};
        auto morph = cache->morph(from, to);
        channel->send(morph ? MorphOutcome(**morph) : std::unexpected(std::move(morph.error())));
      });
  return channel;
}

float swap_bars(std::span<const core::scene::Subject> subjects, std::string_view queued,
                std::string_view current) {
  const auto subject = std::ranges::find_if(subjects, [&](const core::scene::Subject& s) {
    return s.id == queued || s.id == current;
  });
  const float bars = subject != subjects.end() && subject->bars ? *subject->bars : 2.0f;
  return std::clamp(bars, 1.0f, 4.0f);
}

std::array<float, 2> morph_weights(float p) {
  // The first ramp spans p from 0.1 to 0.8; the second weight rises until 0.1 and falls from 0.85.
  return {smooth((p - 0.1f) / 0.7f), smooth(p / 0.1f) * (1.0f - smooth((p - 0.85f) / 0.15f))};
}

}  // namespace render::subjects
