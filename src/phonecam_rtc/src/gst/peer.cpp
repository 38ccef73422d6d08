#include "peer.hpp"

#include <gst/sdp/sdp.h>

#include <algorithm>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "phonecam_rtc/answer_media.hpp"
#include "phonecam_rtc/sdp_text.hpp"

namespace phonecam_rtc::gst {
namespace {

using Reply = std::expected<Structure, std::string>;

// A promise of webrtcbin whose reply reaches the awaiting task through the strand.
struct PromiseWait {
  Strand strand;
  std::shared_ptr<Channel<Reply>> reply;
};

void on_promise(GstPromise* promise, gpointer data) {
  const auto* wait = static_cast<PromiseWait*>(data);
  Reply result = std::unexpected(std::string("the operation was interrupted"));
  if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
    const GstStructure* reply = gst_promise_get_reply(promise);
    GError* error = nullptr;
    if (reply && gst_structure_has_field(reply, "error") &&
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr) && error) {
      result = std::unexpected(std::string(error->message));
      g_error_free(error);
    } else {
      result = Structure(reply ? gst_structure_copy(reply) : gst_structure_new_empty("reply"));
    }
  }
  asio::post(wait->strand, [reply = wait->reply, result = std::move(result)]() mutable {
    (void)reply->try_send(boost::system::error_code(), std::move(result));
  });
}

// Emits `signal` with the arguments and a promise as its last, and waits for the reply.
template <typename... Args>
asio::awaitable<Reply> promised(PeerCore& core, const char* signal, Args... args) {
  auto reply = std::make_shared<Channel<Reply>>(core.strand, 1);
  GstPromise* promise = gst_promise_new_with_change_func(on_promise, new PromiseWait{core.strand, reply},
                                                         [](gpointer wait) { delete static_cast<PromiseWait*>(wait); });
  g_signal_emit_by_name(core.webrtc, signal, args..., promise);
  gst_promise_unref(promise);
  auto [error, result] = co_await reply->async_receive(asio::as_tuple(asio::use_awaitable));
  if (error) co_return std::unexpected(std::string("the operation was interrupted"));
  if (!result) result = std::unexpected(core.secret_free(std::move(result.error())));
  co_return std::move(result);
}

std::string sdp_text(const GstSDPMessage* sdp) {
  gchar* text = gst_sdp_message_as_text(sdp);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

std::vector<std::string> mids_of(const GstSDPMessage* sdp) {
  std::vector<std::string> mids;
  for (guint i = 0; i < gst_sdp_message_medias_len(sdp); ++i) {
    const char* mid = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(sdp, i), "mid");
    mids.emplace_back(mid ? mid : "");
  }
  return mids;
}

// A description of `type` from text; consumes nothing on failure.
GstWebRTCSessionDescription* description(GstWebRTCSDPType type, const std::string& text) {
  GstSDPMessage* sdp = nullptr;
  // The parser takes any text; a description begins with its version line.
  if (!text.starts_with("v=") || gst_sdp_message_new_from_text(text.c_str(), &sdp) != GST_SDP_OK) return nullptr;
  return gst_webrtc_session_description_new(type, sdp);
}

std::string candidate_type_name(const char* type) {
  const std::string_view name = type ? type : "";
  for (std::string_view known : {"host", "srflx", "prflx", "relay"})
    if (name == known) return std::string(known);
  return "Unknown candidate type";
}

std::string field(const GstStructure* s, const char* name) {
  const char* value = gst_structure_get_string(s, name);
  return value ? value : "";
}

Stats stats_of(const GstStructure* report) {
  Stats stats;
  gst_structure_foreach(
      report,
      [](GQuark, const GValue* value, gpointer data) -> gboolean {
        auto& out = *static_cast<Stats*>(data);
        if (!GST_VALUE_HOLDS_STRUCTURE(value)) return TRUE;
        const GstStructure* entry = gst_value_get_structure(value);
        GstWebRTCStatsType type{};
        if (!gst_structure_get(entry, "type", GST_TYPE_WEBRTC_STATS_TYPE, &type, nullptr)) return TRUE;
        if (type == GST_WEBRTC_STATS_LOCAL_CANDIDATE || type == GST_WEBRTC_STATS_REMOTE_CANDIDATE)
          out.candidates.push_back({field(entry, "id"), candidate_type_name(gst_structure_get_string(entry, "candidate-type"))});
        if (type == GST_WEBRTC_STATS_CANDIDATE_PAIR) {
          // The stack does not report a pair's checking state.
          const std::string state = field(entry, "state");
          out.pairs.push_back({field(entry, "local-candidate-id"), field(entry, "remote-candidate-id"),
                               state.empty() ? "unspecified" : state});
        }
        return TRUE;
      },
      &stats);
  return stats;
}

}  // namespace

