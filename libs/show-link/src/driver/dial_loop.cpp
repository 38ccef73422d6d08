#include "dial_loop.hpp"

#include <limits>

#include "backoff.hpp"
#include "connection.hpp"
#include "base/stop_wait.hpp"
#include "show_link/driver/connect.hpp"

namespace show_link::driver {
namespace {

using Clock = std::chrono::steady_clock;

// Steps 1 to 5 of a round: the connection it got, if any. `gave_up` is set
// when a connect thread could not be started.
std::optional<Connection> dial_round(const ClientConfig& config, const Shared& shared, base::ThreadKeeper& threads,
                                     bool& gave_up) {
  const auto pinned = shared.pinned();
  auto targets = config.targets();
  if (targets.size() > kMaxTargets) targets.resize(kMaxTargets);
  if (targets.empty()) return std::nullopt;
  auto ranked = RankedConnect::start(targets, config.dialler, config.timings.connect, threads);
  if (!ranked) {
    gave_up = true;
    return std::nullopt;
  }
  auto connected = ranked->collect(config.timings.grace);
  return dial_first(*ranked, std::move(connected), [&](Candidate candidate) {
    return handshake(std::move(candidate), config.identity.secret, pinned, config.timings.handshake);
  });
}

// Steps 6 and 7: sets the connection up, runs it and tears it down. Returns
// how long it lasted.
Clock::duration serve(Connection connection, const ClientConfig& config, Shared& shared, EventQueue& events,
                      base::ThreadKeeper& threads) {
  shared.set_peer(connection.address);
  const auto started = Clock::now();
  auto lane = std::make_shared<Lane>(config.timings.reader_poll);
  lane->send(msg::Msg{config.hello});
  shared.set_lane(lane);
  // A stop issued while the connection came up must not be lost.
  if (shared.stopping()) lane->stop();
  const crypto::Key remote = connection.session.remote();
  emit(events, shared, Connected{remote, connection.session.fresh()});

  // Failures here only cost the socket's tuning.
  (void)connection.socket.set_read_timeout(std::nullopt);
  (void)connection.socket.set_write_timeout(config.timings.write);
  (void)connection.socket.set_no_delay(true);

  if (auto reader = connection.socket.duplicate()) {
    // Not starting the reader is survivable: the idle limit ends the connection.
    (void)threads.spawn("stagelink-read", [reader = std::make_shared<net::Socket>(std::move(*reader)), lane] {
      run_reader(std::move(*reader), lane);
    });
    run_connection(connection, started, *lane, config.timings, shared, events);
  } else {
    lane->close();
    emit(events, shared, Disconnected{remote});
  }
  connection.socket = net::Socket();
  shared.set_lane(nullptr);
  return Clock::now() - started;
}

}  // namespace

void dial_loop(ClientConfig config, const std::shared_ptr<Shared>& shared, const std::shared_ptr<EventQueue>& events) {
  base::ThreadKeeper threads;  // joins each connect and reader thread as it ends
  std::uint32_t failures = 0;
  while (!shared->stopping()) {
    bool gave_up = false;
    auto connection = dial_round(config, *shared, threads, gave_up);
    if (gave_up) break;
    if (connection && serve(std::move(*connection), config, *shared, *events, threads) >= config.timings.stable)
      failures = 0;

    const auto delay = backoff_delay(failures, jitter_value(), config.timings);
    if (failures < std::numeric_limits<std::uint32_t>::max()) ++failures;
    if (!base::wait_unless_stopped(shared->stop_token(), delay)) break;
  }
  threads.join_all();
  events->close();
}

}  // namespace show_link::driver
