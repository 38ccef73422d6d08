/*
 * Turns what the running link hears into effects in the studio. The pump takes driver events one
 * at a time through on_event and emits a status whenever that returns a new state; about once a
 * second it also sends the studio's own status. A hello completes the connection, acks, key fires
 * and the catalog go out through the emit function, and other messages are offered to the show and
 * the rules. Link holds the shared state, with separate mutexes for its parts so that callers
 * outside the pump can read it.
 */
#include "stagelink/events.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/log.hpp"
#include "json/write_record.hpp"
#include "show/clock_ms.hpp"
#include "show/feed.hpp"
#include "show_link/peer/key_id.hpp"
#include "stagelink/remembered.hpp"
#include "stagelink/sound.hpp"
#include "stagelink/stage_name.hpp"
#include "stagerules/stagerules.hpp"

namespace stagelink {
namespace {

namespace msg = show_link::msg;
namespace driver = show_link::driver;
namespace director = showdirector::types;

// In milliseconds, inclusive: a level stamped 1500 ms ago still counts, one of 1501 ms does not.
constexpr std::uint64_t kLevelFreshMs = 1500;
constexpr float kDefaultLevel = 0.5F;
// Bounds the tempo before its cast to an integer, which would be undefined for infinity.
constexpr double kMaxBarBpm = 999;

json::Value or_null(const std::optional<double>& value) { return value ? json::Value(*value) : json::Value(); }

// Lets on_hello keep this computer's own addresses out of the remembered ones. For IPv4 the whole
// 127 block counts, for IPv6 the single loopback address.
bool is_loopback(const show_link::net::Address& address) {
  if (address.family() == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address.sockaddr_ptr());
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (address.family() == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address.sockaddr_ptr());
    return std::memcmp(&v6->sin6_addr, &in6addr_loopback, sizeof in6addr_loopback) == 0;
  }
  return false;
}

// The stage sound's level while fresh, else the default.
float sound_level(show::Feed& show) {
  // The stamp is the clock plus one, so 0 can mean that nothing was metered yet. It is read before
  // the level because meter_level writes them the other way round: a new stamp then comes with a
  // level at least as new.
  const std::uint64_t at = show.level_at.load();
  if (at == 0) return kDefaultLevel;
  const std::uint64_t now = show::clock_ms::now();
  // A stamp ahead of the clock counts as age 0 instead of wrapping to a huge number. Stamp 5001 at
  // clock 6500 gives 6500 - 5000 = 1500, still fresh.
  const std::uint64_t age = now > at - 1 ? now - (at - 1) : 0;
  return age <= kLevelFreshMs ? std::bit_cast<float>(show.level_bits.load()) : kDefaultLevel;
}

// Real beats win over the clock: until the first beat fire, each clock with a known tempo makes a
// downbeat; after it, clocks only update the tempo. The caller must hold the lock on the beat
// state.
std::optional<director::Event> beat_event(show::BeatState& beats, float level, const msg::Msg& message) {
  if (beats.mode == show::BeatMode::Off) return std::nullopt;
  if (const auto* fire = std::get_if<msg::Fire>(&message.body)) {
    if (const auto* beat = std::get_if<msg::Fire::Beat>(&fire->what)) {
      beats.beats_seen = true;
      // Must be worked out before mode and last_bar change below. While following, a new bar
      // number marks the downbeat: last bar 7, beat in bar 8. Otherwise there is no earlier bar to
      // compare with, so the count decides: n = 8 is a downbeat, n = 9 is not.
      const bool downbeat =
          beats.mode == show::BeatMode::Following ? beat->bar != beats.last_bar : beat->n % 4 == 0;
      beats.mode = show::BeatMode::Following;
      beats.last_bar = beat->bar;
      // Without a known tempo the beat still updates the state above but makes no event.
      if (beats.tempo > 0) return director::event::Beat{.bpm = beats.tempo, .downbeat = downbeat, .strength = level};
      return std::nullopt;
    }
    if (const auto* section = std::get_if<msg::Fire::Section>(&fire->what))
      if (section->kind == "drop") return director::event::Drop{};
    return std::nullopt;
  }
  if (const auto* clock = std::get_if<msg::Msg::Clock>(&message.body)) {
    // A zero, negative, NaN or infinite tempo leaves the last good one in place.
    if (clock->bpm > 0 && std::isfinite(clock->bpm)) beats.tempo = clock->bpm;
    const float bpm = beats.tempo;
    if (beats.beats_seen || !(bpm > 0)) return std::nullopt;
    beats.mode = show::BeatMode::Following;
    // Marks this bar as already struck, so a first real beat in the same bar is not a second
    // downbeat.
    beats.last_bar = clock->bar;
    return director::event::Beat{.bpm = bpm, .downbeat = true, .strength = level};
  }
  return std::nullopt;
}

void feed_show(show::Feed& show, const msg::Msg& message) {
  // While the show is off the beat state stands still; tempo and bars heard meanwhile are not
  // kept.
  if (!show.on.load()) return;
  const float level = sound_level(show);
  // The event is made under the beat lock but fed after its release, so show::feed does not run
  // inside it.
  auto event = show.beats.with([&](show::BeatState& beats) { return beat_event(beats, level, message); });
  if (event) show::feed(show, std::move(*event));
}

// Rounds and clamps: 127.6 gives 128, -3 gives 0, 1200 gives 999. NaN is caught first because
// clamp would pass it on to the cast.
std::uint32_t bar_bpm(float bpm) {
  if (std::isnan(bpm)) return 0;
  return static_cast<std::uint32_t>(std::clamp(std::round(static_cast<double>(bpm)), 0.0, kMaxBarBpm));
}

// The rule event of one message, made under the track memory's lock.
std::optional<stagerules::Event> rule_event(TrackMemory& track, const msg::Msg& message) {
  if (const auto* clock = std::get_if<msg::Msg::Clock>(&message.body))
    return stagerules::event::Bar{.bar = clock->bar, .bpm = bar_bpm(clock->bpm)};
  if (const auto* status = std::get_if<msg::Status>(&message.body)) {
    const auto* stage = std::get_if<msg::StageStatus>(status);
    if (!stage) return std::nullopt;
    // Absence has two levels here: an empty memory means no stage status yet on this connection,
    // an empty value inside it a status without a track.
    const TrackMemory old = std::exchange(track, TrackMemory{stage->track});
    // The first status only fills the memory. After that, none to A and A to B are changes; A to A
    // and A to none are not. A, none, A therefore reports a change at the second A.
    if (old && stage->track && (!*old || **old != *stage->track)) return stagerules::event::TrackChange{};
    return std::nullopt;
  }
  if (const auto* fire = std::get_if<msg::Fire>(&message.body))
    if (const auto* section = std::get_if<msg::Fire::Section>(&fire->what))
      return stagerules::event::Section{.name = section->kind};
  return std::nullopt;
}

void feed_rules(Link& link, const Emit& emit, const msg::Msg& message) {
  // Held through the emit, so rule events leave in the order in which the memory changed. The
  // receiver must not come back for track_mutex.
  std::lock_guard lock(link.track_mutex);
  if (auto event = rule_event(link.track, message)) emit("stage-link://rule", stagerules::event_json(*event));
}

void set_name(Link& link, std::string name) {
  std::lock_guard lock(link.name_mutex);
  link.name = std::move(name);
}

std::vector<show_link::advertise::Found> discovered(Link& link) {
  std::vector<show_link::advertise::Found> found;
  {
    std::lock_guard lock(link.finder->mutex);
    // The slot is empty when discovery did not start or a stop has taken the browser out; the
    // result is then an empty list.
    if (link.finder->browser) found = link.finder->browser->found();
  }
  return found;
}

// A repeated hello finds the sound running and returns. After a disconnect quiet_stage has emptied
// the slot, so the next hello starts it anew; a failed start leaves it empty and is tried again
// then too. The locks are taken in turn, not nested.
void start_sound_once(Link& link) {
  {
    std::lock_guard lock(link.sound_mutex);
    if (link.sound) return;
  }
  std::optional<show_link::net::Address> stage;
  {
    std::lock_guard lock(link.client_mutex);
    if (link.client) stage = link.client->peer_addr();
  }
  if (!stage) {
    base::log_error("stage link: no sound, GK address unknown");
    return;
  }
  if (auto sound = start_sound(*stage, link.sound_port, link.show)) {
    std::lock_guard lock(link.sound_mutex);
    link.sound = std::move(*sound);
  }
}

std::optional<LinkState> on_hello(Link& link, Secrets& secrets, const msg::Hello& hello) {
  // A newer protocol version is passed over whole: nothing is remembered and the link state stays
  // as it was.
  if (hello.v > 1) return std::nullopt;
  std::optional<show_link::crypto::Key> pinned;
  std::optional<show_link::net::Address> stage;
  {
    // Both values are copied in one hold, so the file and keychain work below runs without
    // client_mutex.
    std::lock_guard lock(link.client_mutex);
    if (link.client) {
      pinned = link.client->pinned();
      stage = link.client->peer_addr();
    }
  }
  if (link.path && pinned && stage && !is_loopback(*stage)) remember(*link.path, *pinned, *stage);
  if (pinned) {
    std::lock_guard lock(link.stage_key->mutex);
    // Writes the keychain only when the key differs. The copy in memory follows only a successful
    // store, so a failed one is tried again at the next hello.
    if (link.stage_key->key != pinned && secrets.set(kStageKeyAccount, *pinned)) link.stage_key->key = pinned;
  }
  start_sound_once(link);
  {
    std::lock_guard lock(link.since_mutex);
    // Ends the starting window that Link::send reports while no hello has come.
    link.since.reset();
  }
  set_name(link, stage_name(hello.name));
  link.allow.store(false);
  // Must come before the sends below, since Link::send refuses while the flag is false. The old
  // value tells the first hello of a connection from a repeated one.
  const bool was_connected = link.connected.exchange(true);
  {
    std::lock_guard lock(SCENE.mutex);
    // A newly connected Stage has not heard a scene chosen before it came; a repeated hello does
    // not send it again.
    if (SCENE.name && !was_connected) (void)link.send(msg::Msg{msg::Msg::Scene{*SCENE.name}});
  }
  if (link.show->on.load()) (void)link.send(msg::Msg{msg::Msg::Want{true}});
  if (was_connected) return std::nullopt;
  return LinkState::Connected;
}

json::Value ack_payload(const msg::Ack& ack) {
  json::Object payload;
  payload.set("seq", ack.seq);
  payload.set("ok", ack.ok);
  payload.set("why", ack.why ? json::to_value(*ack.why) : json::Value());
  // Microseconds to milliseconds; the floating divisor keeps the fraction, so 1500 becomes 1.5.
  payload.set("gk_ms", or_null(ack.gk_us ? std::optional<double>(*ack.gk_us / 1000.0) : std::nullopt));
  payload.set("link_ms", or_null(ack.link_us ? std::optional<double>(*ack.link_us / 1000.0) : std::nullopt));
  return payload;
}

std::optional<LinkState> on_message(Link& link, Secrets& secrets, const Emit& emit, const msg::Msg& message) {
  if (const auto* hello = std::get_if<msg::Hello>(&message.body)) return on_hello(link, secrets, *hello);
  if (const auto* ack = std::get_if<msg::Ack>(&message.body)) {
    emit("stage-link://ack", ack_payload(*ack));
    return std::nullopt;
  }
  // Only key fires end here. Beats and sections fall through to the feeds below.
  if (const auto* fire = std::get_if<msg::Fire>(&message.body))
    if (const auto* key = std::get_if<msg::Fire::Key>(&fire->what)) {
      json::Object payload;
      payload.set("id", key->id);
      emit("stage-link://fire", payload);
      return std::nullopt;
    }
  if (const auto* catalog = std::get_if<msg::Catalog>(&message.body)) {
    json::Array keys;
    for (const auto& key : catalog->keys) keys.push_back(catalog_payload(key));
    json::Object payload;
    payload.set("keys", std::move(keys));
    emit("stage-link://catalog", payload);
    return std::nullopt;
  }
  // Both feeds see the same message: a "drop" section can give the show a Drop and the rules a
  // Section event.
  feed_show(*link.show, message);
  feed_rules(link, emit, message);
  return std::nullopt;
}

}  // namespace

