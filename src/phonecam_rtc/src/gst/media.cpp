/*
 * Carries RTP packets and data-channel messages from GStreamer's threads to the peer's strand.
 * `attach_track` puts an app sink on an incoming pad; its callback copies each packet and posts it
 * to a bounded queue that `next_packet` drains, while key-frame requests go upstream through the
 * same sink pad. `ChannelCore` likewise copies each message and posts it to the strand, where the
 * current handler gets it. The callbacks hold weak pointers, so one that comes late does nothing
 * once its track or channel has gone.
 */
#include "media.hpp"

#include <gst/app/gstappsink.h>
#include <gst/video/video-event.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "phonecam_rtc/rtp_header.hpp"

namespace phonecam_rtc::gst {

// Packets waiting for their reader; beyond that the newest are dropped.
constexpr std::size_t packet_queue = 2048;

// Takes over the caller's reference to `sink_pad`, which the destructor gives back.
TrackCore::TrackCore(Strand strand, GstPad* sink_pad, std::string mime_type, std::uint32_t ssrc)
    : strand_(strand), sink_pad_(sink_pad), mime_type_(std::move(mime_type)), ssrc_(ssrc),
      packets_(strand, packet_queue) {}

TrackCore::~TrackCore() { gst_object_unref(sink_pad_); }

// Any error on the queue counts as the end of the track. `as_tuple` delivers it as a value, where
// it would otherwise be thrown into the reader.
asio::awaitable<std::optional<RtpPacket>> TrackCore::next_packet() {
  auto [error, packet] = co_await packets_.async_receive(asio::as_tuple(asio::use_awaitable));
  if (error) co_return std::nullopt;
  co_return std::move(packet);
}

asio::awaitable<Done> TrackCore::write_pli() {
  // The RTP session turns an upstream key-unit request into a Picture Loss
  // Indication for the SSRC the demuxers add on the way.
  GstEvent* event = gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, FALSE, 0);
  // Pushing from a sink pad sends the event upstream, towards the RTP session. The push takes the
  // event over even when it fails, so it is not released here.
  if (!gst_pad_push_event(sink_pad_, event)) co_return std::unexpected("the key-frame request was not taken");
  co_return Done();
}

GstFlowReturn TrackCore::on_sample(GstAppSink* sink, gpointer weak_track) {
  // Read before anything else, so that pulling and copying do not count towards the arrival time.
  const auto arrival = std::chrono::steady_clock::now();
  GstSample* sample = gst_app_sink_pull_sample(sink);
  // The pull gives null once the sink has reached its end or has been stopped.
  if (!sample) return GST_FLOW_EOS;
  std::optional<RtpPacket> packet;
  GstMapInfo map;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    const std::span<const std::uint8_t> bytes(map.data, map.size);
    if (const auto header = read_rtp_header(bytes)) {
      const auto payload = bytes.subspan(header->payload_offset, header->payload_size);
      // The payload is copied because the mapped bytes are gone after the unmap below.
      packet = RtpPacket{header->sequence, header->timestamp, header->marker, {payload.begin(), payload.end()}, arrival};
    }
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  // A buffer that could not be read as RTP is skipped with OK, since an error result here would
  // stop the whole stream.
  if (!packet) return GST_FLOW_OK;
  if (auto track = static_cast<std::weak_ptr<TrackCore>*>(weak_track)->lock()) {
    // The strand is fetched first because the lambda takes `track` over, and the order in which
    // the arguments of `post` are evaluated is not fixed.
    auto& strand = track->strand_;
    asio::post(strand, [track = std::move(track), packet = std::move(*packet)]() mutable {
      (void)track->packets_.try_send(boost::system::error_code(), std::move(packet));
    });
  }
  return GST_FLOW_OK;
}

namespace {

// "video" and "H264" give "video/H264", with the case as the caps have it. A missing field leaves
// its side of the slash empty.
std::string mime_type_of(const GstStructure* caps) {
  const char* media = gst_structure_get_string(caps, "media");
  const char* encoding = gst_structure_get_string(caps, "encoding-name");
  return std::string(media ? media : "") + "/" + (encoding ? encoding : "");
}

}  // namespace

