/*
 * Keeps the list of podcast guests and the rules by which a guest moves between invited, joined,
 * away and expired. An invite picks a lane first and adds the guest once its service session
 * exists; polls report the phone they saw through seen, and links are renewed through relink or
 * reopened. Registry methods take no lock themselves, so callers go through Guests::hold and keep
 * that guard while they use a Guest pointer. Time comes in as milliseconds on a process-local
 * clock, the same one the deadlines are stored on.
 */
#include "podcast_guests/registry.hpp"

#include "shell/app.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>

#include "podcast_voice/people.hpp"

namespace podcast_guests {
namespace {

// The registry clock plus the link's remaining time on the service's clock.
// Both come from outside this process, so the sum saturates.
std::uint64_t deadline_of(std::uint64_t now, std::uint64_t expires_at, std::uint64_t server_now) {
  // With expires_at 100000 and server_now 40000 the link has 60000 ms left. An expiry already
  // behind the service's clock gives 0, where a plain unsigned subtraction would wrap to a huge
  // time.
  const std::uint64_t left = expires_at >= server_now ? expires_at - server_now : 0;
  // Comparing against max - now tests for overflow without performing the addition that could
  // overflow.
  return left > std::numeric_limits<std::uint64_t>::max() - now ? std::numeric_limits<std::uint64_t>::max()
                                                                 : now + left;
}

}  // namespace

std::string_view state_name(GuestState state) {
  switch (state) {
    case GuestState::Invited: return "invited";
    case GuestState::Joined: return "joined";
    case GuestState::Away: return "away";
    case GuestState::Expired: return "expired";
  }
  // Reached just for a value outside the enumerators.
  return "invited";
}

api::ApiError not_found() { return api::ApiError::local("not_found", "That guest is gone"); }
api::ApiError no_room() { return api::ApiError::local("no_room", "No room for another guest"); }
api::ApiError already_joined() { return api::ApiError::local("joined", "This guest already joined"); }

// A guest holds its lane in any state, expired and away included, until it is removed.
bool Registry::held(std::uint32_t lane) const {
  return std::ranges::any_of(guests_, [lane](const Guest& guest) { return guest.lane == lane; });
}

// Takes the lowest lane that neither a guest nor a peer uses. This reserves nothing: the lane can
// be taken before add is called, which is why add checks again.
std::optional<std::uint32_t> Registry::pick_lane(const std::function<bool(std::size_t)>& busy) const {
  for (std::uint32_t lane = kFirstLane; lane <= kLastLane; ++lane)
    if (!held(lane) && !busy(lane)) return lane;
  return std::nullopt;
}

Expected<Guest> Registry::add(std::string id, std::string name, std::uint32_t lane, const phonecam_records::Session& session,
                              std::uint64_t now) {
  // Of two invites that picked the same lane while waiting on the service, the second to arrive is
  // refused here.
  if (lane < kFirstLane || lane > kLastLane || held(lane)) return std::unexpected(no_room());
  Guest guest{.id = std::move(id),
              .name = std::move(name),
              .session_id = session.sessionId,
              .ice_servers = session.iceServers,
              .lane = lane,
              .expires_at = session.expiresAt,
              .deadline = deadline_of(now, session.expiresAt, session.serverNow)};
  guests_.push_back(guest);
  // The caller gets a copy, which stays usable after the registry guard is released.
  return guest;
}

// The pointer refers into the vector, so a later add or remove can invalidate it.
Guest* Registry::find(std::string_view id) {
  const auto found = std::ranges::find(guests_, id, &Guest::id);
  return found == guests_.end() ? nullptr : &*found;
}

Expected<SeenOutcome> Registry::seen(std::string_view id, const std::optional<phonecam_records::PhoneLink>& phone) {
  Guest* guest = find(id);
  if (!guest) return std::unexpected(not_found());
  if (!phone) return SeenOutcome::NoPhone;
  // The first phone to appear claims the seat, and later polls are compared with its pairing id.
  if (!guest->pairing_id) {
    guest->pairing_id = phone->pairingId;
    guest->epoch = phone->epoch;
    guest->state = GuestState::Joined;
    return SeenOutcome::FirstPhone;
  }
  if (*guest->pairing_id != phone->pairingId) return SeenOutcome::OtherPhone;
  // An unchanged epoch leaves the state alone, so an away guest is not brought back by repeated
  // news of the same connection.
  if (guest->epoch == phone->epoch) return SeenOutcome::SamePhone;
  guest->epoch = phone->epoch;
  guest->state = GuestState::Joined;
  return SeenOutcome::NewEpoch;
}

Expected<void> Registry::relink(std::string_view id, const phonecam_records::Code& code, std::uint64_t now) {
  Guest* guest = find(id);
  if (!guest) return std::unexpected(not_found());
  if (guest->pairing_id) return std::unexpected(already_joined());
  // A code for a different session would renew a link this guest does not use, so it counts as a
  // bad response and changes nothing.
  if (code.sessionId != guest->session_id) return std::unexpected(api::bad_response());
  guest->expires_at = code.expiresAt;
  guest->deadline = deadline_of(now, code.expiresAt, code.serverNow);
  guest->state = GuestState::Invited;
  return {};
}

Expected<void> Registry::reopened(std::string_view id, const phonecam_records::Session& session, std::uint64_t now) {
  Guest* guest = find(id);
  if (!guest) return std::unexpected(not_found());
  guest->session_id = session.sessionId;
  guest->ice_servers = session.iceServers;
  guest->expires_at = session.expiresAt;
  guest->deadline = deadline_of(now, session.expiresAt, session.serverNow);
  // A guest with a known phone keeps its state across the new session; seen sets it to joined when
  // that phone returns with a new epoch.
  if (!guest->pairing_id) guest->state = GuestState::Invited;
  return {};
}

// A deadline equal to now has passed, which matches the strict comparison in views. Guests in
// other states do not lapse.
void Registry::lapse(std::uint64_t now) {
  for (Guest& guest : guests_)
    if (guest.state == GuestState::Invited && guest.deadline <= now) guest.state = GuestState::Expired;
}

std::vector<GuestView> Registry::views(std::uint64_t now) const {
  std::vector<GuestView> out;
  out.reserve(guests_.size());
  for (const Guest& guest : guests_) {
    const bool counting = guest.state == GuestState::Invited && guest.deadline > now;
    out.push_back({.guestId = guest.id,
                   .name = guest.name,
                   .lane = guest.lane,
                   .cameraId = camera_id(guest.lane),
                   .state = std::string(state_name(guest.state)),
                   .live = guest.live,
                   .volume = guest.volume,
                   .expiresInMs = counting ? guest.deadline - now : 0});
  }
  return out;
}

void Registry::remove(std::string_view id) {
  if (const auto found = std::ranges::find(guests_, id, &Guest::id); found != guests_.end()) guests_.erase(found);
}

std::shared_ptr<Guests> guests_of(shell::App& app) {
  if (auto made = app.try_state<Guests>()) return made;
  (void)app.manage(std::make_shared<Guests>(podcast_voice::voices_of(app)));
  // Reading the state back, instead of returning the object just made, hands out the instance the
  // application holds.
  return app.try_state<Guests>();
}

std::uint64_t now() {
  // Counts from the first call, and the static is set before the second clock reading, so the
  // difference is not negative.
  static const auto first = std::chrono::steady_clock::now();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - first).count());
}