void WebrtcbinPeer::set_handlers(PeerHandlers handlers) {
  std::lock_guard lock(core_->handlers_mutex);
  core_->handlers = std::move(handlers);
}

asio::awaitable<Done> WebrtcbinPeer::set_remote_offer(std::string sdp) {
  GstWebRTCSessionDescription* offer = description(GST_WEBRTC_SDP_TYPE_OFFER, sdp);
  if (!offer) co_return std::unexpected(std::string("the offer is not a session description"));
  {
    std::lock_guard lock(core_->description_mutex);
    core_->offer = std::move(sdp);
  }
  auto reply = co_await promised(*core_, "set-remote-description", offer);
  gst_webrtc_session_description_free(offer);
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  co_return Done();
}

asio::awaitable<std::expected<std::string, std::string>> WebrtcbinPeer::create_answer() {
  auto created = co_await promised(*core_, "create-answer", static_cast<GstStructure*>(nullptr));
  if (!created) co_return std::unexpected(std::move(created.error()));
  GstWebRTCSessionDescription* stack_answer = nullptr;
  gst_structure_get(created->get(), "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &stack_answer, nullptr);
  if (!stack_answer) co_return std::unexpected(std::string("no answer was made"));
  std::string offer;
  {
    std::lock_guard lock(core_->description_mutex);
    offer = core_->offer;
  }
  // The stack's own codec choice is replaced by ours, section for section.
  std::string shaped = shape_answer_media(offer, sdp_text(stack_answer->sdp));
  gst_webrtc_session_description_free(stack_answer);
  co_return shaped;
}

asio::awaitable<Done> WebrtcbinPeer::apply_answer(std::string sdp) {
  GstWebRTCSessionDescription* answer = description(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
  if (!answer) co_return std::unexpected(std::string("the answer is not a session description"));
  {
    std::lock_guard lock(core_->description_mutex);
    core_->mids = mids_of(answer->sdp);
  }
  auto applied = co_await promised(*core_, "set-local-description", answer);
  gst_webrtc_session_description_free(answer);
  if (!applied) co_return std::unexpected(std::move(applied.error()));
  co_return Done();
}

std::optional<std::string> WebrtcbinPeer::local_description() {
  GstWebRTCSessionDescription* local = nullptr;
  g_object_get(core_->webrtc, "local-description", &local, nullptr);
  if (!local) return std::nullopt;
  std::string text = sdp_text(local->sdp);
  gst_webrtc_session_description_free(local);
  return text;
}

asio::awaitable<void> WebrtcbinPeer::gathering_complete() {
  (void)co_await core_->gathered.async_receive(asio::as_tuple(asio::use_awaitable));
  // Later waiters find it complete too.
  (void)core_->gathered.try_send(boost::system::error_code());
}

asio::awaitable<Done> WebrtcbinPeer::add_remote_candidate(RemoteCandidate candidate) {
  guint line = 0;
  if (candidate.line_index) {
    line = *candidate.line_index;
  } else if (candidate.mid) {
    std::lock_guard lock(core_->description_mutex);
    const auto found = std::ranges::find(core_->mids, *candidate.mid);
    if (found == core_->mids.end()) co_return std::unexpected(std::string("the candidate names an unknown media id"));
    line = guint(found - core_->mids.begin());
  }
  // This webrtcbin takes a candidate without a result and only logs one it
  // refuses, so the form is checked here.
  const std::string_view text = candidate.candidate;
  if (!(text.starts_with("candidate:") || text.starts_with("a=candidate:")) || candidate_type(text).empty())
    co_return std::unexpected(std::string("the candidate is not a candidate attribute"));
  g_signal_emit_by_name(core_->webrtc, "add-ice-candidate", line, candidate.candidate.c_str());
  co_return Done();
}

asio::awaitable<Stats> WebrtcbinPeer::stats() {
  auto reply = co_await promised(*core_, "get-stats", static_cast<GstPad*>(nullptr));
  co_return reply ? stats_of(reply->get()) : Stats();
}

asio::awaitable<void> WebrtcbinPeer::close() {
  // Coroutines with their state in parameters, which live in the coroutine frame.
  constexpr auto stop = [](std::shared_ptr<PeerCore> core) -> asio::awaitable<void> {
    core->stop_pipeline();
    co_return;
  };
  constexpr auto end = [](std::shared_ptr<PeerCore> core) -> asio::awaitable<void> {
    core->end_tracks();
    co_return;
  };
  if (!core_->closing.exchange(true)) co_await asio::co_spawn(core_->blocking, stop(core_), asio::use_awaitable);
  co_await asio::co_spawn(core_->strand, end(core_), asio::use_awaitable);
}

}  // namespace phonecam_rtc::gst
