#include "peer_core.hpp"

#include <nice/agent.h>

#include <fmt/format.h>

#include "../ice_config.hpp"
#include "base/log.hpp"
#include "media.hpp"

namespace phonecam_rtc::gst {

PeerCore::PeerCore(Strand strand, asio::any_io_executor blocking, std::vector<IceServer> servers)
    : strand(strand), blocking(std::move(blocking)), servers(std::move(servers)) {}

PeerCore::~PeerCore() {
  // A peer dropped without a close: its readers learn it here.
  for (const auto& track : tracks) track->end();
  if (!pipeline) return;
  // The last reference may go on any thread, a streaming thread of this very
  // pipeline included, and the runtime may be stopping: a thread of its own
  // stops the pipeline and lets it go, and the owner of `ends` joins it.
  if (!ends) {
    base::log_error("event=phone_peer_end_unowned detail=pipeline_left_to_process_end");
    return;
  }
  auto ended = ends->start([pipeline = pipeline] {
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
  });
  if (!ended)
    base::log_error(fmt::format("event=phone_peer_end_failed detail=pipeline_left_to_process_end why=\"{}\"",
                                ended.error()));
  if (end_started) end_started();
}

std::string PeerCore::secret_free(std::string text) const { return without_secrets(std::move(text), servers); }

void PeerCore::stop_pipeline() { gst_element_set_state(pipeline, GST_STATE_NULL); }

void PeerCore::end_tracks() {
  ended = true;
  for (const auto& track : tracks) track->end();
  tracks.clear();
}

namespace {

using Weak = std::weak_ptr<PeerCore>;

std::string connection_state_text(GstWebRTCPeerConnectionState state) {
  switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return "new";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return "connecting";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return "connected";
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return "disconnected";
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return "failed";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return "closed";
  }
  return "unspecified";
}

std::string ice_state_text(GstWebRTCICEConnectionState state) {
  switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_NEW: return "new";
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING: return "checking";
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED: return "connected";
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED: return "completed";
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED: return "failed";
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED: return "disconnected";
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED: return "closed";
  }
  return "unspecified";
}

// "udp host 192.168.1.4:50000", then " related <address>:<port>" for the
// candidates that have a base of another address.
std::string candidate_description(const NiceCandidate& candidate) {
  const auto address = [](const NiceAddress& a) {
    char text[NICE_ADDRESS_STRING_LEN];
    nice_address_to_string(&a, text);
    return fmt::format("{}:{}", text, nice_address_get_port(&a));
  };
  const char* type = "host";
  switch (candidate.type) {
    case NICE_CANDIDATE_TYPE_HOST: type = "host"; break;
    case NICE_CANDIDATE_TYPE_SERVER_REFLEXIVE: type = "srflx"; break;
    case NICE_CANDIDATE_TYPE_PEER_REFLEXIVE: type = "prflx"; break;
    case NICE_CANDIDATE_TYPE_RELAYED: type = "relay"; break;
  }
  const char* protocol = candidate.transport == NICE_CANDIDATE_TRANSPORT_UDP ? "udp" : "tcp";
  std::string out = fmt::format("{} {} {}", protocol, type, address(candidate.addr));
  if (candidate.type != NICE_CANDIDATE_TYPE_HOST) out += " related " + address(candidate.base_addr);
  return out;
}

template <typename Enum>
Enum enum_property(GstElement* element, const char* name) {
  Enum value{};
  g_object_get(element, name, &value, nullptr);
  return value;
}

void on_local_candidate(GstElement*, guint line, const gchar* candidate, Weak* weak) {
  post_to(*weak, [line, text = std::string(candidate ? candidate : "")](PeerCore& core) {
    LocalCandidate local{text.starts_with("candidate:") ? text : "candidate:" + text, "", line};
    {
      std::lock_guard lock(core.description_mutex);
      if (line < core.mids.size()) local.mid = core.mids[line];
    }
    core.notify(&PeerHandlers::local_candidate, std::optional(std::move(local)));
  });
}

