#pragma once
// Following a captions run: its snapshots go into the caption view, and when
// it ends by itself the view goes, the run is shut down and the front end is
// told. At most one of "live captions stop" (the stop command) and "live
// captions ended" (here) is logged per run: whoever takes the run out of the
// output first shuts it down; a run replaced by a newer one goes quietly.
#include <cstdint>

#include "caption_out/host.hpp"
#include "live_captions/client.hpp"

namespace caption_out {

// Shows an empty view for run `n`, puts the run in (an older run is shut down
// in the background) and starts its follow task on the host's executor.
void follow(const Host& host, std::uint64_t n, live_captions::Captions captions);

// Wall-clock microseconds in whole milliseconds since the UNIX epoch; 0 before it.
std::uint64_t wall_us();

}  // namespace caption_out
