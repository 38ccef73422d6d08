#pragma once
// The podcast guests: up to three remote people who join the show from their
// phones through an invite link, each on one of the phone lanes 1 to 3. The
// registry hands out the lanes, keeps each guest's phone camera session of the
// web service, follows whether the guest's phone joined, dropped or never
// came, and keeps the guest's on-air flag and volume. It lives in memory only,
// one per studio (`Guests`, kept with the app's state), behind one lock.
//
// Lock order: the registry first, the phone peer table (through the lane busy
// test of `pick_lane`) inside it. The lock is never held across a web call, an
// answer or a call into the voice switcher; commands work on copies
// (`guest_of`) and write back through the registry's methods, which look the
// guest up again by id.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/api_error.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "phonecam_records/records.hpp"
#include "podcast_voice/people.hpp"
#include "podcast_voice/switcher.hpp"

namespace phone_decode {
class PhoneStores;
}

namespace shell {
class App;
}

namespace podcast_guests {

enum class GuestState : std::uint8_t { Invited = 0, Joined = 1, Away = 2, Expired = 3 };
// "invited", "joined", "away", "expired".
std::string_view state_name(GuestState state);

struct Guest {
  std::string id;  // 32 lower-case hexadecimal digits
  std::string name;
  std::string session_id;
  std::vector<json::Value> ice_servers;  // the session's, handed on to the answer unchanged
  std::optional<std::string> pairing_id;  // the phone that joined; never cleared once set
  std::uint32_t lane = 0;
  std::uint64_t epoch = 0;
  std::uint64_t expires_at = 0;  // the web service's clock
  std::uint64_t deadline = 0;    // the registry clock
  bool live = true;
  GuestState state = GuestState::Invited;
  std::uint8_t volume = 80;
};

// What the front end is shown of a guest.
struct GuestView {
  std::string guestId;
  std::string name;
  std::uint32_t lane = 0;
  std::string cameraId;
  std::string state;
  bool live = false;
  std::uint32_t volume = 0;
  std::uint64_t expiresInMs = 0;  // invited guests only
};

// The answer to an invitation or a renewed link.
struct Invite {
  std::string guestId;
  std::string joinUrl;
  std::uint64_t expiresAt = 0;
  std::uint64_t serverNow = 0;
  std::uint32_t lane = 0;
};

enum class SeenOutcome : std::uint8_t { NoPhone = 0, FirstPhone = 1, NewEpoch = 2, SamePhone = 3, OtherPhone = 4 };

template <typename T>
using Expected = std::expected<T, api::ApiError>;

api::ApiError not_found();
api::ApiError no_room();
api::ApiError already_joined();

// The lanes a guest may take.
inline constexpr std::uint32_t kFirstLane = 1;
inline constexpr std::uint32_t kLastLane = 3;

class Registry {
 public:
  // Lanes 1, 2 and 3 in order: the first that no guest holds and `busy` (a
  // phone camera peer on it) does not claim.
  std::optional<std::uint32_t> pick_lane(const std::function<bool(std::size_t)>& busy) const;
  Expected<Guest> add(std::string id, std::string name, std::uint32_t lane, const phonecam_records::Session& session,
                      std::uint64_t now);
  // Records the phone a poll named.
  Expected<SeenOutcome> seen(std::string_view id, const std::optional<phonecam_records::PhoneLink>& phone);
  // A renewed link of the guest's own session.
  Expected<void> relink(std::string_view id, const phonecam_records::Code& code, std::uint64_t now);
  // Moves the guest onto a new session; a guest whose phone joined keeps its state.
  Expected<void> reopened(std::string_view id, const phonecam_records::Session& session, std::uint64_t now);
  // Every invited guest whose deadline is at or before `now` becomes expired.
  void lapse(std::uint64_t now);
  std::vector<GuestView> views(std::uint64_t now) const;

  Guest* find(std::string_view id);
  // Removes the guest when it is still there; the others keep their order.
  void remove(std::string_view id);
  const std::vector<Guest>& guests() const { return guests_; }

