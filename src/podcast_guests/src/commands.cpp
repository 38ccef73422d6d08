/*
 * Carries podcast guests from invitation to removal, between the web service, the registry, the
 * phone lanes and the voices. The web commands get a client through `phonecam::token`, call the
 * service for the guest's session and then record the result. Polling drives much of a guest's
 * state: it notes which phone came and, when the session ends, either expires the guest or opens a
 * new session. The live and volume setters change the registry first, then pass the guest's new
 * values on to the voice.
 */
#include "podcast_guests/commands.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "phonecam_rtc/lanes.hpp"
#include "podcast_voice/people.hpp"

namespace podcast_guests {
namespace {

// From the service this status means the session is gone: a new link opens another one, removal
// carries on, and a poll treats it like "left".
constexpr std::uint16_t kNotFound = 404;
constexpr std::uint8_t kMostVolume = 100;
// Compared before any registry lookup. It cannot clash with a guest id, which consists of
// hexadecimal digits.
constexpr std::string_view kHost = "host";

template <typename T>
std::expected<T, api::ApiError> failed(api::ApiError error) {
  // T cannot be deduced from the error, so each call names the result type it fails with.
  return std::unexpected(std::move(error));
}

Invite invite_of(const Guest& guest, std::string_view join_url, std::uint64_t expires_at, std::uint64_t server_now) {
  return Invite{guest.id, guest_url(join_url, guest.name), expires_at, server_now, guest.lane};
}

// A new session for the guest's lane; every session these commands open is a first camera.
Outcome<phonecam_records::Session> open_session(const phonecam::Client& client, std::uint32_t lane) {
  co_return co_await client.api.phonecam_start(client.token, lane, false);
}

// Moves the guest onto a new session on its lane.
Outcome<phonecam_records::Session> reopen(Guests& guests, const phonecam::Client& client, const Guest& guest) {
  auto session = co_await open_session(client, guest.lane);
  if (!session) co_return session;
  // The registry is locked just for this statement's initializer, so the lock is gone before the
  // coroutine returns or suspends. A guest removed during the web call surfaces here as an error.
  if (auto moved = guests.hold()->reopened(guest.id, *session, now()); !moved)
    co_return failed<phonecam_records::Session>(std::move(moved.error()));
  co_return session;
}

// The guest's voice as the registry now holds it; nothing when the guest is gone.
Expected<void> hear_again(Guests& guests, std::string_view guest_id) {
  // Takes the registry lock itself through `guest_of`. The mutex is not recursive, so callers must
  // have let go of theirs.
  auto copy = guest_of(guests, guest_id);
  if (!copy) return failed<void>(std::move(copy.error()));
  hear(guests, *copy);
  return {};
}

}  // namespace

Lanes phone_lanes(phonecam_rtc::Stack stack, phonecam_rtc::Emitter emit) {
  // The callbacks hold their own copies of what they use, so they outlive this call's arguments.
  return Lanes{
      .answer =
          [stack, emit](std::string offer, json::Array ice, std::size_t lane) {
            return phonecam_rtc::phonecam_rtc_answer(stack, emit, std::move(offer), std::move(ice), lane);
          },
      .close = [lanes = stack.lanes](std::size_t lane) { return phonecam_rtc::imp::close(lanes, lane); },
      .busy = [lanes = stack.lanes](std::size_t lane) { return phonecam_rtc::lane_busy(*lanes, lane); },
  };
}

Outcome<Invite> podcast_invite(Context context, std::optional<std::string> name) {
  std::string cleaned = clean_name(name);
  // Picking reserves nothing; the lane becomes the guest's at `add`, after the web calls. The busy
  // test runs under the registry lock, in the order the registry header sets.
  const auto lane = context.guests->hold()->pick_lane(context.lanes.busy);
  if (!lane) co_return failed<Invite>(no_room());
  auto client = co_await phonecam::token(context.phone);
  if (!client) co_return failed<Invite>(std::move(client.error()));
  auto session = co_await open_session(*client, *lane);
  if (!session) co_return failed<Invite>(std::move(session.error()));
  auto id = new_id(context.entropy);
  // A failed id and a refused `add` end up in the same `added` error, so both go through the
  // session clean-up below.
  auto added = id ? context.guests->hold()->add(*id, std::move(cleaned), *lane, *session, now()) : failed<Guest>(id.error());
  if (!added) {
    // No guest will ever use this session: the service is told so at once.
    (void)co_await client->api.phonecam_stop(client->token, session->sessionId);
    co_return failed<Invite>(std::move(added.error()));
  }
  (void)hear_again(*context.guests, added->id);
  base::log_info(fmt::format("podcast guest invited lane={}", *lane));
  co_return invite_of(*added, session->joinUrl, session->expiresAt, session->serverNow);
}

Outcome<Invite> podcast_new_link(Context context, std::string guest_id) {
  auto guest = guest_of(*context.guests, guest_id);
  if (!guest) co_return failed<Invite>(std::move(guest.error()));
  // Decided on the copy, before any web call: a guest whose phone has paired gets no new link.
  if (guest->pairing_id) co_return failed<Invite>(already_joined());
  auto client = co_await phonecam::token(context.phone);
  if (!client) co_return failed<Invite>(std::move(client.error()));
  auto code = co_await client->api.phonecam_code(client->token, guest->session_id);
  if (code) {
    if (auto relinked = context.guests->hold()->relink(guest->id, *code, now()); !relinked)
      co_return failed<Invite>(std::move(relinked.error()));
    co_return invite_of(*guest, code->joinUrl, code->expiresAt, code->serverNow);
  }
  // Just a missing session is replaced; any other failure goes back and leaves the guest as it
  // was.
  if (code.error().status != kNotFound) co_return failed<Invite>(std::move(code.error()));
  auto session = co_await reopen(*context.guests, *client, *guest);
  if (!session) co_return failed<Invite>(std::move(session.error()));
  co_return invite_of(*guest, session->joinUrl, session->expiresAt, session->serverNow);
}

Outcome<void> podcast_remove(Context context, std::string guest_id) {
  auto guest = guest_of(*context.guests, guest_id);
  if (!guest) co_return failed<void>(std::move(guest.error()));
  auto client = co_await phonecam::token(context.phone);
  if (!client) co_return failed<void>(std::move(client.error()));
  auto stopped = co_await client->api.phonecam_stop(client->token, guest->session_id);
  // Returning here leaves the guest in the registry, so the removal can be tried again. A session
  // that is already gone counts as stopped.
  if (!stopped && stopped.error().status != kNotFound) co_return stopped;
  if (guest->pairing_id) {
    auto forgot = co_await client->api.phonecam_forget(client->token, *guest->pairing_id);
    // Forgetting the phone is best effort: a failure is logged and the removal goes on.
    if (!forgot) base::log_info(fmt::format("podcast guest forget failed: {}", forgot.error().code));
  }
  // Once removed, the guest no longer holds the lane, but `pick_lane` still passes over it while a
  // peer is there, until the close below.
  context.guests->hold()->remove(guest->id);
  // The name comes from the lane, for example "guest:2", so guests who follow each other on a lane
  // share it.
  podcast_voice::set_person(context.guests->voice(), "guest:" + std::to_string(guest->lane), 0, false);
  co_await context.lanes.close(guest->lane);
  base::log_info(fmt::format("podcast guest removed lane={}", guest->lane));
  co_return Expected<void>{};
}

Outcome<void> podcast_send(Context context, std::string guest_id, json::Value message) {
  auto guest = guest_of(*context.guests, guest_id);
  if (!guest) co_return failed<void>(std::move(guest.error()));
  auto client = co_await phonecam::token(context.phone);
  if (!client) co_return failed<void>(std::move(client.error()));
  co_return co_await client->api.phonecam_send(client->token, guest->session_id, std::move(message));
}

Outcome<phonecam_records::Poll> podcast_poll(Context context, std::string guest_id, std::uint64_t after, std::uint32_t wait) {
  auto guest = guest_of(*context.guests, guest_id);
  if (!guest) co_return failed<phonecam_records::Poll>(std::move(guest.error()));
  // An expired guest is answered without asking the service.
  if (guest->state == GuestState::Expired) co_return ended(GuestState::Expired);
  auto client = co_await phonecam::token(context.phone);
  if (!client) co_return failed<phonecam_records::Poll>(std::move(client.error()));
  auto poll = co_await client->api.phonecam_poll(client->token, guest->session_id, after, wait);
  if (!poll && poll.error().status != kNotFound) co_return poll;
  // A missing session arrives here as an empty `poll`, and falls through together with "left" to
  // the end-of-session steps.
  if (poll && poll->state != "left") {
    // Fails with not_found when the guest was removed during the wait. The outcome then decides
    // how much of the poll `filtered` lets through.
    auto outcome = context.guests->hold()->seen(guest->id, poll->phone);
    if (!outcome) co_return failed<phonecam_records::Poll>(std::move(outcome.error()));
    if (*outcome == SeenOutcome::OtherPhone)
      base::log_info(fmt::format("podcast guest lane={} refused another phone", guest->lane));
    co_return filtered(std::move(*poll), *outcome);
  }
  // The session is over: a guest whose phone never came has lapsed; one whose
  // phone had joined waits on a new session of the same lane.
  bool had_phone = false;
  {
    auto held = context.guests->hold();
    // Looked up afresh, because the copy is older than the poll and a phone may have paired since.
    // The block ends the lock before `reopen`, which takes it again.
    Guest* current = held->find(guest->id);
    if (!current) co_return failed<phonecam_records::Poll>(not_found());
    had_phone = current->pairing_id.has_value();
    // Away has to be set before the new session, since `reopened` keeps the state of a guest whose
    // phone joined.
    current->state = had_phone ? GuestState::Away : GuestState::Expired;
  }
  if (!had_phone) co_return ended(GuestState::Expired);
  auto session = co_await reopen(*context.guests, *client, *guest);
  // The guest stays Away after a failure; as Expired alone is turned back early, the next poll
  // asks the service again.
  if (!session) co_return failed<phonecam_records::Poll>(std::move(session.error()));
  co_return ended(GuestState::Away);
}

boost::asio::awaitable<std::expected<json::Value, std::string>> podcast_answer(Context context, std::string guest_id,
                                                                               std::string offer) {
  using Answered = std::expected<json::Value, std::string>;
  auto guest = guest_of(*context.guests, guest_id);
  if (!guest) co_return Answered(std::unexpect, std::move(guest.error().message));
  // Moves the entries out of this call's copy; the registry keeps its own list.
  json::Array ice(std::make_move_iterator(guest->ice_servers.begin()), std::make_move_iterator(guest->ice_servers.end()));
  auto answered = co_await context.lanes.answer(std::move(offer), std::move(ice), guest->lane);
  if (!answered) co_return answered;
  // From here on the new peer stays on the lane whatever fails.
  std::string sdp;
  // The text is copied out because `answered` is returned whole at the end.
  if (const json::Object* record = answered->if_object())
    if (const json::Value* text = record->find("sdp"); text && text->if_string()) sdp = std::string_view(*text->if_string());
  auto client = co_await phonecam::token(context.phone);
  if (!client) co_return Answered(std::unexpect, std::move(client.error().message));
  json::Object message;
  message.set("type", json::Value(json::String("answer")));
  message.set("sdp", json::Value(json::String(std::move(sdp))));
  auto sent = co_await client->api.phonecam_send(client->token, guest->session_id, json::Value(std::move(message)));
  if (!sent) co_return Answered(std::unexpect, std::move(sent.error().message));
  co_return answered;
}

Expected<void> podcast_link(Guests& guests, std::string_view guest_id, bool up) {
  auto held = guests.hold();
  Guest* guest = held->find(guest_id);
  if (!guest) return failed<void>(not_found());
  // Without a paired phone the report changes nothing and still succeeds, so an invited or expired
  // guest keeps its state.
  if (guest->pairing_id) guest->state = up ? GuestState::Joined : GuestState::Away;
  return {};
}

Expected<void> podcast_set_live(Guests& guests, std::string_view guest_id, bool live) {
  if (guest_id == kHost) {
    guests.voice().set_host(std::nullopt, live);
    return {};
  }
  {
    auto held = guests.hold();
    Guest* guest = held->find(guest_id);
    if (!guest) return failed<void>(not_found());
    guest->live = live;
  }
  // Called after the block has released the lock. If the guest is removed in between, this returns
  // not_found.
  return hear_again(guests, guest_id);
}

Expected<void> podcast_set_volume(Guests& guests, std::string_view guest_id, std::uint8_t volume) {
  if (guest_id == kHost) {
    guests.voice().set_host(volume, std::nullopt);
    return {};
  }
  {
    auto held = guests.hold();
    Guest* guest = held->find(guest_id);
    if (!guest) return failed<void>(not_found());
    // Caps a guest's volume: 130 is stored as 100, while 80 stays 80 and is heard at 0.8², or
    // 0.64.
    guest->volume = std::min(volume, kMostVolume);
  }
  return hear_again(guests, guest_id);
}

std::vector<GuestView> podcast_guests(Guests& guests) {
  auto held = guests.hold();
  // One reading serves both calls: a guest still invited after `lapse` has a deadline later than
  // `t`, so the view cannot show one that has already run out.
  const std::uint64_t t = now();
  held->lapse(t);
  return held->views(t);
}

}  // namespace podcast_guests
