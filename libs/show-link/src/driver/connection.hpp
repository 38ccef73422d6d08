#pragma once
// One established connection on the dial thread: the loop that seals and
// writes what the lane brings, opens what the reader read, keeps the line
// warm and ends an idle one; and the reader thread's loop.
#include <memory>

#include "shared.hpp"
#include "show_link/driver/config.hpp"
#include "show_link/driver/connect.hpp"
#include "show_link/driver/lane.hpp"

namespace show_link::driver {

// Runs until the connection fails, idles out or is stopped, then tears it
// down: closes the lane, shuts the socket down (ending the reader's read)
// and reports `Disconnected`.
void run_connection(Connection& connection, std::chrono::steady_clock::time_point started, Lane& lane,
                    const Timings& timings, Shared& shared, EventQueue& events);

// The reader thread: passes every frame read to the lane, unopened, until
// the lane stops taking them or a read fails (then it queues `Closed`).
void run_reader(net::Socket reader, const std::shared_ptr<Lane>& lane);

}  // namespace show_link::driver
