#pragma once
// What one webrtcbin peer shares between the runtime and the stack's threads.
// Stack callbacks copy what they need and post it to `strand`; everything the
// handlers see runs there, one event at a time, in the order it was posted.
#include <gst/gst.h>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include "gobject_ref.hpp"
#include "phonecam_rtc/engine.hpp"
#include "phonecam_rtc/peer_ends.hpp"

namespace phonecam_rtc::gst {

namespace asio = boost::asio;
using Strand = asio::strand<asio::any_io_executor>;
template <typename... Values>
using Channel = asio::experimental::concurrent_channel<void(boost::system::error_code, Values...)>;

class TrackCore;

struct PeerCore {
  PeerCore(Strand strand, asio::any_io_executor blocking, std::vector<IceServer> servers);
  // Ends the tracks and stops and releases the pipeline, on a thread started
  // through `ends`, which never waits for it here.
  ~PeerCore();

  // Calls one handler on the strand.
  template <typename Member, typename... Args>
  void notify(Member PeerHandlers::*member, Args&&... args) {
    Member handler;
    {
      std::lock_guard lock(handlers_mutex);
      handler = handlers.*member;
    }
    if (handler) handler(std::forward<Args>(args)...);
  }

  std::string secret_free(std::string text) const;
  // Stops the pipeline; on the blocking pool only.
  void stop_pipeline();
  // Ends every track's packet stream, and those of tracks still to come; on the strand.
  void end_tracks();

  Strand strand;
  asio::any_io_executor blocking;
  const std::vector<IceServer> servers;
  GstElement* pipeline = nullptr;
  GstElement* webrtc = nullptr;
  std::shared_ptr<PeerEnds::Intake> ends;
  // Tests only: called on the thread that lets the core go, once its
  // pipeline's end thread has started and before the core is gone.
  std::function<void()> end_started;
  std::atomic<bool> closing = false;

  std::mutex handlers_mutex;
  PeerHandlers handlers;

  // The offer (for the answer's media) and the media ids by line, set by the
  // answer steps and read by the candidate events.
  std::mutex description_mutex;
  std::string offer;
  std::vector<std::string> mids;

  Channel<> gathered{strand, 1};

  // Strand only.
  std::vector<std::shared_ptr<TrackCore>> tracks;
  bool ended = false;
};

// Posts `work` with the core to the strand, if the core still exists.
template <typename Work>
void post_to(const std::weak_ptr<PeerCore>& weak, Work work) {
  if (auto core = weak.lock()) {
    auto& strand = core->strand;
    asio::post(strand, [core = std::move(core), work = std::move(work)]() mutable { work(*core); });
  }
}

// Wires the stack's callbacks of a new pipeline to the core.
void connect_peer_signals(const std::shared_ptr<PeerCore>& core);

}  // namespace phonecam_rtc::gst
