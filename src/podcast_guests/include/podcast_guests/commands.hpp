#pragma once
// The front end's podcast guest commands. They take a guest id where the
// phone camera commands take a session id: the session, the lane, the ICE
// servers and the guest's phone come from the registry. None holds the
// registry lock across a web call or an answer; each works on a copy of the
// guest and writes back through the registry, which fails with "not_found"
// when the guest went away in between.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "json/value.hpp"
#include "phonecam/commands.hpp"
#include "phonecam_rtc/answer.hpp"
#include "podcast_guests/registry.hpp"

namespace podcast_guests {

using phonecam::Outcome;

// What the commands use of the phone lanes.
struct Lanes {
  // The phone camera's answer body: the offer answered on `lane` with the ICE entries.
  std::function<boost::asio::awaitable<std::expected<json::Value, std::string>>(std::string offer, json::Array ice,
                                                                                std::size_t lane)>
      answer;
  // Retires the lane's peer.
  std::function<boost::asio::awaitable<void>(std::size_t lane)> close;
  // Whether a phone camera peer is on the lane.
  std::function<bool(std::size_t lane)> busy;
};
// The phone lanes of this process, their peers made by `stack`.
Lanes phone_lanes(phonecam_rtc::Stack stack, phonecam_rtc::Emitter emit);

struct Context {
  phonecam::Context phone;
  Lanes lanes;
  Entropy entropy = system_entropy;
  std::shared_ptr<Guests> guests;
};

Outcome<Invite> podcast_invite(Context context, std::optional<std::string> name);
Outcome<Invite> podcast_new_link(Context context, std::string guest_id);
Outcome<void> podcast_remove(Context context, std::string guest_id);
Outcome<void> podcast_send(Context context, std::string guest_id, json::Value message);
Outcome<phonecam_records::Poll> podcast_poll(Context context, std::string guest_id, std::uint64_t after, std::uint32_t wait);
// {"sdp", "gen"}; failures are plain texts.
boost::asio::awaitable<std::expected<json::Value, std::string>> podcast_answer(Context context, std::string guest_id,
                                                                               std::string offer);

// Answered at once.
Expected<void> podcast_link(Guests& guests, std::string_view guest_id, bool up);
// "host" is the streamer.
Expected<void> podcast_set_live(Guests& guests, std::string_view guest_id, bool live);
Expected<void> podcast_set_volume(Guests& guests, std::string_view guest_id, std::uint8_t volume);
// Invites whose deadline passed lapse first.
std::vector<GuestView> podcast_guests(Guests& guests);

}  // namespace podcast_guests
