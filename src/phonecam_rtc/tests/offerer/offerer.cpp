/*
 * Builds a webrtcbin pipeline and starts it in the constructor, then trades SDP with the other
 * side through create_offer and set_answer, called in that order. GStreamer calls the static
 * handlers of Events, which write the lists, flags and counters under mutex_ and notify change_.
 * The getters copy that state out under the same lock, and the wait functions sleep on change_.
 * RTCP feedback is recorded only after set_answer, which connects its handler.
 * enter_private_network touches no offerer: it must run before GStreamer starts threads, because a
 * network namespace belongs to a thread.
 */
#include "offerer.hpp"

#include <gst/gst.h>
#include <gst/rtp/rtp.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>
#include <net/if.h>
#include <nice/agent.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace phonecam_rtc::testing {

// An empty result means success; a string is the reason for failure, so a caller must not read a
// set value as good news.
std::optional<std::string> enter_private_network() {
  // This needs the privilege to make namespaces, which an ordinary user lacks. The new namespace
  // holds only a loopback interface, and that one starts down.
  if (::unshare(CLONE_NEWNET) != 0)
    return std::string("a network namespace of the test's own cannot be made here (") + std::strerror(errno) +
           "); run as root, as CI does";
  // The socket is just a handle for the interface ioctls and sends nothing. It is opened after
  // unshare because a socket belongs to the namespace it was made in.
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // SIOCSIFFLAGS replaces the whole flag set, so the present flags are read first and IFF_UP is
  // added to them. The chain stops at the first failure, so no ioctl runs on a bad descriptor.
  const bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0 &&
                  (request.ifr_flags |= IFF_UP, ::ioctl(fd, SIOCSIFFLAGS, &request) == 0);
  if (fd >= 0) ::close(fd);
  if (!up) return std::string("loopback could not be brought up in the test's namespace");
  return std::nullopt;
}

namespace {

constexpr const char* transport_cc_uri = "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01";

// A long key-frame interval: after the first, only a key-unit request brings an IDR.
// Its picture's width and height go into the first two placeholders.
constexpr const char* pipeline_text =
    "webrtcbin name=offer bundle-policy=max-bundle "
    "videotestsrc is-live=true pattern=ball ! video/x-raw,width={},height={},framerate=30/1 "
    "! x264enc name=encoder tune=zerolatency speed-preset=ultrafast key-int-max=100000 bitrate=400 "
    "! video/x-h264,profile=high ! rtph264pay name=vpay config-interval=-1 aggregate-mode=zero-latency "
    "! application/x-rtp,media=video,encoding-name=H264,payload=102 ! offer. "
    "audiotestsrc is-live=true wave=sine freq=440 ! audioconvert ! audioresample ! opusenc "
    "! rtpopuspay name=apay ! application/x-rtp,media=audio,encoding-name=OPUS,payload=111 ! offer.";

// The search goes into nested bins too, which is how watch_feedback finds the rtpbin inside
// webrtcbin. The caller owns the returned reference and must unref it.
GstElement* by_name(GstElement* bin, const char* name) {
  GstElement* element = gst_bin_get_by_name(GST_BIN(bin), name);
  if (!element) throw std::runtime_error(std::string("offerer has no ") + name);
  return element;
}

// Blocks on a webrtcbin promise; the reply structure (owned by the promise).
GstPromise* await_promise(GstElement* webrtc, const char* signal, gpointer argument) {
  // The caller gets this reference and must unref it, but only once it has finished with the
  // reply, which dies with the promise.
  GstPromise* promise = gst_promise_new();
  g_signal_emit_by_name(webrtc, signal, argument, promise);
  // An interrupted or expired promise throws with the signal's name as its message. A refusal
  // still counts as replied, so a caller that cares must look for an "error" field itself.
  if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) throw std::runtime_error(signal);
  return promise;
}

void add_transport_cc(GstElement* payloader) {
  GstRTPHeaderExtension* extension = gst_rtp_header_extension_create_from_uri(transport_cc_uri);
  if (!extension) throw std::runtime_error("no transport-wide extension");
  // The id goes on before the payloader gets the extension, since it is the number written into
  // the packets and the offer's extmap line. Audio and video share the same id.
  gst_rtp_header_extension_set_id(extension, Offerer::transport_cc_id);
  g_signal_emit_by_name(payloader, "add-extension", extension);
  gst_object_unref(extension);
}

