#include <chrono>

#include "phone_decode/phone_shared.hpp"
#include "podcast_guests/registry.hpp"

namespace podcast_guests {

std::vector<podcast_voice::Seat> seats(Guests& guests, const phone_decode::PhoneStores& pictures) {
  std::vector<podcast_voice::Seat> out;
  {
    auto held = guests.hold();
    for (const Guest& guest : held->guests())
      out.push_back({.lane = guest.lane, .live = guest.state == GuestState::Joined && guest.live});
  }
  // The frame stores have their own locks: read with the registry free.
  const auto now = std::chrono::steady_clock::now();
  for (auto& seat : out) {
    const auto last = pictures.lane(seat.lane).last_frame();
    seat.video = last && now - *last < std::chrono::seconds(1);
  }
  return out;
}

}  // namespace podcast_guests
