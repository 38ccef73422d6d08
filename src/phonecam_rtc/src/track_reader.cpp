#include "phonecam_rtc/track_reader.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "phonecam_rtc/h264_depacketizer.hpp"

namespace phonecam_rtc::imp {
namespace {

namespace asio = boost::asio;

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

bool has_idr(const reorder::Unit& unit) { return reorder::contains_nal(unit.bytes, reorder::kNalIdr); }

void hand_over(reorder::Unit unit, phone_decode::H264Decoder& decoder) {
  auto& store = decoder.store();
  store.stats.recv.fetch_add(1, std::memory_order_relaxed);
  const std::int64_t pts = presentation_time(unit.timestamp);
  if (decoder.waiting_key && !has_idr(unit)) {
    store.stats.skip.fetch_add(1, std::memory_order_relaxed);
    store.want_key.store(true);
    return;
  }
  switch (decoder.offer(phone_decode::AccessUnit{std::move(unit.bytes), pts})) {
    case phone_decode::Offer::Accepted: decoder.waiting_key = false; break;
    case phone_decode::Offer::Full:
      decoder.waiting_key = true;
      store.stats.qdrop.fetch_add(1, std::memory_order_relaxed);
      store.want_key.store(true);
      break;
    case phone_decode::Offer::Gone: decoder.waiting_key = false; break;
  }
}

json::Value level_event(float level, Gen gen, std::size_t lane) {
  json::Object out;
  out.set("level", json::Value(static_cast<double>(level)));
  out.set("gen", json::Value(gen));
  out.set("lane", json::Value(lane));
  return json::Value(std::move(out));
}

}  // namespace

TrackKind track_kind(std::string_view mime_type) {
  if (equals_ignoring_case(mime_type, "video/h264")) return TrackKind::Video;
  if (equals_ignoring_case(mime_type, "audio/opus")) return TrackKind::Microphone;
  return TrackKind::Other;
}

std::int64_t presentation_time(std::uint32_t rtp_timestamp) {
  return static_cast<std::int64_t>(std::uint64_t{rtp_timestamp} * 1000 / 9);
}

bool KeyRequests::decide(bool need_key, bool wanted, bool has_idr, reorder::Instant arrival) {
  pending_ = (need_key || wanted || pending_) && !has_idr;
  if (!pending_ || (last_ && arrival - *last_ < kPliSpacing)) return false;
  pending_ = false;
  last_ = arrival;
  return true;
}

std::optional<std::string> StatsWindow::close_if_due(reorder::Instant arrival, reorder::Reorder& reorder,
                                                     phone_rx::LaneStats& stats, std::uint32_t lane) {
  const auto elapsed = arrival - start_;
  if (elapsed < kStatsWindow) return std::nullopt;
  start_ = arrival;
  stats.lost.fetch_add(std::exchange(reorder.lost, 0), std::memory_order_relaxed);
  stats.late.fetch_add(std::exchange(reorder.late, 0), std::memory_order_relaxed);
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  const double secs = static_cast<double>(whole.count()) +
                      static_cast<double>(std::chrono::nanoseconds(elapsed - whole).count()) / 1e9;
  return stats.line(lane, secs);
}

asio::awaitable<void> read_video(std::shared_ptr<Track> track, phone_decode::H264Decoder decoder,
                                 std::weak_ptr<Peer> peer, std::size_t lane, Gen gen) {
  auto& store = decoder.store();
  reorder::Reorder reorder;
  KeyRequests keys;
  StatsWindow window(std::chrono::steady_clock::now());
  (void)store.stats.line(static_cast<std::uint32_t>(lane), 0.0);
  bool first = true;
  for (;;) {
    auto packet = co_await track->next_packet();
    if (!packet) break;
    if (std::exchange(first, false)) base::log_info(fmt::format("phonecam first video packet gen={}", gen));
    const auto arrival = packet->arrival;
    auto released = reorder.push(packet->sequence, packet->timestamp, packet->marker, std::move(packet->payload),
                                 arrival);
    const bool wanted = store.want_key.exchange(false);
    const bool idr = std::any_of(released.units.begin(), released.units.end(), has_idr);
    if (keys.decide(released.need_key, wanted, idr, arrival)) {
      store.stats.pli.fetch_add(1, std::memory_order_relaxed);
      if (peer.lock()) (void)co_await track->write_pli();
    }
    for (auto& unit : released.units) hand_over(std::move(unit), decoder);
    if (auto line = window.close_if_due(arrival, reorder, store.stats, static_cast<std::uint32_t>(lane)))
      base::log_info(*line);
  }
}

asio::awaitable<void> read_mic(std::weak_ptr<Lanes> owner, std::shared_ptr<Track> track, Emitter emit,
                               std::size_t lane, Gen gen, PcmSink sink) {
  auto mic = Mic::make(lane, std::move(sink));
  if (!mic) co_return;
  for (;;) {
    const auto packet = co_await track->next_packet();
    if (!packet) co_return;
    const auto level = mic->packet(packet->payload);
    if (!level) continue;
    if (const auto lanes = owner.lock(); lanes && live(*lanes, lane, gen))
      emit("phone-mic-level", level_event(*level, gen, lane));
  }
}

namespace {

// The decoder of (lane, gen) into the lane's picture store; none once the
// lanes or their decoders' owner are gone. A decoder that stops marks its
// generation dead.
std::optional<phone_decode::H264Decoder> video_decoder(const std::weak_ptr<Lanes>& owner, const Emitter& emit,
                                                       std::size_t lane, Gen gen) {
  const auto lanes = owner.lock();
  if (!lanes) return std::nullopt;
  const auto decoders = lanes->decoders.lock();
  if (!decoders) return std::nullopt;
  return decoders->spawn(
      phone_decode::lane_share(lanes->pictures, static_cast<std::uint32_t>(lane)),
      [owner, emit, lane, gen](const std::string& error) {
        const auto lanes = owner.lock();
        if (!lanes) return;
        lanes->dead.at(std::min(lane, kLanes - 1)).store(gen);
        state(*lanes, emit, lane, gen, "failed", error);
      });
}

}  // namespace

asio::awaitable<void> read_track(std::weak_ptr<Lanes> owner, std::shared_ptr<Track> track, Emitter emit,
                                 std::weak_ptr<Peer> peer, std::size_t lane, Gen gen, PcmSink mic) {
  switch (track_kind(track->mime_type())) {
    case TrackKind::Video: {
      auto decoder = video_decoder(owner, emit, lane, gen);
      if (!decoder) break;
      co_await read_video(std::move(track), std::move(*decoder), std::move(peer), lane, gen);
      break;
    }
    case TrackKind::Microphone:
      co_await read_mic(std::move(owner), std::move(track), std::move(emit), lane, gen, std::move(mic));
      break;
    case TrackKind::Other: break;
  }
}

}  // namespace phonecam_rtc::imp
