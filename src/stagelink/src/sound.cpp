/*
 * Plays a stage's sound through this computer's mixer. start_sound opens a media socket to the
 * stage and starts a thread that runs receive. That loop renews its ask to the stage once a
 * second, takes messages from the inlet, keeps only stereo blocks of at least 8 kHz and hands them
 * to Player. Player brings them to 48 kHz and pushes them to push_stage_sound, or to the push
 * function in Hearing if one is set. The thread owns the inlet, and the loop checks its stop token
 * once per turn.
 */
#include "stagelink/sound.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <cstdio>
#include <vector>

#include "base/log.hpp"
#include "base/thread.hpp"
#include "mixer/jitter.hpp"
#include "mixer/seams.hpp"
#include "show/feed.hpp"
#include "show_link/media/audio_block.hpp"
#include "stagelink/level.hpp"
#include "stagelink/send.hpp"

namespace stagelink {
namespace {

namespace media = show_link::media;
using std::chrono::steady_clock;

constexpr std::chrono::seconds kAskEvery{1};
constexpr std::chrono::milliseconds kHelloAfterAsk{50};
constexpr std::chrono::seconds kReportEvery{10};
constexpr std::chrono::milliseconds kReceiveWait{20};
constexpr std::size_t kSampleRoom = 131'070;  // 2 channels × 65,535 frames
constexpr std::uint32_t kMixRate = 48'000;
// A lower rate is not sound: a rate of 0 or a few hertz would have the
// resampler make billions of frames from one block.
constexpr std::uint32_t kLowestRate = 8'000;

// Brings blocks to 48 kHz, keeping one resampler while the rate stays.
class Player {
 public:
  explicit Player(const Hearing& hearing) : hearing_(hearing), samples_(kSampleRoom) {}

  // False when the mixer refused the block.
  bool play(const media::AudioBlock& block) {
    // The span views samples_, so it holds only until the next block is read into that buffer.
    const std::span<const float> samples(samples_.data(), block.samples(samples_));
    if (block.rate == kMixRate) return push(samples);
    // A 48 kHz block goes past the resampler and leaves it in place: rates of 44,100, 48,000 and
    // 44,100 in turn use one resampler.
    if (!resampler_ || rate_ != block.rate) {
      // The ratio is the block's rate over the mixer's: 44,100 / 48,000 = 0.91875.
      auto made = mixer::jitter::Resample::make(static_cast<double>(block.rate) / kMixRate);
      if (!made) return false;  // not reached from kLowestRate up
      resampler_.emplace(std::move(*made));
      // Set only after a resampler was made, so rate_ tells the rate of the one held.
      rate_ = block.rate;
    }
    resampled_.clear();
    resampler_->run(samples, resampled_);
    return push(resampled_);
  }

 private:
  bool push(std::span<const float> samples) {
    // Without a push function, hearing_.show must not be null.
    return hearing_.push ? hearing_.push(samples) : push_stage_sound(*hearing_.show, samples);
  }

  // A reference, so the Hearing must outlive the player.
  const Hearing& hearing_;
  std::vector<float> samples_;
  std::optional<mixer::jitter::Resample> resampler_;
  std::uint32_t rate_ = 0;
  std::vector<float> resampled_;
};

// Nothing for a receive without a message, another kind of message, or a block that is not stereo
// or is below 8,000 Hz. Such input counts neither as a block nor as refused in the report.
std::optional<media::AudioBlock> playable(const std::optional<media::Message>& message) {
  if (!message || message->kind != 1) return std::nullopt;
  auto block = media::AudioBlock::read(message->bytes);
  if (!block || block->channels != 2 || block->rate < kLowestRate) return std::nullopt;
  return block;
}

void write_report(std::string_view line) { base::log_info(line); }

// The IP address alone, for the log.
std::string ip_text(const show_link::net::Address& address) {
  char host[INET6_ADDRSTRLEN] = {};
  const auto* any = address.sockaddr_ptr();
  const void* ip = any->sa_family == AF_INET6
                       ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(any)->sin6_addr)
                       : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(any)->sin_addr);
  return inet_ntop(any->sa_family, ip, host, sizeof host) ? host : "unknown";
}