std::string_view state_text(LinkState state) {
  switch (state) {
    case LinkState::Off: return "off";
    case LinkState::Finding: return "finding";
    case LinkState::Allow: return "allow";
    case LinkState::Connected: return "connected";
  }
  // Reached only by a value outside the enumerators. With no default case above, the compiler can
  // warn about a new state without a text.
  return "off";
}

json::Value status_payload(LinkState state, std::string_view name) {
  json::Object payload;
  payload.set("state", state_text(state));
  payload.set("name", name);
  return payload;
}

// LINK.mutex is held to the end, so the link cannot be taken down while it is read; name_mutex
// nests inside it.
json::Value status() {
  std::lock_guard lock(LINK.mutex);
  if (!LINK.running) return status_payload(LinkState::Off, "");
  Link& link = *LINK.running->link;
  std::string name;
  {
    std::lock_guard name_lock(link.name_mutex);
    name = link.name;
  }
  const LinkState state = link.connected.load() ? LinkState::Connected
                          : link.allow.load()   ? LinkState::Allow
                                                : LinkState::Finding;
  return status_payload(state, name);
}

json::Value catalog_payload(const msg::CatalogKey& key) {
  json::Object payload;
  payload.set("id", key.id);
  payload.set("label", key.label);
  payload.set("linkable", key.linkable);
  return payload;
}

