#pragma once
// The Stage's sound: an inlet towards the Stage's sound port and the thread
// "stagelink-sound", which asks the Stage for its sound once a second over
// the link, receives the sealed datagrams and pushes each stereo block at
// 48 kHz into the mixer's stage input (metered for the show while it runs).
// The link that starts the thread keeps its stop source and owns the thread.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "base/clock.hpp"
#include "show_link/media/ask.hpp"
#include "show_link/media/inlet.hpp"
#include "show_link/net/address.hpp"
#include "show/feed.hpp"
#include "stagelink/link.hpp"

namespace stagelink {

// Hands one ask to the link; the error text when it could not take it.
using SendAsk = std::function<std::expected<void, std::string>(const show_link::media::MediaAsk&)>;

// The level step (while a show runs), then the mixer's stage input; false
// when the mixer refuses the block.
bool push_stage_sound(show::Feed& show, std::span<const float> samples);

// What the thread does besides receiving; the studio's own apart from the
// ask and the show, which the starter gives.
struct Hearing {
  SendAsk send_ask;
  std::shared_ptr<show::Feed> show = std::make_shared<show::Feed>();
  // 48 kHz stereo; none: `push_stage_sound` into `show`.
  std::function<bool(std::span<const float>)> push;
  std::shared_ptr<base::Clock> clock = base::system_clock();
  std::function<void(std::string_view line)> report;  // none: standard error
};

// The thread's loop, until `stop` is seen at the start of a pass: asks once a
// second (a taken ask moves the next hello 50 ms ahead), writes its 10 s line,
// and plays every 2-channel block of 8 kHz or more. Gives the inlet back.
show_link::media::Inlet receive(show_link::media::Inlet inlet, std::stop_token stop,
                                std::optional<std::chrono::steady_clock::time_point> last_ask,
                                const Hearing& hearing);

// Starts "stagelink-sound" running `receive` on `inlet`; the inlet and its
// socket go when the thread ends.
std::expected<std::thread, std::string> hear_stage(show_link::media::Inlet inlet,
                                                   std::stop_token stop, Hearing hearing);

// Starts the sound from the Stage machine at `stage`'s IP address and UDP
// `port`, asking through `send_msg`; none when it does not run (the reason is
// written to standard error).
std::optional<StageSound> start_sound(const show_link::net::Address& stage, std::uint16_t port,
                                      std::shared_ptr<show::Feed> show);

}  // namespace stagelink