void pin_loopback(GstElement* webrtc) {
  GObject* ice = nullptr;
  g_object_get(webrtc, "ice-agent", &ice, nullptr);
  NiceAgent* agent = nullptr;
  // webrtcbin's ICE object wraps the NiceAgent, hence two lookups. Each g_object_get hands out a
  // reference that is released below.
  g_object_get(ice, "agent", &agent, nullptr);
  NiceAddress address;
  nice_address_init(&address);
  nice_address_set_from_string(&address, "127.0.0.1");
  nice_agent_add_local_address(agent, &address);
  g_object_unref(agent);
  g_object_unref(ice);
}

}  // namespace

// The signal handlers, friends of the offerer by being its members' neighbours.
struct Offerer::Events {
  // The text is copied into the list, because the signal's string is only valid during the call.
  static void candidate(GstElement*, guint line, gchar* text, Offerer* self) {
    std::lock_guard lock(self->mutex_);
    self->candidates_.push_back({line, text});
    self->change_.notify_all();
  }
  static void gathering(GstElement* webrtc, GParamSpec*, Offerer* self) {
    GstWebRTCICEGatheringState state{};
    // Read before mutex_ is taken, so the lock is not held during a call into webrtcbin.
    g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
    std::lock_guard lock(self->mutex_);
    // The flag follows the state and is not latched: it turns false again if gathering restarts.
    self->gathered_ = state == GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE;
    self->change_.notify_all();
  }
  static void text(GstWebRTCDataChannel*, gchar* text, Offerer* self) {
    std::lock_guard lock(self->mutex_);
    self->texts_.emplace_back(text ? text : "");
    self->change_.notify_all();
  }
  static void opened(GstWebRTCDataChannel*, Offerer* self) {
    std::lock_guard lock(self->mutex_);
    self->channel_open_ = true;
    self->change_.notify_all();
  }
  // Sits on the payloader's source pad, so a dropped packet has its sequence number already but
  // never reaches webrtcbin. If 10, 11 and 12 are made and 11 is dropped, the receiver sees a gap
  // at 11.
  static GstPadProbeReturn video_packet(GstPad*, GstPadProbeInfo* info, Offerer* self) {
    std::lock_guard lock(self->mutex_);
    if (!self->drop_next_) return GST_PAD_PROBE_OK;
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    // A packet that cannot be mapped passes through, and drop_next_ stays set for the one after
    // it.
    if (!gst_rtp_buffer_map(GST_PAD_PROBE_INFO_BUFFER(info), GST_MAP_READ, &rtp)) return GST_PAD_PROBE_OK;
    self->dropped_ = gst_rtp_buffer_get_seq(&rtp);
    gst_rtp_buffer_unmap(&rtp);
    // One request costs one packet: the flag is cleared under the same lock that read it.
    self->drop_next_ = false;
    self->change_.notify_all();
    return GST_PAD_PROBE_DROP;
  }
  static GstPadProbeReturn encoded(GstPad*, GstPadProbeInfo* info, Offerer* self) {
    // Frames that depend on others carry the delta flag and leave here without taking the lock;
    // what remains is a key frame.
    if (GST_BUFFER_FLAG_IS_SET(GST_PAD_PROBE_INFO_BUFFER(info), GST_BUFFER_FLAG_DELTA_UNIT)) return GST_PAD_PROBE_OK;
    std::lock_guard lock(self->mutex_);
    ++self->key_frames_;
    self->change_.notify_all();
    return GST_PAD_PROBE_OK;
  }
  static void feedback(GObject*, guint type, guint format, guint sender, guint, GstBuffer* fci, Offerer* self) {
    std::lock_guard lock(self->mutex_);
    if (type == GST_RTCP_TYPE_RTPFB && format == GST_RTCP_RTPFB_TYPE_NACK && fci) {
      GstMapInfo map;
      if (gst_buffer_map(fci, &map, GST_MAP_READ)) {
        // Each NACK entry is four bytes, and the first two are a sequence number in network order:
        // 0x12 0x34 gives 0x1234, or 4660. The other two are stepped over, and a tail shorter than
        // four bytes is ignored.
        for (gsize at = 0; at + 4 <= map.size; at += 4) self->nacks_.push_back(std::uint16_t(map.data[at] << 8 | map.data[at + 1]));
        gst_buffer_unmap(fci, &map);
      }
    }
    if (type == GST_RTCP_TYPE_RTPFB && format == GST_RTCP_RTPFB_TYPE_TWCC) ++self->transport_feedback_;
    // Keeps the SSRC of the side that asked, one entry per request, so the vector's size is also
    // the number of PLIs.
    if (type == GST_RTCP_TYPE_PSFB && format == GST_RTCP_PSFB_TYPE_PLI) self->pli_senders_.push_back(sender);
    self->change_.notify_all();
  }
};