std::optional<LinkState> on_event(Link& link, Secrets& secrets, const Emit& emit, const driver::Event& event) {
  if (const auto* connected = std::get_if<driver::Connected>(&event)) {
    if (connected->fresh) {
      const std::string id = show_link::peer::key_id(connected->remote);
      std::string raw;
      // No hello has come yet, so the name is looked up in discovery by key id. Without a match it
      // stays empty and stage_name supplies its default.
      for (const auto& found : discovered(link))
        if (found.id == id) {
          raw = found.name;
          break;
        }
      set_name(link, stage_name(raw));
      link.allow.store(true);
      return LinkState::Allow;
    }
    if (link.connected.load()) return std::nullopt;
    std::lock_guard lock(link.since_mutex);
    // Keeps an earlier time, so repeated connects without a hello do not stretch the starting
    // window.
    if (!link.since) link.since = link.clock->now();
    return std::nullopt;
  }
  if (std::holds_alternative<driver::Disconnected>(event)) {
    // No message to the Stage: the connection that would carry it is gone.
    quiet_stage(link, false);
    const bool was_allow = link.allow.exchange(false);
    const bool was_connected = link.connected.exchange(false);
    if (was_connected) {
      std::lock_guard lock(link.since_mutex);
      // Starts the window afresh at the drop, so sends just after it report a starting Stage, not
      // a missing one.
      link.since = link.clock->now();
    }
    {
      std::lock_guard lock(link.track_mutex);
      // Without this, the first status after a reconnect could pass for a track change.
      link.track.reset();
    }
    // A connection that drops before reaching either state changes nothing visible, so no status
    // goes out.
    if (was_connected || was_allow) return LinkState::Finding;
    return std::nullopt;
  }
  // std::get throws for other alternatives, so a new kind of driver event must be handled above
  // this line.
  return on_message(link, secrets, emit, std::get<driver::Message>(event).message);
}

