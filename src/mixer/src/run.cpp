/*
 * Runs the thread that feeds the vmic ring, and starts and stops it as phone audio comes and goes.
 * push_phone_pcm notes the level, starts a phone mix if no engine runs, and queues the packet on
 * its lane. The mix thread works out from the clock how many frames are due and writes them to the
 * ring. Both sides share Live, with the stop request, the time of the last packet, the faders and
 * the ended mark. Runner's mutex guards running_ and settings_, and dropping running_ joins the
 * thread.
 */
#include "mixer/run.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

#include "base/thread.hpp"
#include "mixer/mix_stream.hpp"
#include "mixer/soft_clip.hpp"
#include "shell/app.hpp"

namespace mixer::run {

// Dropping it stops the engine.
struct Running {
  std::vector<ring::Writer> lanes;
  // Empty for a phone mix; status, mic_levels and stop_on act only when it is set.
  std::optional<Plan> plan;
  std::shared_ptr<Live> live;
  std::shared_ptr<base::Clock> clock;
  std::thread mix_thread;

  // The stop is asked for first, or the join could wait without end.
  ~Running() {
    live->stop.request_stop();
    if (mix_thread.joinable()) mix_thread.join();
  }
};

namespace {
using namespace std::chrono_literals;

using core::kBlockSamples;
constexpr std::size_t kBlockFrames = kBlockSamples / 2;
constexpr std::size_t kLaneCapacity = 38'400;  // 400 ms of stereo
constexpr std::size_t kLeadInSamples = 5'760;  // 60 ms of stereo
// A tap that falls this far behind is cut back to its newest audio.
constexpr std::uint64_t kTapBacklog = 3'840;
// Half of the limit, so that a tap just cut can fall another 20 ms behind before the next cut.
constexpr std::uint64_t kTapKeep = 1'920;
constexpr auto kFreshLevel = 250ms;
constexpr auto kWake = 5ms;

std::uint64_t ms_since(std::chrono::steady_clock::time_point start, base::Clock& clock) {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
  return since > 0 ? static_cast<std::uint64_t>(since) : 0;
}

// Phone mix: every due frame, in chunks of at most one block.
void mix_phone(vmic::Ring& ring, Engine& engine, std::uint64_t due) {
  std::array<float, kBlockSamples> bus;
  std::array<float, kBlockSamples> tapped;
  while (due > 0) {
    const std::size_t frames = static_cast<std::size_t>(std::min<std::uint64_t>(due, kBlockFrames));
    const std::span<float> out = std::span(bus).first(2 * frames);
    const bool guest_heard = engine.phone.take(out, false);
    if (engine.tap) {
      engine.tap->trim(engine.tap->unread() > kTapBacklog ? kTapKeep : engine.tap->unread());
      const std::span<float> extra = std::span(tapped).first(out.size());
      // read() is an argument here, so it has filled extra before the fill starts; the fill then
      // clears only the tail that the tap could not supply.
      std::fill(extra.begin() + static_cast<std::ptrdiff_t>(engine.tap->read(extra)), extra.end(), 0.0f);
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = soft_clip(out[i] + extra[i]);
    } else if (guest_heard) {
      // Lane 0 alone passes as it is: the ring clamps it.
      for (float& sample : out) sample = soft_clip(sample);
    }
    ring.write(out);
    due -= frames;
  }
}

// Returns null if the ring does not open or the thread does not start. The plan stays empty, which
// marks the result as a phone mix.
std::unique_ptr<Running> start_phone_mix(const Settings& settings, const people::GainTable& gains) {
  std::optional<vmic::Ring> ring = settings.open_ring();
  if (!ring) return nullptr;
  auto live = std::make_shared<Live>(settings.clock->now());
  std::vector<ring::Writer> writers;
  std::vector<people::Lane> lanes;
  for (int lane = 0; lane < 4; ++lane) {
    auto [writer, reader] = ring::ring(kLaneCapacity);
    writers.push_back(std::move(writer));
    lanes.push_back({std::move(reader)});
  }
  // std::function needs a copyable body; the thread is the only real owner.
  struct Job {
    vmic::Ring ring;
    Engine engine;
  };
  auto job =
      std::make_shared<Job>(Job{std::move(*ring), Engine{people::PhoneBus(std::move(lanes), gains), live,
                                                         nullptr, std::nullopt, settings.clock, settings.idle_limit}});
  auto thread = base::spawn_thread("mixer-mix", [job]() mutable {
    run(job->ring, job->engine);
    job.reset();  // unmaps the ring file
  });
  if (!thread) return nullptr;
  auto running = std::make_unique<Running>();
  running->lanes = std::move(writers);
  running->live = std::move(live);
  running->clock = settings.clock;
  running->mix_thread = std::move(*thread);
  return running;
}

// Queues one packet on a lane as stereo; a chunk that does not fit is dropped
// whole.
void queue(ring::Writer& lane, std::span<const float> samples, unsigned channels) {
  // Zero would divide by zero below and keep the loop from moving on.
  if (channels == 0) return;
  if (channels == 2) {
    // An odd last sample is left out, or left and right would be swapped for all that follows.
    const auto stereo = samples.first(samples.size() & ~std::size_t{1});
    if (lane.free_room() >= stereo.size()) lane.write(stereo);
    return;
  }
  std::array<float, kBlockSamples * 2> chunk;
  // One step gives at most 960 stereo samples, from 480 mono samples or from 1,920 of four
  // channels. So 1,000 mono samples become chunks of 960, 960 and 80.
  const std::size_t step = channels * kBlockSamples;
  for (std::size_t start = 0; start < samples.size(); start += step) {
    const auto part = samples.subspan(start, std::min(step, samples.size() - start));
    const std::size_t frames = part.size() / channels;
    for (std::size_t frame = 0; frame < frames; ++frame) {
      const float* in = &part[frame * channels];
      chunk[2 * frame] = in[0];
      chunk[2 * frame + 1] = channels == 1 ? in[0] : in[1];
    }
    lane.write(std::span(chunk).first(2 * frames));
  }
}

}  // namespace

void run(vmic::Ring& ring, Engine& engine) {
  // The clock starts before the lead-in, so that the time its write takes is
  // counted as due rather than lost.
  base::Clock& clock = *engine.clock;
  const auto start = clock.now();
  static constexpr std::array<float, kLeadInSamples> kLeadIn{};
  ring.write(kLeadIn);
  Live& live = *engine.live;
  // Frames written since the start. The lead-in is not counted, so the ring stays 60 ms ahead of
  // the clock.
  std::uint64_t done = 0;
  // Wakes on a 5 ms grid from the start: a late wake-up skips to the next
  // point of the grid.
  while (clock.sleep_until(start + kWake * ((clock.now() - start) / kWake + 1), live.stop.get_token())) {
    // Absolute: a late wake-up makes more due, and no drift builds up.
    const auto elapsed = static_cast<__int128>(std::chrono::nanoseconds(clock.now() - start).count());
    // 20 ms gives 20,000,000 * 48,000 / 1,000,000,000 = 960 frames in all, less those done. In 64
    // bits the product would overflow after about 53 hours.
    const __int128 due = std::max<__int128>(elapsed * 48'000 / 1'000'000'000 - done, 0);
    if (engine.full_mix) {
      // Only whole blocks go out; the rest stays due, as done does not count it.
      const auto blocks = static_cast<std::uint64_t>(due / kBlockFrames);
      for (std::uint64_t b = 0; b < blocks; ++b) engine.full_mix->block(ring, engine.phone, live);
      done += blocks * kBlockFrames;
      // Skips the idle check, so a full mix ends by a stop request only.
      continue;
    }
    mix_phone(ring, engine, static_cast<std::uint64_t>(due));
    done += static_cast<std::uint64_t>(due);
    const std::uint64_t now = ms_since(live.start, clock);
    const std::uint64_t last = live.last_packet.load();
    // A packet may be stamped after now was taken, and the subtraction would then wrap; hence the
    // first test.
    if (now > last && now - last > static_cast<std::uint64_t>(engine.idle_limit.count())) break;
  }
  ring.silence();
  // Set last, once the ring is silent: push_phone_pcm takes it as leave to drop this engine and
  // start another.
  live.ended.store(true);
}

Runner::Runner() = default;

Runner::~Runner() { shutdown(); }

std::shared_ptr<Runner> runner_of(shell::App& app) { return app.state_or_make<Runner>(); }

void Runner::configure(Settings settings) {
  std::lock_guard lock(mutex_);
  settings_ = std::move(settings);
}

std::vector<std::optional<float>> Runner::mic_levels() {
  std::lock_guard lock(mutex_);
  if (!running_ || !running_->plan) return {};
  const bool fresh = people::now_ms() - std::min(people::now_ms(), people_.mic_at.load()) <
                     static_cast<std::uint64_t>(kFreshLevel.count());
  std::vector<std::optional<float>> levels;
  if (running_->plan->main_mic) levels.push_back(fresh ? people_.mic_level[0].load() : 0.0f);
  for (std::size_t k = 0; k < running_->plan->extra_mics; ++k)
    levels.push_back(fresh && k <= 2 ? people_.mic_level[k + 1].load() : 0.0f);
  return levels;
}

std::optional<Status> Runner::status() {
  std::lock_guard lock(mutex_);
  if (!running_ || !running_->plan) return std::nullopt;
  return Status{running_->plan->devices, false};
}

void Runner::stop_on() {
  std::lock_guard lock(mutex_);
  // A phone mix has no plan and keeps running.
  if (running_ && running_->plan) running_.reset();
}

void Runner::set_faders(const Faders& faders, const Ducking& ducking) {
  std::lock_guard lock(mutex_);
  if (!running_) return;
  Live& live = *running_->live;
  for (std::size_t i = 0; i < faders.size(); ++i) {
    // Each value is stored by itself, so the mix may see new and old ones together for a moment.
    live.faders[i].level.store(faders[i].level);
    live.faders[i].muted.store(faders[i].muted);
  }
  live.voice_music.store(ducking.voice_music);
  live.voice_effects.store(ducking.voice_effects);
  live.effects_music.store(ducking.effects_music);
}

void Runner::shutdown() {
  std::lock_guard lock(mutex_);
  running_.reset();
}

void Runner::push_phone_pcm(unsigned lane, std::span<const float> samples, unsigned channels) {
  if (lane > 3) return;
  double energy = 0.0;
  for (const float x : samples) energy += static_cast<double>(x) * x;
  const double rms = samples.empty() ? 0.0 : std::sqrt(energy / static_cast<double>(samples.size()));
  // Level and stamp are set before the engine is looked at, so they hold even when none can start.
  people_.guest_level[lane].store(static_cast<float>(std::min(rms, 1.0)));
  people_.guest_at[lane].store(people::now_ms());

  std::lock_guard lock(mutex_);
  // An idle phone mix has left its loop but still holds its lanes; it must go first, or the packet
  // would be queued for no reader.
  if (running_ && !running_->plan && running_->live->ended.load()) running_.reset();
  if (!running_) {
    running_ = start_phone_mix(settings_, people_.guest_gain);
    if (!running_) return;
  }
  queue(running_->lanes[lane], samples, channels);
  Running& running = *running_;
  // Stamped even if the packet was empty or dropped, since it still shows that the phone is
  // sending.
  running.live->last_packet.store(ms_since(running.live->start, *running.clock));
}

}  // namespace mixer::run