 private:
  bool held(std::uint32_t lane) const;
  std::vector<Guest> guests_;
};

// A studio's registry, held for as long as the value lives.
class Held {
 public:
  Registry* operator->() { return &registry_; }
  Registry& operator*() { return registry_; }

 private:
  friend class Guests;
  Held(std::mutex& mutex, Registry& registry) : lock_(mutex), registry_(registry) {}
  std::unique_lock<std::mutex> lock_;
  Registry& registry_;
};

// One studio's guests: the registry behind its lock, and the voices they are
// heard through. Kept with the app's state (`guests_of`); the guest commands
// and the voice switcher's seats are given it; each test makes its own.
class Guests {
 public:
  explicit Guests(std::shared_ptr<podcast_voice::Voices> voice) : voice_(std::move(voice)) {}
  Held hold() { return Held(mutex_, registry_); }
  podcast_voice::Voices& voice() const { return *voice_; }

 private:
  std::mutex mutex_;
  Registry registry_;
  std::shared_ptr<podcast_voice::Voices> voice_;
};
// Made on first use with the studio's voices (`podcast_voice::voices_of`).
std::shared_ptr<Guests> guests_of(shell::App& app);

// Milliseconds since the first call, on the monotonic clock.
std::uint64_t now();

// A whole copy of the guest, taken under the lock.
Expected<Guest> guest_of(Guests& guests, std::string_view id);

// One seat per guest in registry order: joined and live, and whether its lane
// had a picture in `pictures` less than a second ago (read after the lock is
// released).
std::vector<podcast_voice::Seat> seats(Guests& guests, const phone_decode::PhoneStores& pictures);

// The guest's voice on its lane: (volume / 100)² when live, else silent.
void hear(const Guests& guests, const Guest& guest);

// An empty poll: "left" for an expired guest, "waiting" otherwise.
phonecam_records::Poll ended(GuestState state);
// The poll as the front end may see it: nothing of a phone that is not the guest's.
phonecam_records::Poll filtered(phonecam_records::Poll poll, SeenOutcome outcome);

// Control characters removed, trimmed, at most 40 characters, trimmed again.
std::string clean_name(const std::optional<std::string>& name);

// Fills the bytes from the system's entropy source; false when it fails.
using Entropy = std::function<bool(std::span<std::uint8_t>)>;
bool system_entropy(std::span<std::uint8_t> bytes);
// 32 lower-case hexadecimal digits from 16 bytes of entropy, or "no_random".
Expected<std::string> new_id(const Entropy& entropy = system_entropy);

// The service's join link with the guest's parameters and the name, percent-encoded.
std::string guest_url(std::string_view join_url, std::string_view name);

// "phone" followed by lane + 1.
std::string camera_id(std::uint32_t lane);

}  // namespace podcast_guests

template <>
inline constexpr auto json::shape<podcast_guests::GuestView> =
    json::record("GuestView", json::field("guestId", &podcast_guests::GuestView::guestId),
                 json::field("name", &podcast_guests::GuestView::name),
                 json::field("lane", &podcast_guests::GuestView::lane),
                 json::field("cameraId", &podcast_guests::GuestView::cameraId),
                 json::field("state", &podcast_guests::GuestView::state),
                 json::field("live", &podcast_guests::GuestView::live),
                 json::field("volume", &podcast_guests::GuestView::volume),
                 json::field("expiresInMs", &podcast_guests::GuestView::expiresInMs));

template <>
inline constexpr auto json::shape<podcast_guests::Invite> =
    json::record("Invite", json::field("guestId", &podcast_guests::Invite::guestId),
                 json::field("joinUrl", &podcast_guests::Invite::joinUrl),
                 json::field("expiresAt", &podcast_guests::Invite::expiresAt),
                 json::field("serverNow", &podcast_guests::Invite::serverNow),
                 json::field("lane", &podcast_guests::Invite::lane));
