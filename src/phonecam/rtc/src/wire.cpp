// The handlers of a lane's peer, and the state and path events.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <fmt/format.h>

#include "base/log.hpp"
#include "phonecam/rtc/control.hpp"
#include "phonecam/rtc/lanes.hpp"
#include "phonecam/rtc/on_lan.hpp"
#include "phonecam/rtc/pairs.hpp"

namespace phonecam::rtc::imp {
namespace {

namespace asio = boost::asio;

// The elements of an initializer list are const, so the values are copied into the object, not
// moved.
json::Value object(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
  json::Object out;
  for (const auto& [key, value] : members) out.set(json::String(key), value);
  return json::Value(std::move(out));
}

// Runs as a task of its own, so the lane may have been closed between the event and this check.
// The pairs are logged only for the two states that mean trouble.
asio::awaitable<void> ice_changed(std::weak_ptr<Peer> weak, std::size_t lane, Gen gen, std::string state) {
  if (!live(lane, gen)) co_return;
  base::log_info(fmt::format("phonecam ice gen={} state={}", gen, state));
  if (state != "disconnected" && state != "failed") co_return;
  // The locked pointer keeps the peer alive until pairs() has finished with the reference.
  if (auto peer = weak.lock()) base::log_info(fmt::format("phonecam pairs gen={} {}", gen, co_await pairs(*peer)));
}

}  // namespace

void state(const Emitter& emit, std::size_t lane, Gen gen, std::string_view state,
           std::optional<std::string_view> reason) {
  if (!live(lane, gen)) return;
  // Only "connected" is held back for a generation in DEAD; its other states still go out.
  if (state == "connected" && DEAD.at(lane).load() == gen) return;
  emit("phonecam-rtc-state", object({{"state", json::Value(json::String(state))},
                                     {"reason", reason ? json::Value(json::String(*reason)) : json::Value()},
                                     {"lane", json::Value(lane)}}));
}

std::optional<End> end(std::string_view description) {
  const auto first = description.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view rest = description.substr(first + 1);
  const auto second = rest.find(' ');
  if (second == std::string_view::npos) return std::nullopt;
  End out{std::string(rest.substr(0, second)), std::string(rest.substr(second + 1))};
  if (out.type == "host" || out.type == "prflx") {
    // The last colon, because an IPv6 address has colons of its own.
    const auto port = out.place.rfind(':');
    if (port == std::string::npos) return std::nullopt;
    out.place.resize(port);
  }
  return out;
}

std::optional<Path> path(std::string_view pair) {
  constexpr std::string_view kSeparator = " <-> ", kLocal = "(local) ", kRemote = "(remote) ";
  const auto split = pair.find(kSeparator);
  if (split == std::string_view::npos) return std::nullopt;
  const std::string_view left = pair.substr(0, split), right = pair.substr(split + kSeparator.size());
  if (!left.starts_with(kLocal) || !right.starts_with(kRemote)) return std::nullopt;
  auto local = end(left.substr(kLocal.size()));
  auto remote = end(right.substr(kRemote.size()));
  if (!local || !remote) return std::nullopt;
  // Worked out before both ends are moved into the result.
  const bool direct = on_lan(local->type, local->place, remote->type, remote->place);
  return Path{direct, std::move(*local), std::move(*remote)};
}

PeerHandlers wire(const Emitter& emit, const std::shared_ptr<Peer>& peer, std::size_t lane, Gen gen,
                  asio::any_io_executor tasks, PcmSink mic) {
  // The handlers get only a weak reference, so a peer that stores them does not keep itself alive.
  const std::weak_ptr<Peer> weak = peer;
  PeerHandlers handlers;
  handlers.data_channel = [emit, lane, gen](std::shared_ptr<DataChannel> channel) {
    if (!live(lane, gen) || channel->label() != "ctl") return;
    channel->on_message([emit, lane, gen](std::vector<std::uint8_t> message) {
      // Checked again for each message, since the channel can go on delivering after its lane has
      // moved to another generation.
      if (!live(lane, gen)) return;
      if (auto payload = asks_second(message, lane)) emit("phonecam-ctl", std::move(*payload));
    });
    // Stored after its message handler is set, so whoever finds the channel in the slot finds it
    // ready to receive.
    CONTROL.put(lane, std::move(channel));
  };
  handlers.connection_state = [emit, lane, gen](std::string text) {
    if (live(lane, gen)) base::log_info(fmt::format("phonecam peer gen={} lane={} state={}", gen, lane, text));
    // Called even when the line above logs nothing, as state() makes its own check of the
    // generation.
    state(emit, lane, gen, text, std::nullopt);
  };
  handlers.ice_state = [weak, lane, gen, tasks](std::string text) {
    // Looking up the pairs has to be awaited, which a plain callback cannot do, so the work goes
    // to `tasks`.
    asio::co_spawn(tasks, ice_changed(weak, lane, gen, std::move(text)), asio::detached);
  };
  handlers.selected_pair = [emit, lane, gen](std::string pair) {
    const auto found = path(pair);
    // A pair text that path() cannot read is dropped without an event.
    if (!found || !live(lane, gen)) return;
    base::log_info(fmt::format("phonecam path gen={} direct={} local={} remote={}", gen, found->direct,
                               found->local.type, found->remote.type));
    emit("phonecam-rtc-path",
         object({{"direct", json::Value(found->direct)},
                 {"local", json::Value(json::String(found->local.type + ' ' + found->local.place))},
                 {"remote", json::Value(json::String(found->remote.type + ' ' + found->remote.place))},
                 {"gen", json::Value(gen)},
                 {"lane", json::Value(lane)}}));
  };
  handlers.track = [emit, weak, lane, gen, tasks, mic = std::move(mic)](std::shared_ptr<Track> track) {
    // The sink is copied, not moved, because this handler can run once for each track.
    asio::co_spawn(tasks, read_track(std::move(track), emit, weak, lane, gen, mic), asio::detached);
  };
  // The peer gets a copy; the caller gets the same handlers back and can call them directly.
  peer->set_handlers(handlers);
  return handlers;
}

}  // namespace phonecam::rtc::imp
