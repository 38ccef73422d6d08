#pragma once
// One dial round: connect to the ranked targets in parallel, then run the
// handshake on the best-placed streams first until one succeeds.
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "base/channel.hpp"
#include "show_link/driver/config.hpp"
#include "base/thread_keeper.hpp"
#include "show_link/net/address.hpp"
#include "show_link/net/socket.hpp"
#include "show_link/noise/session.hpp"

namespace show_link::driver {

// A connected stream and the place (index in the target list) it came from.
struct Candidate {
  std::size_t place = 0;
  net::Address address{};
  net::Socket socket{};
};

// An established connection: the stream and its Noise session.
struct Connection {
  net::Address address{};
  net::Socket socket{};
  noise::Session session;
};

class RankedConnect {
 public:
  // Dials every address on a connect thread of its own, kept in `threads`.
  // None when a connect thread could not be started.
  static std::optional<RankedConnect> start(std::span<const net::Address> addresses, const Dialler& dialler,
                                            std::chrono::milliseconds timeout, base::ThreadKeeper& threads);
  RankedConnect(RankedConnect&&) = default;
  RankedConnect& operator=(RankedConnect&&) = default;
  // Closes every stream that arrived and was not taken; connect threads that
  // report later close their own.
  ~RankedConnect();

  // Waits while a connected target may still be beaten by a better-placed one
  // that is pending, or while nothing has connected and something is pending;
  // from the first connect on, at most `grace` longer. The connected streams,
  // best place first.
  std::vector<Candidate> collect(std::chrono::milliseconds grace);
  // The next stream still outstanding, in the order they arrive; none once
  // every target has reported.
  std::optional<Candidate> next_late();

 private:
  struct Report {
    std::size_t place;
    std::expected<net::Socket, std::error_code> stream;
  };
  RankedConnect(std::vector<net::Address> addresses, std::shared_ptr<base::Channel<Report>> reports);
  // Marks the report's place done; the stream, when there is one.
  std::optional<Candidate> take(Report report);

  std::vector<net::Address> addresses_;
  std::vector<bool> pending_;
  std::shared_ptr<base::Channel<Report>> reports_;
};

// Sets the handshake's socket time-outs, then runs the studio's handshake.
// On failure the stream is closed.
std::expected<Connection, noise::LinkError> handshake(Candidate candidate, const crypto::Key& secret,
                                                      const std::optional<crypto::Key>& pinned,
                                                      std::chrono::milliseconds timeout);

using Handshake = std::function<std::expected<Connection, noise::LinkError>(Candidate)>;

// Handshakes the collected streams best first, then the late ones as they
// arrive, until one succeeds. Every stream not chosen is closed.
std::optional<Connection> dial_first(RankedConnect& ranked, std::vector<Candidate> connected,
                                     const Handshake& run_handshake);

}  // namespace show_link::driver