Offerer::Offerer(unsigned width, unsigned height) {
  gst_init(nullptr, nullptr);
  GError* error = nullptr;
  std::string text = pipeline_text;
  // Each round replaces the first placeholder still left, so the order of the list matters: 320
  // and 240 become width=320,height=240.
  for (unsigned side : {width, height}) text.replace(text.find("{}"), 2, std::to_string(side));
  pipeline_ = gst_parse_launch(text.c_str(), &error);
  if (!pipeline_) {
    const std::string message = error ? error->message : "no pipeline";
    g_clear_error(&error);
    throw std::runtime_error(message);
  }
  // This reference is held until the destructor, apart from the one the pipeline has.
  webrtc_ = by_name(pipeline_, "offer");
  pin_loopback(webrtc_);
  GstElement* vpay = by_name(pipeline_, "vpay");
  GstElement* apay = by_name(pipeline_, "apay");
  // Fixed SSRCs let a test tell the streams apart by the header's constants.
  g_object_set(vpay, "ssrc", video_ssrc, nullptr);
  g_object_set(apay, "ssrc", audio_ssrc, nullptr);
  add_transport_cc(vpay);
  add_transport_cc(apay);
  GstPad* vpay_src = gst_element_get_static_pad(vpay, "src");
  gst_pad_add_probe(vpay_src, GST_PAD_PROBE_TYPE_BUFFER, GstPadProbeCallback(Events::video_packet), this, nullptr);
  gst_object_unref(vpay_src);
  GstElement* encoder = by_name(pipeline_, "encoder");
  GstPad* encoded = gst_element_get_static_pad(encoder, "src");
  gst_pad_add_probe(encoded, GST_PAD_PROBE_TYPE_BUFFER, GstPadProbeCallback(Events::encoded), this, nullptr);
  gst_object_unref(encoded);
  gst_object_unref(encoder);
  gst_object_unref(vpay);
  gst_object_unref(apay);

  g_signal_connect(webrtc_, "on-ice-candidate", G_CALLBACK(Events::candidate), this);
  g_signal_connect(webrtc_, "notify::ice-gathering-state", G_CALLBACK(Events::gathering), this);
  GstBus* bus = gst_element_get_bus(pipeline_);
  // Nothing reads this bus. While flushing it discards messages instead of queueing them for the
  // offerer's whole life.
  gst_bus_set_flushing(bus, TRUE);
  gst_object_unref(bus);
  if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    throw std::runtime_error("the offerer did not start");
  // Retransmission requests are part of what it offers.
  GArray* transceivers = nullptr;
  // The transceivers exist already, since linking the two payloaders in the pipeline text
  // requested webrtcbin's sink pads. do-nack must be set before create_offer for the offer to
  // carry it.
  g_signal_emit_by_name(webrtc_, "get-transceivers", &transceivers);
  for (guint i = 0; transceivers && i < transceivers->len; ++i)
    g_object_set(g_array_index(transceivers, GObject*, i), "do-nack", TRUE, nullptr);
  if (transceivers) g_array_unref(transceivers);
  // Made before the offer, so that the offer has a data section. The signal returns a reference,
  // which the destructor releases.
  g_signal_emit_by_name(webrtc_, "create-data-channel", "ctl", nullptr, &channel_);
  if (!channel_) throw std::runtime_error("no data channel");
  g_signal_connect(channel_, "on-message-string", G_CALLBACK(Events::text), this);
  g_signal_connect(channel_, "on-open", G_CALLBACK(Events::opened), this);
}

Offerer::~Offerer() {
  // Goes first: it stops the streaming threads, whose probes and handlers hold a plain pointer to
  // this object, before anything is released.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  if (channel_) gst_object_unref(channel_);
  gst_object_unref(webrtc_);
  gst_object_unref(pipeline_);
}

// The condition runs without mutex_ held, so it may call the getters, which lock it themselves. It
// is tested before the deadline, so even a zero limit tries it once.
bool Offerer::wait_for(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::unique_lock lock(mutex_);
    // The short limit covers a change that lands between the test and this wait, and conditions
    // that nothing notifies, such as the pads' caps in create_offer.
    change_.wait_for(lock, std::chrono::milliseconds(20));
  }
  return true;
}

