#pragma once
// The tracks and data channels of a webrtcbin peer.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <memory>

#include "peer_core.hpp"

namespace phonecam_rtc::gst {

// One incoming track: an appsink behind the webrtcbin source pad. Its packets
// are read on the streaming thread and handed to the runtime through `packets`.
class TrackCore : public Track {
 public:
  TrackCore(Strand strand, GstPad* sink_pad, std::string mime_type, std::uint32_t ssrc);
  ~TrackCore() override;

  std::string mime_type() const override { return mime_type_; }
  std::uint32_t ssrc() const override { return ssrc_; }
  asio::awaitable<std::optional<RtpPacket>> next_packet() override;
  asio::awaitable<Done> write_pli() override;

  void end() { packets_.close(); }
  // On the streaming thread: reads the packet, posts it.
  static GstFlowReturn on_sample(GstAppSink* sink, gpointer weak_track);

 private:
  Strand strand_;
  GstPad* sink_pad_;
  const std::string mime_type_;
  const std::uint32_t ssrc_;
  Channel<RtpPacket> packets_;
};

// Builds the appsink for a new webrtcbin source pad; on the streaming thread.
std::shared_ptr<TrackCore> attach_track(PeerCore& core, GstPad* pad);

class ChannelCore : public DataChannel {
 public:
  ChannelCore(Strand strand, GstWebRTCDataChannel* channel);
  ~ChannelCore() override;

  std::string label() const override;
  ReadyState ready_state() const override;
  void on_message(std::function<void(std::vector<std::uint8_t>)> handler) override;
  asio::awaitable<Done> send_text(std::string text) override;

  // Connects the channel's message signals; on the stack's thread.
  static void listen(const std::shared_ptr<ChannelCore>& channel);

 private:
  // On the stack's thread: hands a message to the strand.
  static void post_message(const std::weak_ptr<ChannelCore>& weak, std::vector<std::uint8_t> message);
  void deliver(std::vector<std::uint8_t> message);

  Strand strand_;
  GstWebRTCDataChannel* channel_;
  std::mutex handler_mutex_;
  std::function<void(std::vector<std::uint8_t>)> handler_;
};

}  // namespace phonecam_rtc::gst
