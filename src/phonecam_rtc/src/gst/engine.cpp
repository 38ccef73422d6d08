/*
 * Makes peers that each run on a GStreamer pipeline of their own around one webrtcbin. `api`
 * starts the library, checks the plugins and hands out the engine. `create_peer` then builds the
 * pipeline, gives it to a core, sets servers and addresses, and connects the signals before it
 * starts playing, so that no signal comes ahead of its handler. The engine itself keeps just the
 * executors and options, which its peers share.
 */
#include <gst/gst.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>
#include <nice/agent.h>

#include <mutex>

#include <boost/asio/strand.hpp>
#include <fmt/format.h>

#include "../ice_config.hpp"
#include "peer.hpp"
#include "phonecam_rtc/webrtcbin_engine.hpp"

namespace phonecam_rtc {
namespace gst {
namespace {

// The jitter buffer holds a packet after a gap this long, so that a resent one
// can still arrive; packets in order pass at once.
constexpr guint jitter_latency_ms = 200;

// The plugins with webrtcbin, ICE, DTLS, SRTP, SCTP, the RTP session and the app sink.
constexpr const char* needed_plugins[] = {"webrtc", "nice", "dtls", "srtp", "sctp", "rtpmanager", "app"};

// The library is started once per process, however many engines are made, but the plugins are
// looked up on every call. The first one missing is named in the error.
std::expected<void, std::string> start_library() {
  static std::once_flag once;
  std::call_once(once, [] { gst_init(nullptr, nullptr); });
  GstRegistry* registry = gst_registry_get();
  for (const char* name : needed_plugins) {
    GstPlugin* plugin = gst_registry_find_plugin(registry, name);
    if (!plugin) return std::unexpected(fmt::format("the GStreamer plugin \"{}\" is missing", name));
    // The lookup returned a reference of its own; giving it back does not unload the plugin.
    gst_object_unref(plugin);
  }
  return {};
}

// Nobody reads the pipeline's bus: a flushing bus lets every message go at
// once. (Dropping them in a sync handler instead keeps the pipeline alive.)
void drop_bus_messages(GstElement* pipeline) {
  GstBus* bus = gst_element_get_bus(pipeline);
  gst_bus_set_flushing(bus, TRUE);
  gst_object_unref(bus);
}

// With an empty list the agent is left to choose its interfaces itself.
void pin_local_addresses(GstElement* webrtc, const std::vector<std::string>& addresses) {
  if (addresses.empty()) return;
  GObject* ice = nullptr;
  // The agent sits two properties deep: webrtcbin has the ICE object, which has the libnice agent.
  // Both reads return a new reference, released at the end.
  g_object_get(webrtc, "ice-agent", &ice, nullptr);
  NiceAgent* agent = nullptr;
  if (ice) g_object_get(ice, "agent", &agent, nullptr);
  for (const std::string& text : addresses) {
    NiceAddress address;
    nice_address_init(&address);
    // A text that is not an address is passed over, and the others are still added.
    if (agent && nice_address_set_from_string(&address, text.c_str())) nice_agent_add_local_address(agent, &address);
  }
  if (agent) g_object_unref(agent);
  if (ice) g_object_unref(ice);
}

class WebrtcbinEngine : public Engine {
 public:
  WebrtcbinEngine(asio::any_io_executor tasks, asio::any_io_executor blocking, EngineOptions options)
      : tasks_(std::move(tasks)), blocking_(std::move(blocking)), options_(std::move(options)) {}

  std::expected<std::shared_ptr<Peer>, std::string> create_peer(const std::vector<IceServer>& servers) override {
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!pipeline || !webrtc) {
      // Neither element belongs to the other yet, so whichever was made is released by itself.
      if (pipeline) gst_object_unref(pipeline);
      if (webrtc) gst_object_unref(webrtc);
      return std::unexpected(std::string("webrtcbin could not be made"));
    }
    // From here on the pipeline owns the webrtcbin, and releasing the pipeline releases both.
    gst_bin_add(GST_BIN(pipeline), webrtc);
    drop_bus_messages(pipeline);
    // The phone bundles every section on one transport.
    g_object_set(webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, "ice-transport-policy",
                 GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL, "latency", jitter_latency_ms, nullptr);

    // Each peer has its own strand, so its handlers run one at a time even when `tasks_` is served
    // by several threads.
    auto core = std::make_shared<PeerCore>(asio::make_strand(tasks_), blocking_, servers);
    // Given to the core before the steps that can fail, since their early returns do not release
    // the pipeline themselves.
    core->pipeline = pipeline;
    core->webrtc = webrtc;
    core->ends = options_.peer_ends;
    const StackIceServers stack = stack_ice_servers(servers);
    // STUN is a single property, while TURN servers are added one by one through a signal that
    // reports whether each was taken.
    if (stack.stun) g_object_set(webrtc, "stun-server", stack.stun->c_str(), nullptr);
    for (const std::string& turn : stack.turn) {
      gboolean taken = FALSE;
      g_signal_emit_by_name(webrtc, "add-turn-server", turn.c_str(), &taken);
      if (!taken) return std::unexpected(std::string("the stack refused a TURN server"));
    }
    // Done before any gathering can start, as candidates are gathered on the addresses the agent
    // knows at that time.
    pin_local_addresses(webrtc, options_.local_addresses);
    connect_peer_signals(core);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
      return std::unexpected(std::string("the peer's pipeline did not start"));
    return std::make_shared<WebrtcbinPeer>(std::move(core));
  }

 private:
  asio::any_io_executor tasks_;
  asio::any_io_executor blocking_;
  EngineOptions options_;
};

}  // namespace
}  // namespace gst

namespace imp {

std::expected<std::shared_ptr<Engine>, std::string> api(boost::asio::any_io_executor tasks,
                                                         boost::asio::any_io_executor blocking,
                                                         EngineOptions options) {
  if (auto started = gst::start_library(); !started) return std::unexpected(std::move(started.error()));
  return std::make_shared<gst::WebrtcbinEngine>(std::move(tasks), std::move(blocking), std::move(options));
}

}  // namespace imp
}  // namespace phonecam_rtc