Expected<Guest> guest_of(Guests& guests, std::string_view id) {
  // Copies the guest under the lock. The copy can be out of date as soon as the guard is gone.
  auto held = guests.hold();
  const Guest* guest = held->find(id);
  if (!guest) return std::unexpected(not_found());
  return *guest;
}

void hear(const Guests& guests, const Guest& guest) {
  // Voices are keyed by lane, for example "guest:2", so the next guest on a lane takes over the
  // same voice.
  podcast_voice::set_person(guests.voice(), "guest:" + std::to_string(guest.lane), guest.volume, guest.live);
}

phonecam_records::Poll ended(GuestState state) {
  return phonecam_records::Poll{.state = state == GuestState::Expired ? "left" : "waiting"};
}

// Hides another phone's messages and identity but keeps seq, so the page's next poll moves past
// them.
phonecam_records::Poll filtered(phonecam_records::Poll poll, SeenOutcome outcome) {
  if (outcome == SeenOutcome::OtherPhone) {
    poll.msgs.clear();
    poll.phone.reset();
  }
  return poll;
}

// Lane 0 is "phone" and lane 1 is "phone2": the number is one above the lane.
std::string camera_id(std::uint32_t lane) { return "phone" + (lane == 0 ? std::string() : std::to_string(lane + 1)); }

}  // namespace podcast_guests
