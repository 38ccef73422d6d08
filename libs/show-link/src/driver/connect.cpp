/*
 * Dials several addresses in parallel and picks a connection by the rank of its address, not by
 * speed alone. Every address gets its own thread, which sends one Report to a shared channel.
 * collect gathers the connected sockets in rank order, next_late delivers those that arrive
 * afterwards, and dial_first runs the handshake over both until one succeeds. The pending_ flags,
 * indexed by place in the address list, record which reports are still due.
 */
#include "show_link/driver/connect.hpp"

#include <algorithm>

namespace show_link::driver {

std::expected<net::Socket, std::error_code> tcp(const net::Address& address, std::chrono::milliseconds timeout) {
  return net::Socket::connect(address, timeout);
}

// pending_ takes its size from addresses_, so addresses_ has to be declared before it in the
// class.
RankedConnect::RankedConnect(std::vector<net::Address> addresses, std::shared_ptr<base::Channel<Report>> reports)
    : addresses_(std::move(addresses)), pending_(addresses_.size(), true), reports_(std::move(reports)) {}

std::optional<RankedConnect> RankedConnect::start(std::span<const net::Address> addresses, const Dialler& dialler,
                                                  std::chrono::milliseconds timeout, base::ThreadKeeper& threads) {
  auto reports = std::make_shared<base::Channel<Report>>();
  RankedConnect ranked({addresses.begin(), addresses.end()}, reports);
  for (std::size_t place = 0; place < addresses.size(); ++place) {
    // The thread holds its own copies and a share of the channel, so it may outlive the
    // RankedConnect that started it.
    const bool started = threads.spawn("stagelink-conn", [reports, dialler, address = addresses[place], place, timeout] {
      // A report that can no longer be delivered takes its stream down with it.
      reports->send(Report{place, dialler(address, timeout)});
    }).has_value();
    // Dials already started are abandoned: destroying ranked closes the channel they report to.
    if (!started) return std::nullopt;
  }
  return ranked;
}

// A moved-from object has no channel and nothing to do. Otherwise the channel is closed first, so
// no report can slip in behind the drain, and each drained report closes its socket.
RankedConnect::~RankedConnect() {
  if (!reports_) return;
  reports_->close();
  while (reports_->try_recv()) {
  }
}

std::optional<Candidate> RankedConnect::take(Report report) {
  pending_[report.place] = false;
  if (!report.stream) return std::nullopt;
  return Candidate{report.place, addresses_[report.place], std::move(*report.stream)};
}

// Waits until no address ranked above the best connected one is pending, or the grace time is
// over. Say place 2 of 0, 1 and 2 connects first: the grace time starts and places 0 and 1 are
// awaited. If 1 then connects and 0 fails, the result is 1, 2. If every dial fails, it is empty.
std::vector<Candidate> RankedConnect::collect(std::chrono::milliseconds grace) {
  std::vector<Candidate> connected;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  for (;;) {
    // connected is sorted by place, so its front is the best. While it is empty, all places count
    // as better.
    const std::size_t best = connected.empty() ? pending_.size() : connected.front().place;
    const bool better_pending = std::find(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(best),
                                          true) != pending_.begin() + static_cast<std::ptrdiff_t>(best);
    if (!better_pending) break;
    // There is no deadline until something has connected; later connections do not extend it.
    auto report = deadline ? reports_->recv_timeout(*deadline - std::chrono::steady_clock::now()) : reports_->recv();
    if (!report) {
      if (deadline && std::chrono::steady_clock::now() >= *deadline) break;
      continue;
    }
    if (auto candidate = take(std::move(*report))) {
      if (!deadline) deadline = std::chrono::steady_clock::now() + grace;
      const auto at = std::upper_bound(connected.begin(), connected.end(), candidate->place,
                                       [](std::size_t place, const Candidate& c) { return place < c.place; });
      connected.insert(at, std::move(*candidate));
    }
  }
  return connected;
}

// Returns candidates in order of arrival, not of rank, and skips failed dials. It can wait as long
// as the slowest pending dial.
std::optional<Candidate> RankedConnect::next_late() {
  while (std::find(pending_.begin(), pending_.end(), true) != pending_.end()) {
    auto report = reports_->recv();
    if (!report) return std::nullopt;
    if (auto candidate = take(std::move(*report))) return candidate;
  }
  return std::nullopt;
}

std::expected<Connection, noise::LinkError> handshake(Candidate candidate, const crypto::Key& secret,
                                                      const std::optional<crypto::Key>& pinned,
                                                      std::chrono::milliseconds timeout) {
  net::Socket& socket = candidate.socket;
  // Set before the handshake, so that a peer that accepts and then stays silent cannot block it
  // for good.
  if (auto set = socket.set_read_timeout(timeout); !set) return std::unexpected(noise::LinkError::stream(set.error()));
  if (auto set = socket.set_write_timeout(timeout); !set) return std::unexpected(noise::LinkError::stream(set.error()));
  auto session = noise::client_handshake(socket, secret, pinned);
  if (!session) return std::unexpected(session.error());  // the candidate's stream closes here
  return Connection{candidate.address, std::move(socket), std::move(*session)};
}

// Candidates are moved into the handshake one at a time, so a failed one is used up. Late arrivals
// are awaited only after every collected candidate has failed.
std::optional<Connection> dial_first(RankedConnect& ranked, std::vector<Candidate> connected,
                                     const Handshake& run_handshake) {
  for (auto& candidate : connected)
    if (auto connection = run_handshake(std::move(candidate))) return std::move(*connection);
  while (auto candidate = ranked.next_late())
    if (auto connection = run_handshake(std::move(*candidate))) return std::move(*connection);
  return std::nullopt;
}

}  // namespace show_link::driver