std::shared_ptr<TrackCore> attach_track(PeerCore& core, GstPad* pad) {
  // A pad may not have its caps fixed yet; the query then tells what it can carry. Without any
  // caps the MIME type stays empty and the SSRC 0.
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  std::string mime;
  guint ssrc = 0;
  if (caps && !gst_caps_is_empty(caps)) {
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    mime = mime_type_of(s);
    gst_structure_get_uint(s, "ssrc", &ssrc);
  }
  if (caps) gst_caps_unref(caps);

  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  // Without `sync` packets are handed over on arrival instead of waiting for their clock time, and
  // without `async` the state change does not wait for a first buffer. The callbacks below take
  // the place of the signals.
  g_object_set(sink, "sync", FALSE, "async", FALSE, "emit-signals", FALSE, nullptr);
  gst_bin_add(GST_BIN(core.pipeline), sink);
  GstPad* sink_pad = gst_element_get_static_pad(sink, "sink");
  auto track = std::make_shared<TrackCore>(core.strand, sink_pad, std::move(mime), ssrc);
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = &TrackCore::on_sample;
  // The sink owns this heap copy and frees it through the function given last. It is weak so that
  // the sink does not keep the track alive.
  gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::weak_ptr<TrackCore>(track),
                             [](gpointer weak) { delete static_cast<std::weak_ptr<TrackCore>*>(weak); });
  // A sink added to a running pipeline does not follow its state by itself. It is brought up
  // before the link, or the first packets would meet a sink that refuses them.
  gst_element_sync_state_with_parent(sink);
  gst_pad_link(pad, sink_pad);
  return track;
}

// Takes a reference of its own, unlike `TrackCore`, so the caller keeps the one it has.
ChannelCore::ChannelCore(Strand strand, GstWebRTCDataChannel* channel)
    : strand_(strand), channel_(GST_WEBRTC_DATA_CHANNEL(gst_object_ref(channel))) {}

ChannelCore::~ChannelCore() { gst_object_unref(channel_); }

std::string ChannelCore::label() const {
  gchar* label = nullptr;
  g_object_get(channel_, "label", &label, nullptr);
  std::string out = label ? label : "";
  g_free(label);
  return out;
}

// Asked of the channel object each time, so there is no copy to go stale. A state not listed
// counts as connecting.
ReadyState ChannelCore::ready_state() const {
  GstWebRTCDataChannelState state{};
  g_object_get(channel_, "ready-state", &state, nullptr);
  switch (state) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN: return ReadyState::Open;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING: return ReadyState::Closing;
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED: return ReadyState::Closed;
    default: return ReadyState::Connecting;
  }
}

void ChannelCore::on_message(std::function<void(std::vector<std::uint8_t>)> handler) {
  std::lock_guard lock(handler_mutex_);
  handler_ = std::move(handler);
}

asio::awaitable<Done> ChannelCore::send_text(std::string text) {
  GError* error = nullptr;
  if (gst_webrtc_data_channel_send_string_full(channel_, text.c_str(), &error)) co_return Done();
  // GStreamer may fail without filling in the error, hence the text of our own.
  std::string message = error ? error->message : "the message could not be sent";
  g_clear_error(&error);
  co_return std::unexpected(std::move(message));
}

// The handler is copied under the lock and run outside it, so it may call `on_message` itself
// without a deadlock. Messages that come with no handler set are dropped.
void ChannelCore::deliver(std::vector<std::uint8_t> message) {
  std::function<void(std::vector<std::uint8_t>)> handler;
  {
    std::lock_guard lock(handler_mutex_);
    handler = handler_;
  }
  if (handler) handler(std::move(message));
}

void ChannelCore::post_message(const std::weak_ptr<ChannelCore>& weak, std::vector<std::uint8_t> message) {
  if (auto self = weak.lock()) {
    auto& strand = self->strand_;
    asio::post(strand, [self = std::move(self), message = std::move(message)]() mutable {
      self->deliver(std::move(message));
    });
  }
}

// Text and binary messages both reach the handler as plain bytes. The connections hold weak
// pointers: a strong one would form a ring, since the core holds the channel and the channel its
// connections.
void ChannelCore::listen(const std::shared_ptr<ChannelCore>& channel) {
  using Weak = std::weak_ptr<ChannelCore>;
  connect(channel->channel_, "on-message-string",
          G_CALLBACK(+[](GstWebRTCDataChannel*, const gchar* text, Weak* weak) {
            const std::string_view view = text ? text : "";
            post_message(*weak, {view.begin(), view.end()});
          }),
          Weak(channel));
  connect(channel->channel_, "on-message-data", G_CALLBACK(+[](GstWebRTCDataChannel*, GBytes* data, Weak* weak) {
            gsize size = 0;
            const auto* bytes = data ? static_cast<const std::uint8_t*>(g_bytes_get_data(data, &size)) : nullptr;
            // An absent or empty message leaves `size` at 0 and gives an empty vector.
            post_message(*weak, {bytes, bytes + size});
          }),
          Weak(channel));
}

}  // namespace phonecam_rtc::gst