std::string Offerer::create_offer() {
  // The offer describes the streams as the encoders negotiated them.
  const auto negotiated = [this] {
    GstIterator* pads = gst_element_iterate_sink_pads(webrtc_);
    bool all = true;
    int count = 0;
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
      ++count;
      all = all && gst_pad_has_current_caps(GST_PAD(g_value_get_object(&item)));
      g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(pads);
    // Two pads are expected, video and audio. Without the count, an empty iteration would pass as
    // negotiated.
    return all && count == 2;
  };
  if (!wait_for(negotiated, std::chrono::seconds(20))) throw std::runtime_error("the offerer's streams have no caps");
  GstPromise* made = await_promise(webrtc_, "create-offer", nullptr);
  GstWebRTCSessionDescription* offer = nullptr;
  // The structure hands out a copy, so the offer outlives the promise and is freed at the end.
  gst_structure_get(gst_promise_get_reply(made), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
  gst_promise_unref(made);
  if (!offer) throw std::runtime_error("no offer");
  // Applying the local description starts ICE gathering. The returned text comes from the
  // description as it was made, so candidates have to be fetched through candidates().
  gst_promise_unref(await_promise(webrtc_, "set-local-description", offer));
  gchar* text = gst_sdp_message_as_text(offer->sdp);
  std::string out = text;
  g_free(text);
  gst_webrtc_session_description_free(offer);
  return out;
}

void Offerer::set_answer(const std::string& sdp) {
  GstSDPMessage* message = nullptr;
  if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK) throw std::runtime_error("bad answer");
  // The description takes over the message, and freeing the description frees both.
  GstWebRTCSessionDescription* answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message);
  GstPromise* applied = await_promise(webrtc_, "set-remote-description", answer);
  const GstStructure* reply = gst_promise_get_reply(applied);
  // Read before the unref, because the reply belongs to the promise.
  const bool failed = reply && gst_structure_has_field(reply, "error");
  gst_promise_unref(applied);
  gst_webrtc_session_description_free(answer);
  if (failed) throw std::runtime_error("the offerer refused the answer");
  // Done last, when both descriptions are applied and the RTP session exists.
  watch_feedback();
}

void Offerer::watch_feedback() {
  GstElement* rtpbin = by_name(webrtc_, "rtpbin");
  GObject* session = nullptr;
  // With max-bundle all media share one transport, so session 0 carries the feedback for both
  // audio and video.
  g_signal_emit_by_name(rtpbin, "get-internal-session", 0u, &session);
  gst_object_unref(rtpbin);
  if (!session) throw std::runtime_error("the offerer has no RTP session");
  g_signal_connect(session, "on-feedback-rtcp", G_CALLBACK(Events::feedback), this);
  // Only this function's reference goes; rtpbin keeps the session alive, and the handler stays
  // connected.
  g_object_unref(session);
}

std::vector<OfferedCandidate> Offerer::candidates() {
  std::lock_guard lock(mutex_);
  return candidates_;
}

bool Offerer::wait_gathered(std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  // Returns at once if gathering is already complete, and false when the limit passes first.
  return change_.wait_for(lock, limit, [&] { return gathered_; });
}

bool Offerer::wait_channel_open(std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  return change_.wait_for(lock, limit, [&] { return channel_open_; });
}

void Offerer::send_text(const std::string& text) {
  // The text goes as a C string, so it ends at the first zero byte.
  if (!gst_webrtc_data_channel_send_string_full(channel_, text.c_str(), nullptr)) throw std::runtime_error("send");
}

void Offerer::send_binary(const std::vector<std::uint8_t>& bytes) {
  // GBytes copies the data, so the caller's vector may change or go as soon as this returns.
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  const bool sent = gst_webrtc_data_channel_send_data_full(channel_, data, nullptr);
  g_bytes_unref(data);
  if (!sent) throw std::runtime_error("send");
}

std::vector<std::string> Offerer::texts_received() {
  std::lock_guard lock(mutex_);
  return texts_;
}

void Offerer::drop_next_video_packet() {
  std::lock_guard lock(mutex_);
  // Only arms the probe. Calling it twice before a packet passes still drops one packet.
  drop_next_ = true;
}

std::optional<std::uint16_t> Offerer::dropped_sequence() {
  std::lock_guard lock(mutex_);
  // Empty until the first drop; after a second request it still holds the old number until that
  // packet goes.
  return dropped_;
}

std::vector<std::uint16_t> Offerer::nacked_sequences() {
  std::lock_guard lock(mutex_);
  return nacks_;
}

std::vector<std::uint32_t> Offerer::pli_senders() {
  std::lock_guard lock(mutex_);
  return pli_senders_;
}

int Offerer::transport_feedback_count() {
  std::lock_guard lock(mutex_);
  return transport_feedback_;
}

// Counting starts with the pipeline, so key frames made before the answer are included; compare
// two readings to see whether a request brought one.
int Offerer::key_frames() {
  std::lock_guard lock(mutex_);
  return key_frames_;
}

}  // namespace phonecam_rtc::testing