// `stage`'s IP address with `port`; an IPv6 one without flow information or scope.
show_link::net::Address with_port(const show_link::net::Address& stage, std::uint16_t port) {
  if (stage.family() == AF_INET6) {
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    v6.sin6_addr = reinterpret_cast<const sockaddr_in6*>(stage.sockaddr_ptr())->sin6_addr;
    return show_link::net::Address::from_sockaddr(reinterpret_cast<const sockaddr*>(&v6), sizeof v6);
  }
  // Any family other than IPv6 is taken as IPv4 here.
  sockaddr_in v4 = *reinterpret_cast<const sockaddr_in*>(stage.sockaddr_ptr());
  v4.sin_port = htons(port);
  return show_link::net::Address::from_sockaddr(reinterpret_cast<const sockaddr*>(&v4), sizeof v4);
}

}  // namespace

bool push_stage_sound(show::Feed& show, std::span<const float> samples) {
  // Metered before the push, so the level also covers samples the mixer then refuses.
  if (show.on.load()) meter_level(show, samples);
  return mixer::seams::push_stage(samples);
}

// Runs until a stop is requested, then gives the inlet back to the caller. An empty last_ask makes
// the first ask go out at once.
media::Inlet receive(media::Inlet inlet, std::stop_token stop,
                     std::optional<steady_clock::time_point> last_ask, const Hearing& hearing) {
  Player player(hearing);
  std::uint64_t blocks = 0;
  std::uint64_t refused = 0;
  steady_clock::time_point logged = hearing.clock->now();
  while (!stop.stop_requested()) {
    const auto now = hearing.clock->now();
    if (!last_ask || now - *last_ask >= kAskEvery) {
      // Noted before sending, so a failed ask is also retried only after a second.
      last_ask = now;
      // The hello is scheduled only when the ask went out, 50 ms behind it.
      if (hearing.send_ask(inlet.ask(true, false))) inlet.hello_in(kHelloAfterAsk);
    }
    if (now - logged >= kReportEvery) {
      // Blocks and refused start again at zero after each report, while the lost counter is not
      // reset here.
      const std::string line = fmt::format("stage link sound: 10 s blocks {} refused by mixer {} lost {}", blocks,
                                           refused, inlet.inbox().track(1).counters.lost);
      (hearing.report ? hearing.report : write_report)(line);
      logged = now;
      blocks = 0;
      refused = 0;
    }
    // The short wait brings the loop back to the stop, ask and report checks even when no sound
    // arrives.
    const auto block = playable(inlet.recv(kReceiveWait));
    if (!block) continue;
    ++blocks;
    // A refused block is in both counts: 500 blocks with 3 refused means 497 were taken.
    if (!player.play(*block)) ++refused;
  }
  return inlet;
}

std::expected<std::thread, std::string> hear_stage(media::Inlet inlet, std::stop_token stop,
                                                   Hearing hearing) {
  auto owned = std::make_shared<media::Inlet>(std::move(inlet));
  return base::spawn_thread("stagelink-sound", [owned = std::move(owned), stop = std::move(stop),
                                                hearing = std::move(hearing)]() mutable {
    // The inlet, its socket and key end with the thread.
    (void)receive(std::move(*owned), stop, std::nullopt, hearing);
  });
}

std::optional<StageSound> start_sound(const show_link::net::Address& stage, std::uint16_t port,
                                      std::shared_ptr<show::Feed> show) {
  auto inlet = media::Inlet::open(with_port(stage, port));
  if (!inlet) {
    base::log_error(fmt::format("stage link: no sound socket: {}", inlet.error()));
    return std::nullopt;
  }
  base::log_info(fmt::format("stage link: sound channel to {} on port {}", ip_text(stage), port));
  StageSound sound;
  // Taken before the inlet moves into the thread: the same ask with audio switched off, kept in
  // the result.
  sound.quiet = inlet->ask(true, false);
  sound.quiet.audio = false;
  Hearing hearing;
  hearing.send_ask = [](const media::MediaAsk& ask) { return send_msg(show_link::msg::Msg{ask}); };
  hearing.show = std::move(show);
  auto thread = hear_stage(std::move(*inlet), sound.stop.get_token(), std::move(hearing));
  if (!thread) return std::nullopt;
  sound.thread = std::move(*thread);
  return sound;
}

}  // namespace stagelink