void on_gathering_state(GstElement* webrtc, GParamSpec*, Weak* weak) {
  if (enum_property<GstWebRTCICEGatheringState>(webrtc, "ice-gathering-state") != GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE)
    return;
  post_to(*weak, [](PeerCore& core) {
    (void)core.gathered.try_send(boost::system::error_code());
    core.notify(&PeerHandlers::local_candidate, std::optional<LocalCandidate>());
  });
}

void on_connection_state(GstElement* webrtc, GParamSpec*, Weak* weak) {
  post_to(*weak, [state = connection_state_text(enum_property<GstWebRTCPeerConnectionState>(
                      webrtc, "connection-state"))](PeerCore& core) {
    core.notify(&PeerHandlers::connection_state, state);
  });
}

void on_ice_state(GstElement* webrtc, GParamSpec*, Weak* weak) {
  post_to(*weak, [state = ice_state_text(enum_property<GstWebRTCICEConnectionState>(webrtc, "ice-connection-state"))](
                     PeerCore& core) { core.notify(&PeerHandlers::ice_state, state); });
}

void on_data_channel(GstElement*, GstWebRTCDataChannel* channel, Weak* weak) {
  auto core = weak->lock();
  if (!core) return;
  auto ours = std::make_shared<ChannelCore>(core->strand, channel);
  ChannelCore::listen(ours);
  post_to(*weak, [ours = std::move(ours)](PeerCore& core) {
    if (!core.ended) core.notify(&PeerHandlers::data_channel, std::shared_ptr<DataChannel>(ours));
  });
}

void on_pad_added(GstElement*, GstPad* pad, Weak* weak) {
  if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
  auto core = weak->lock();
  if (!core) return;
  auto track = attach_track(*core, pad);
  core.reset();
  post_to(*weak, [track = std::move(track)](PeerCore& core) {
    if (core.ended) {
      track->end();
      return;
    }
    core.tracks.push_back(track);
    core.notify(&PeerHandlers::track, std::shared_ptr<Track>(track));
  });
}

// Lost packets are asked for again: the jitter buffer's retransmission requests
// become NACKs of the RTP session.
void on_new_jitter_buffer(GstElement*, GstElement* jitter_buffer, guint, guint, gpointer) {
  g_object_set(jitter_buffer, "do-retransmission", TRUE, nullptr);
}

void on_selected_pair(NiceAgent*, guint, guint component, NiceCandidate* local, NiceCandidate* remote, Weak* weak) {
  if (component != NICE_COMPONENT_TYPE_RTP || !local || !remote) return;
  post_to(*weak, [text = fmt::format("(local) {} <-> (remote) {}", candidate_description(*local),
                                     candidate_description(*remote))](PeerCore& core) {
    core.notify(&PeerHandlers::selected_pair, text);
  });
}

}  // namespace

void connect_peer_signals(const std::shared_ptr<PeerCore>& core) {
  const Weak weak = core;
  GstElement* webrtc = core->webrtc;
  connect(webrtc, "on-ice-candidate", G_CALLBACK(on_local_candidate), weak);
  connect(webrtc, "notify::ice-gathering-state", G_CALLBACK(on_gathering_state), weak);
  connect(webrtc, "notify::connection-state", G_CALLBACK(on_connection_state), weak);
  connect(webrtc, "notify::ice-connection-state", G_CALLBACK(on_ice_state), weak);
  connect(webrtc, "on-data-channel", G_CALLBACK(on_data_channel), weak);
  connect(webrtc, "pad-added", G_CALLBACK(on_pad_added), weak);
  if (Ref<GstElement> rtpbin{gst_bin_get_by_name(GST_BIN(webrtc), "rtpbin")})
    g_signal_connect(rtpbin.get(), "new-jitterbuffer", G_CALLBACK(on_new_jitter_buffer), nullptr);
  GObject* ice = nullptr;
  g_object_get(webrtc, "ice-agent", &ice, nullptr);
  if (!ice) return;
  NiceAgent* agent = nullptr;
  g_object_get(ice, "agent", &agent, nullptr);
  if (agent) {
    connect(agent, "new-selected-pair-full", G_CALLBACK(on_selected_pair), weak);
    g_object_unref(agent);
  }
  g_object_unref(ice);
}

}  // namespace phonecam_rtc::gst
