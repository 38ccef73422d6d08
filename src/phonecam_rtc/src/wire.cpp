// The handlers of a lane's peer, and the state and path events.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <fmt/format.h>

#include "base/log.hpp"
#include "phonecam_rtc/control.hpp"
#include "phonecam_rtc/lanes.hpp"
#include "phonecam_rtc/on_lan.hpp"
#include "phonecam_rtc/pairs.hpp"

namespace phonecam_rtc::imp {
namespace {

namespace asio = boost::asio;

json::Value object(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
  json::Object out;
  for (const auto& [key, value] : members) out.set(json::String(key), value);
  return json::Value(std::move(out));
}

asio::awaitable<void> ice_changed(std::weak_ptr<Lanes> owner, std::weak_ptr<Peer> weak, std::size_t lane, Gen gen,
                                  std::string state) {
  if (const auto lanes = owner.lock(); !lanes || !live(*lanes, lane, gen)) co_return;
  base::log_info(fmt::format("phonecam ice gen={} state={}", gen, state));
  if (state != "disconnected" && state != "failed") co_return;
  if (auto peer = weak.lock()) base::log_info(fmt::format("phonecam pairs gen={} {}", gen, co_await pairs(*peer)));
}

}  // namespace

void state(const Lanes& lanes, const Emitter& emit, std::size_t lane, Gen gen, std::string_view state,
           std::optional<std::string_view> reason) {
  if (!live(lanes, lane, gen)) return;
  if (state == "connected" && lanes.dead.at(lane).load() == gen) return;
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
  const bool direct = on_lan(local->type, local->place, remote->type, remote->place);
  return Path{direct, std::move(*local), std::move(*remote)};
}

PeerHandlers wire(const LanesPtr& lanes, const Emitter& emit, const std::shared_ptr<Peer>& peer, std::size_t lane,
                  Gen gen, asio::any_io_executor tasks, PcmSink mic) {
  const std::weak_ptr<Peer> weak = peer;
  // The peer keeps its handlers and the lanes keep the peer: the handlers
  // hold the lanes weakly, and lanes that are gone are no longer live.
  const std::weak_ptr<Lanes> owner = lanes;
  PeerHandlers handlers;
  handlers.data_channel = [emit, owner, lane, gen](std::shared_ptr<DataChannel> channel) {
    const auto lanes = owner.lock();
    if (!lanes || !live(*lanes, lane, gen) || channel->label() != "ctl") return;
    channel->on_message([emit, owner, lane, gen](std::vector<std::uint8_t> message) {
      const auto lanes = owner.lock();
      if (!lanes || !live(*lanes, lane, gen)) return;
      if (auto payload = asks_second(message, lane)) emit("phonecam-ctl", std::move(*payload));
    });
    lanes->control.put(lane, std::move(channel));
  };
  handlers.connection_state = [emit, owner, lane, gen](std::string text) {
    const auto lanes = owner.lock();
    if (!lanes) return;
    if (live(*lanes, lane, gen)) base::log_info(fmt::format("phonecam peer gen={} lane={} state={}", gen, lane, text));
    state(*lanes, emit, lane, gen, text, std::nullopt);
  };
  handlers.ice_state = [owner, weak, lane, gen, tasks](std::string text) {
    asio::co_spawn(tasks, ice_changed(owner, weak, lane, gen, std::move(text)), asio::detached);
  };
  handlers.selected_pair = [emit, owner, lane, gen](std::string pair) {
    const auto found = path(pair);
    const auto lanes = owner.lock();
    if (!found || !lanes || !live(*lanes, lane, gen)) return;
    base::log_info(fmt::format("phonecam path gen={} direct={} local={} remote={}", gen, found->direct,
                               found->local.type, found->remote.type));
    emit("phonecam-rtc-path",
         object({{"direct", json::Value(found->direct)},
                 {"local", json::Value(json::String(found->local.type + ' ' + found->local.place))},
                 {"remote", json::Value(json::String(found->remote.type + ' ' + found->remote.place))},
                 {"gen", json::Value(gen)},
                 {"lane", json::Value(lane)}}));
  };
  handlers.track = [emit, owner, weak, lane, gen, tasks, mic = std::move(mic)](std::shared_ptr<Track> track) {
    asio::co_spawn(tasks, read_track(owner, std::move(track), emit, weak, lane, gen, mic), asio::detached);
  };
  peer->set_handlers(handlers);
  return handlers;
}

}  // namespace phonecam_rtc::imp