void pump(std::shared_ptr<Link> link, std::shared_ptr<Secrets> secrets, std::shared_ptr<const Emit> emit,
          driver::Events events) {
  using std::chrono::steady_clock;
  auto next_status = steady_clock::now();
  const std::stop_token stop = link->stopping.get_token();
  while (!stop.stop_requested()) {
    // The wait also bounds how late an idle pump notices a stop request or a due status.
    if (auto event = events.recv_timeout(std::chrono::milliseconds(10))) {
      if (const auto state = on_event(*link, *secrets, *emit, *event)) {
        std::string name;
        {
          std::lock_guard lock(link->name_mutex);
          name = link->name;
        }
        (*emit)("stage-link://status", status_payload(*state, name));
      }
    } else if (events.finished()) {
      // An empty result can be a mere timeout; only finished() tells that no more events will
      // come.
      break;
    }
    if (steady_clock::now() >= next_status) {
      // Counted from now, not from the missed time, so a delay does not cause a burst of statuses.
      // The first is due at once.
      next_status = steady_clock::now() + std::chrono::seconds(1);
      msg::StudioStatus studio;
      {
        std::lock_guard lock(link->studio_mutex);
        studio = link->studio;
      }
      (void)link->send(msg::Msg{msg::Status{studio}});
    }
  }
}

}  // namespace stagelink
