// The sound server's sources over the PulseAudio client API, with a private
// main loop that runs only as long as one listing takes.
#include <pulse/pulseaudio.h>

#include <fmt/format.h>

#include <memory>

#include "base/text.hpp"
#include "mic_list/mic_list.hpp"
#include "mic_list/platform.hpp"

namespace mic_list::platform {
namespace {

struct Query {
  pa_context* context = nullptr;
  bool ready = false;            // connected, and the requests are out
  bool failed = false;           // the server could not be reached
  int error = 0;                 // the server answered with this error
  int pending = 0;               // answers still awaited
  Endpoints endpoints;
};

// A monitor of a sink or a source without hardware behind it is a virtual
// device: listed only when it is the studio's own microphone.
bool is_virtual(const pa_source_info& info) {
  return !(info.flags & PA_SOURCE_HARDWARE) || info.monitor_of_sink != PA_INVALID_INDEX;
}

void on_source(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto& query = *static_cast<Query*>(data);
  if (eol < 0) {
    query.error = pa_context_errno(query.context);
    --query.pending;
    return;
  }
  if (eol > 0) {
    --query.pending;
    return;
  }
  if (!info->name || !info->description) return;
  if (is_virtual(*info) && !is_ours(base::lowercase_unicode(info->description))) return;
  query.endpoints.list.push_back({info->name, info->description});
}

void on_server(pa_context*, const pa_server_info* info, void* data) {
  auto& query = *static_cast<Query*>(data);
  if (!info)
    query.error = pa_context_errno(query.context);
  else if (info->default_source_name && *info->default_source_name)
    query.endpoints.default_id = info->default_source_name;
  --query.pending;
}

void on_state(pa_context* context, void* data) {
  auto& query = *static_cast<Query*>(data);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      query.ready = true;
      query.pending = 2;
      pa_operation_unref(pa_context_get_source_info_list(context, on_source, &query));
      pa_operation_unref(pa_context_get_server_info(context, on_server, &query));
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      if (query.ready)
        query.error = pa_context_errno(context);  // lost after it answered
      else
        query.failed = true;
      query.pending = 0;
      break;
    default:
      break;
  }
}

struct LoopDeleter {
  void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextDeleter {
  void operator()(pa_context* context) const {
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
};

}  // namespace

std::optional<Listing> server_endpoints(std::chrono::milliseconds limit) {
  const std::unique_ptr<pa_mainloop, LoopDeleter> loop(pa_mainloop_new());
  if (!loop) return std::nullopt;
  const std::unique_ptr<pa_context, ContextDeleter> context(
      pa_context_new(pa_mainloop_get_api(loop.get()), "zarnell-studio mic list"));
  if (!context) return std::nullopt;
  Query query;
  query.context = context.get();
  pa_context_set_state_callback(context.get(), on_state, &query);
  if (pa_context_connect(context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return std::nullopt;

  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!query.failed && !(query.ready && query.pending == 0)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      if (!query.ready) return std::nullopt;
      query.error = PA_ERR_TIMEOUT;
      break;
    }
    if (pa_mainloop_prepare(loop.get(), static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
        pa_mainloop_dispatch(loop.get()) < 0)
      return std::nullopt;
  }
  if (query.failed) return std::nullopt;
  if (query.error != 0) return std::unexpected(fmt::format("device list status {}", query.error));
  return std::move(query.endpoints);
}

}  // namespace mic_list::platform
