#pragma once
// The readers of a phone peer's tracks: H.264 video through the reorder stage
// into the lane's decoder, with key-frame requests and the lane's statistics
// line; Opus audio into the mixer, with the microphone's level events.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "phone_decode/h264_decoder.hpp"
#include "phonecam_rtc/engine.hpp"
#include "phonecam_rtc/lanes.hpp"
#include "phonecam_rtc/mic.hpp"
#include "phonecam_rtc/reorder.hpp"

namespace phonecam_rtc::imp {

enum class TrackKind { Video, Microphone, Other };
// "video/h264" and "audio/opus", ASCII case ignored; everything else is left unread.
TrackKind track_kind(std::string_view mime_type);

// 90 kHz RTP time to 100 ns units.
std::int64_t presentation_time(std::uint32_t rtp_timestamp);

inline constexpr std::chrono::milliseconds kPliSpacing{300};
inline constexpr std::chrono::seconds kStatsWindow{5};

// Whether a key frame is to be asked for now: a request stays pending until
// an IDR arrives, and requests go out at most every 300 ms.
class KeyRequests {
 public:
  // True when a request is to be sent for the packet that arrived at `arrival`.
  bool decide(bool need_key, bool wanted, bool has_idr, reorder::Instant arrival);
  bool pending() const { return pending_; }

 private:
  bool pending_ = false;
  std::optional<reorder::Instant> last_;
};

// The statistics window of a video track.
class StatsWindow {
 public:
  explicit StatsWindow(reorder::Instant start) : start_(start) {}
  // Once 5 s or more have passed since the window started: moves the reorder
  // stage's counts into `stats` and returns the line that closes the window.
  std::optional<std::string> close_if_due(reorder::Instant arrival, reorder::Reorder& reorder,
                                          phone_rx::LaneStats& stats, std::uint32_t lane);

 private:
  reorder::Instant start_;
};

// Reads video packets until the track ends, then drops the decoder handle.
// A request for a key frame is counted in `pli` and written on the track
// while `peer` is still there.
boost::asio::awaitable<void> read_video(std::shared_ptr<Track> track, phone_decode::H264Decoder decoder,
                                        std::weak_ptr<Peer> peer, std::size_t lane, Gen gen);

// Reads microphone packets into `sink` until the track ends; "phone-mic-level"
// {"level","gen","lane"} goes out only while `gen` is the lane's live one.
boost::asio::awaitable<void> read_mic(std::weak_ptr<Lanes> lanes, std::shared_ptr<Track> track, Emitter emit,
                                      std::size_t lane, Gen gen, PcmSink sink);

}  // namespace phonecam_rtc::imp
