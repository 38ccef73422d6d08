/*
 * Builds one block of the full mix from the microphones, music, effects, chat and stage, and sends
 * it to the outputs. `mix_block` gathers the sources into zeroed buffers, works out the ducking,
 * mixes the stream, and then feeds chat, monitor and tap. Sources that run late give silence and
 * those with a long backlog are cut, so a block is made without waiting. Drift, ducking and meter
 * state lives in `OnEnds` from block to block.
 */
#include "mixer/full_mix.hpp"

#include <algorithm>
#include <cmath>

#include "mixer/soft_clip.hpp"

namespace mixer::run {
namespace {
using core::kBlockSamples;
using Buffer = std::array<float, kBlockSamples>;

// A source that falls this far behind is cut back to its newest audio.
constexpr std::uint64_t kBacklog = 3'840;
// Four blocks stay after a cut, so the next reads are not short at once.
constexpr std::uint64_t kKeep = 1'920;
// The chat source plays once this much waits, is checked every half second,
// and is cut back to this low point when its backlog stayed high.
constexpr std::uint64_t kChatPrime = 1'920;
// Compared with `>`, so the check comes due at 48,000 delivered samples, which is 100 full blocks
// of 480.
constexpr std::uint64_t kChatWindow = 47'999;
constexpr std::uint64_t kChatLowPoint = 1'440;
constexpr std::uint64_t kMeterBlocks = 10;

// Indexes into `live.peaks`; the order decides which cell each meter lands in.
enum PeakCell : std::size_t { MusicBus, MicBus, EffectsBus, ChatBus, Mix, ChatOutput, StageBus };

// Up to one block from `reader` after cutting a long backlog; zeros for the rest.
void read_fresh(ring::Reader& reader, core::Block out) {
  if (reader.unread() > kBacklog) reader.trim(kKeep);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(reader.read(out)), out.end(), 0.0f);
}

float energy(core::ConstBlock samples) {
  float sum = 0.0f;
  for (const float x : samples) sum += x * x;
  return sum;
}

// Taken once per block, so that ducking, stream and outputs all work with the same fader values.
Faders faders_of(const Live& live) {
  Faders faders;
  for (std::size_t i = 0; i < faders.size(); ++i)
    faders[i] = {live.faders[i].level.load(), live.faders[i].muted.load()};
  return faders;
}

void mix_mics(OnEnds& ends, people::PhoneBus& phone, const people::Tables& people, core::Block bus) {
  if (ends.main_mic) {
    read_fresh(*ends.main_mic, bus);
    // Measured before the gain and before guests are added, so the meter shows the microphone's
    // own level.
    ends.meter.energy[0] += energy(bus);
    if (const auto gain = people.mic_gain.get(0))
      for (float& x : bus) x *= *gain;
    // A real microphone is chosen, so the streamer's phone is not used as one.
    Buffer guests{};
    if (phone.take(guests, true))
      for (std::size_t i = 0; i < kBlockSamples; ++i) bus[i] += guests[i];
  } else {
    // With no main microphone the phone fills the bus itself. The result can be ignored because
    // the bus arrives zeroed.
    phone.take(bus, false);
  }
  Buffer extra;
  for (std::size_t k = 0; k < ends.extra_mics.size(); ++k) {
    read_fresh(ends.extra_mics[k], extra);
    float gain = 1.0f;
    // Cell 0 belongs to the main microphone, so extras use cells 1 to 3. Any further extra is
    // mixed at gain 1 and has no meter.
    if (k <= 2) {
      ends.meter.energy[k + 1] += energy(extra);
      gain = people.mic_gain.get(k + 1).value_or(1.0f);
    }
    for (std::size_t i = 0; i < kBlockSamples; ++i) bus[i] += extra[i] * gain;
  }
}

// Publishes the root mean square over ten blocks (4,800 samples), capped at 1, then starts a new
// sum. The time is stored after the levels.
void meter(Meter& meter, people::Tables& people) {
  if (++meter.blocks < kMeterBlocks) return;
  const auto samples = static_cast<float>(meter.blocks * kBlockSamples);
  for (std::size_t cell = 0; cell < meter.energy.size(); ++cell)
    people.mic_level[cell].store(std::min(std::sqrt(meter.energy[cell] / samples), 1.0f));
  meter.energy.fill(0.0f);
  meter.blocks = 0;
  people.mic_at.store(people::now_ms());
}

// Reads the chat source, holding its backlog near a small low point.
void read_chat(ring::Reader& chat, ChatDrift& drift, core::Block bus) {
  std::uint64_t unread = chat.unread();
  if (!drift.flowing) {
    // Still building up: the bus keeps the zeros it came with.
    if (unread < kChatPrime) return;
    drift = {true, 0, unread};
  }
  drift.smallest_backlog = std::min(drift.smallest_backlog, unread);
  if (drift.delivered > kChatWindow) {
    if (drift.smallest_backlog > kBacklog) {
      // The smallest backlog of the window is audio that was never needed, so only that part is
      // removed, down to the low point. With 6,000 unread and a smallest backlog of 5,000, 2,440
      // samples stay. Rounding to an even number keeps left and right in step.
      chat.trim(unread - (drift.smallest_backlog & ~std::uint64_t{1}) + kChatLowPoint);
      unread = chat.unread();
    }
    drift.smallest_backlog = ChatDrift::kNone;
    drift.delivered = 0;
  }
  const std::size_t taken =
      chat.read(bus.first(static_cast<std::size_t>(std::min<std::uint64_t>(unread, kBlockSamples))));
  // A short read means the source stopped: it builds up again before playing.
  if (taken < kBlockSamples) drift.flowing = false;
  drift.delivered += taken;
}

void write_outputs(OnEnds& ends, const Buffer& chat, const Buffer& stage, core::ConstBlock mixed, const Faders& faders,
                   Live& live) {
  const float g_chat = core::fader_gain(faders, Channel::Chat);
  const float g_stage = core::fader_gain(faders, Channel::Stage);
  // The stage goes to the monitor when there is one, otherwise into the chat output, never both.
  const bool stage_in_chat = ends.stage_to_chat && !ends.monitor;
  Buffer out;
  for (std::size_t i = 0; i < kBlockSamples; ++i) {
    const float a = chat[i] * g_chat;
    const float b = stage_in_chat ? stage[i] * g_stage : 0.0f;
    // Chat on its own is only clamped and stays unbent up to full scale; the soft clip is for
    // samples where stage sound is added.
    out[i] = b == 0.0f ? (std::isfinite(a) ? std::clamp(a, -1.0f, 1.0f) : 0.0f) : soft_clip(a + b);
  }
  // A block that does not fit whole is dropped, so the output never receives part of one. The peak
  // is raised either way.
  if (ends.chat_out.free_room() >= kBlockSamples) ends.chat_out.write(out);
  core::raise_peak(live.peaks[ChatOutput], core::peak(out));

  if (ends.monitor) {
    Buffer monitor;
    // With `stage_to_chat` off the monitor still receives blocks, filled with silence.
    for (std::size_t i = 0; i < kBlockSamples; ++i)
      monitor[i] = ends.stage_to_chat ? soft_clip(stage[i] * g_stage) : 0.0f;
    if (ends.monitor->free_room() >= kBlockSamples) ends.monitor->write(monitor);
  }
  if (ends.tap_on && ends.tap_on->load() && ends.tap.free_room() >= kBlockSamples) ends.tap.write(mixed);
}

}  // namespace

