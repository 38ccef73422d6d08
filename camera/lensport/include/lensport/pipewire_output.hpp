#pragma once
// The camera as a PipeWire video source: a "Video/Source" node with the role
// Camera on the user's PipeWire daemon, so that programs using the desktop's
// camera portal (browsers, sandboxed programs) can pick it, with no kernel
// module. It is fed the same frames as the socket readers.
//
// Every consumer linked to the node shares its one output port, so they share
// the format the first of them negotiated (PipeWire's port model); frames of
// another size are brought to it with the device's letterbox scaling.
//
// Without a reachable daemon the output logs one line and tries again every
// second; when the daemon goes away or comes back it follows by itself.
//
// Frames are written into PipeWire's shared-memory buffers, which every
// consumer maps: one copy per frame, whatever the number of consumers. (The
// served surfaces cannot be handed over as they are: PipeWire shares a
// buffer's memory with its consumers once, as the link sets the buffers up,
// while the surfaces a frame comes in are the writer's and change with it.) The
// node never waits for a consumer, and consumers follow the rule socket
// readers do: one that hangs in the middle of a frame holds up the others
// for half a frame time at most, and a buffer one keeps longer than a
// reader may keep a frame is taken back, so that a consumer that takes
// buffers and never gives them back cannot starve the node. A frame that
// finds no free buffer waits, the newest only, for one to come back.
//
// Not thread-safe: the daemon's event loop polls `fd` and calls `dispatch`,
// and `write` from the same thread. The stream's cycles run there too (no
// data thread of PipeWire's own).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/clock.hpp"
#include "camcore/surface.hpp"

namespace lensport {

struct PipewireOptions {
  // The daemon's socket (a name in the runtime folder, or a path); empty for
  // the user's session daemon.
  std::string remote;
  // Told when the first consumer starts streaming (true) and when the last
  // one stops or the daemon goes away (false).
  std::function<void(bool streaming)> onStreaming;
  // What frame times are counted on: how long a cycle may run before the
  // next frame starts one over it, and how long a consumer may hold a buffer.
  std::shared_ptr<base::Clock> clock = base::system_clock();
  // How often an unreachable daemon is tried again: a connect on a local
  // socket, cheap enough to do every second so the camera appears soon after
  // it starts.
  std::chrono::milliseconds retryEvery{1000};
};

class PipewireOutput {
 public:
  explicit PipewireOutput(PipewireOptions options);
  ~PipewireOutput();
  PipewireOutput(const PipewireOutput&) = delete;
  PipewireOutput& operator=(const PipewireOutput&) = delete;

  // Readable when PipeWire has something to handle.
  int fd() const;
  // Handles what is due without waiting.
  void dispatch();
  // Hands one frame, presented at `at` (monotonic seconds), to the consumers;
  // nothing when none is streaming or all buffers are still in use. The frame
  // is held until PipeWire asks for it, within this loop's next rounds.
  void write(const camcore::SurfaceLease& frame, double at);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lensport