void mix_block(OnEnds& ends, people::PhoneBus& phone, Live& live, people::Tables& people, core::Block mixed) {
  const Faders faders = faders_of(live);
  const duck::Ducking switches{live.voice_music.load(), live.voice_effects.load(), live.effects_music.load()};
  Buffer mic{}, music{}, effects{}, chat{}, stage{};

  mix_mics(ends, phone, people, mic);
  meter(ends.meter, people);
  read_fresh(ends.music, music);
  read_fresh(ends.effects, effects);
  read_chat(ends.chat, ends.chat_drift, chat);
  ends.stage_jitter.pull(ends.stage, stage);

  // Both levels are taken after the fader, so a muted microphone or muted effects do not duck the
  // music.
  const float voice = core::peak(mic) * core::fader_gain(faders, Channel::Mic);
  const float effects_level = core::peak(effects) * core::fader_gain(faders, Channel::Effects);
  const duck::Ramp ramp = duck::step(ends.ducking, voice, effects_level, switches);
  const core::StreamPeaks peaks = core::mix_stream({mic, music, effects, stage}, ramp.from, ramp.to, faders, mixed);

  // Must follow `mix_stream`, which fills `mixed`, because the tap gets a copy of it.
  write_outputs(ends, chat, stage, mixed, faders, live);
  core::raise_peak(live.peaks[MusicBus], peaks.music);
  core::raise_peak(live.peaks[MicBus], peaks.mic);
  core::raise_peak(live.peaks[EffectsBus], peaks.effects);
  core::raise_peak(live.peaks[ChatBus], core::peak(chat));
  core::raise_peak(live.peaks[Mix], peaks.mix);
  core::raise_peak(live.peaks[StageBus], core::peak(stage));
}

void OnEndsMix::block(vmic::Ring& ring, people::PhoneBus& phone, Live& live) {
  std::array<float, kBlockSamples> mixed;
  mix_block(ends_, phone, live, people_, mixed);
  ring.write(mixed);
}

}  // namespace mixer::run
