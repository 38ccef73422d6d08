#include "lensport/pipewire_output.hpp"

#include <pipewire/pipewire.h>
#include <spa/utils/result.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <fmt/format.h>
#include <mutex>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "camcore/config.hpp"
#include "pipewire_format.hpp"
#include "reader_hold.hpp"

namespace lensport {
namespace {

// A due retry right away (zero would disarm the timer).
constexpr timespec kRetryNow{0, 1};

void init_library_once() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace

struct PipewireOutput::Impl {
  PipewireOptions options;
  pw_loop* loop = nullptr;
  pw_loop* data = nullptr;  // PipeWire's data loop, where the stream's cycles run
  pw_context* context = nullptr;
  spa_source* retry = nullptr;
  spa_source* dataReady = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;
  spa_hook coreListener{}, streamListener{};
  std::optional<pipewire::VideoFormat> format;
  bool streaming = false;
  bool reportedUnreachable = false;
  std::uint64_t sequence = 0;
  std::vector<std::uint8_t> scratch;
  struct Pending {
    camcore::SurfaceLease frame;
    double at = 0;
  };
  std::optional<Pending> pending;  // the newest frame, until a buffer is free for it
  struct Sent {
    base::Clock::Instant at;  // when the buffer was last sent
    // The consumers' holds cleared from its busy count as it was taken back
    // and not counted in again yet (wrapping, as the count itself).
    std::uint32_t takenHolds = 0;
    // Its busy count when the stream gave it back: a consumer still reading
    // an older cycle may take it only after that (wrapping, as the count).
    std::uint32_t busyWhenGivenBack = 0;
  };
  // The stream's buffers.
  std::map<pw_buffer*, Sent> sent;
  // Buffers the consumers gave back, taken from the stream and not written
  // again yet, the one given back last at the end.
  std::vector<pw_buffer*> spare;
  pw_buffer* sentLast = nullptr;  // the newest frame's, which a consumer may not have read yet
  // The consumers' cycle: started by a frame, ended when the last consumer is done.
  bool cycleRunning = false;
  base::Clock::Instant cycleStarted;

  static const pw_core_events kCoreEvents;
  static const pw_stream_events kStreamEvents;

  void enter() {
    pw_loop_enter(loop);
    pw_loop_enter(data);
  }
  void leave() {
    pw_loop_leave(data);
    pw_loop_leave(loop);
  }

  void connect() {
    pw_properties* props = options.remote.empty()
                               ? nullptr
                               : pw_properties_new(PW_KEY_REMOTE_NAME, options.remote.c_str(), nullptr);
    core = pw_context_connect(context, props, 0);
    if (!core) {
      if (!reportedUnreachable)
        base::log_info(fmt::format("PipeWire not reachable ({}): the camera is not offered there until it is",
                                   std::strerror(errno)));
      reportedUnreachable = true;
      return arm_retry(retry_every());
    }
    pw_core_add_listener(core, &coreListener, &kCoreEvents, this);
    if (auto made = make_stream(); !made.empty()) {
      base::log_error(fmt::format("PipeWire camera node not made: {}", made));
      disconnect();
      return arm_retry(retry_every());
    }
    reportedUnreachable = false;
  }

  // Empty on success, else what failed.
  std::string make_stream() {
    const std::string name(camcore::CamConfig::deviceName);
    auto* props = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",  //
                                    PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_MEDIA_CLASS, "Video/Source",  //
                                    PW_KEY_NODE_NAME, name.c_str(), PW_KEY_NODE_DESCRIPTION, name.c_str(),
                                    PW_KEY_NODE_NICK, name.c_str(), nullptr);
    stream = pw_stream_new(core, name.c_str(), props);
    if (!stream) return std::strerror(errno);
    pw_stream_add_listener(stream, &streamListener, &kStreamEvents, this);
    std::uint8_t storage[2048];
    auto builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
    auto params = pipewire::offered_formats(builder);
    const int connected = pw_stream_connect(
        stream, PW_DIRECTION_OUTPUT, PW_ID_ANY,
        static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS), params.data(),
        static_cast<std::uint32_t>(params.size()));
    if (connected < 0) return spa_strerror(connected);
    return {};
  }

  void state_changed(pw_stream_state state, const char* error) {
    if (state == PW_STREAM_STATE_ERROR) return lost(error ? error : "stream error");
    if (state == PW_STREAM_STATE_PAUSED && !streaming)
      base::log_info(fmt::format("PipeWire camera node {} offered", pw_stream_get_node_id(stream)));
    set_streaming(state == PW_STREAM_STATE_STREAMING);
  }

  void set_streaming(bool now) {
    if (now == streaming) return;
    streaming = now;
    if (options.onStreaming) options.onStreaming(now);
  }

  void format_changed(const spa_pod* param) {
    format = pipewire::parse_format(param);
    if (!format) return;
    base::log_info(fmt::format("PipeWire consumers take {}x{} {}", format->width, format->height,
                               format->pixels == pipewire::Pixels::bgrx ? "BGRx" : "NV12"));
    std::uint8_t storage[1024];
    auto builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
    const spa_pod* params[] = {pipewire::buffer_params(builder, *format), pipewire::header_meta(builder)};
    pw_stream_update_params(stream, params, 2);
  }

  // The daemon went away or refused the node: everything is let go after this
  // callback returns, and made again once the daemon answers.
  void lost(const std::string& why) {
    if (!core) return;
    base::log_info(fmt::format("PipeWire connection lost: {}; trying again", why));
    set_streaming(false);
    arm_retry(kRetryNow);
  }

  void on_retry() {
    if (core) disconnect();
    connect();
  }

  timespec retry_every() const {
    const auto every = std::max(options.retryEvery, std::chrono::milliseconds(1));
    return {static_cast<time_t>(every.count() / 1000), static_cast<long>(every.count() % 1000 * 1'000'000)};
  }

  void arm_retry(timespec after) {
    timespec value = after;
    pw_loop_update_timer(loop, retry, &value, nullptr, false);
  }

  void disconnect() {
    set_streaming(false);
    format.reset();
    pending.reset();
    sent.clear();
    spare.clear();
    sentLast = nullptr;
    cycleRunning = false;
    if (stream) {
      spa_hook_remove(&streamListener);
      pw_stream_destroy(stream);
      stream = nullptr;
    }
    if (core) {
      spa_hook_remove(&coreListener);
      pw_core_disconnect(core);
      core = nullptr;
    }
  }

  // The node drives its consumers: a frame is written into a free buffer here
  // and handed over, and the trigger starts the consumers' cycle.
  //
  // A frame that comes while the consumers' last cycle still runs waits for
  // its end: a cycle started over a running one makes the consumers that
  // are still busy skip a frame. Only a cycle that runs on past half a frame
  // time (a consumer that hangs) is started over, so that the others go on.
  void write(const camcore::SurfaceLease& frame, double at) {
    if (!streaming || !format) return;
    pending = Pending{frame, at};
    if (cycleRunning && options.clock->now() - cycleStarted < frame_time() / 2) return;
    send_pending();
  }

  // The data loop's work (the ends of cycles among it) comes through the
  // main loop. A waiting frame goes out once the cycle it waited for has ended.
  void dispatch() {
    pw_loop_iterate(loop, 0);
    if (!cycleRunning) send_pending();
  }

  // A frame that finds every buffer still with a consumer waits, the newest
  // only, until a cycle ends and gives one back.
  void send_pending() {
    if (!pending || !stream) return;
    pw_buffer* buffer = free_buffer();
    if (!buffer && take_back()) buffer = free_buffer();
    if (!buffer) return;
    const auto [frame, at] = *std::exchange(pending, std::nullopt);
    if (!pipewire::fill(*buffer->buffer, *format, *frame, scratch)) {
      for (std::uint32_t i = 0; i < buffer->buffer->n_datas; ++i) buffer->buffer->datas[i].chunk->size = 0;
    } else if (auto* header = static_cast<spa_meta_header*>(
                   spa_buffer_find_meta_data(buffer->buffer, SPA_META_Header, sizeof(spa_meta_header)))) {
      header->pts = std::llround(std::max(at, 0.0) * 1e9);
      header->seq = ++sequence;
      header->flags = 0;
      header->offset = 0;
      header->dts_offset = 0;
    }
    pw_stream_queue_buffer(stream, buffer);
    cycleStarted = sent[buffer].at = options.clock->now();
    sentLast = buffer;
    cycleRunning = true;
    pw_stream_trigger_process(stream);
  }

  // A buffer no consumer holds, the one given back last: the frame is
  // written into memory still in the cache, not into the one given back
  // longest ago as PipeWire hands them out. Every buffer given back is taken
  // from the stream and kept aside meanwhile. PipeWire refuses one a consumer
  // still holds (its busy count) and puts it last: a held buffer does not
  // hide the free ones behind it, and stays with the stream until it is free.
  //
  // Never the buffer sent last, though PipeWire gives it back as its cycle
  // ends: a consumer that was still busy with the cycle before has not read
  // it yet, nor counted itself in its busy count, and reads it when it comes
  // round; a frame written into it meanwhile tears the one it reads.
  //
  // The holds taken back from a buffer are counted in again as the node
  // writes it: each consumer that held it still gives it back one day, after
  // the buffer has gone out again (a hoarder is even handed it twice), and
  // without them its busy count would fall below the holds of the consumers
  // that read it next: it would look free while one of them still shows it.
  pw_buffer* free_buffer() {
    for (std::size_t tries = 0; tries <= sent.size(); ++tries)
      if (auto* buffer = pw_stream_dequeue_buffer(stream)) {
        spare.push_back(buffer);
        sent[buffer].busyWhenGivenBack = busy_holds(*buffer);
      }
    const auto last = std::ranges::find_if(spare.rbegin(), spare.rend(), [&](pw_buffer* b) {
      return b != sentLast && holds_since_given_back(*b) == 0;
    });
    if (last == spare.rend()) return nullptr;
    auto* buffer = *last;
    spare.erase(std::next(last).base());
    if (auto* busy = busy_count(*buffer)) std::atomic_ref(*busy).fetch_add(std::exchange(sent[buffer].takenHolds, 0));
    return buffer;
  }

  // The holds a consumer a cycle or more behind the node took on a buffer
  // after the stream gave it back: until they are given back (or taken back)
  // it is not written. With the node running ahead of a loaded consumer, the
  // buffer sent last is not the only one that consumer may still be reading.
  std::uint32_t holds_since_given_back(pw_buffer& buffer) {
    const auto rise = static_cast<std::int32_t>(busy_holds(buffer) - sent[&buffer].busyWhenGivenBack);
    return rise > 0 ? static_cast<std::uint32_t>(rise) : 0;
  }

  static std::uint32_t busy_holds(pw_buffer& buffer) {
    auto* busy = busy_count(buffer);
    return busy ? std::atomic_ref(*busy).load() : 0;
  }

  // Consumers count their holds up and down in this shared meta as they take
  // and give back a buffer.
  static std::uint32_t* busy_count(pw_buffer& buffer) {
    auto* busy = static_cast<spa_meta_busy*>(
        spa_buffer_find_meta_data(buffer.buffer, SPA_META_Busy, sizeof(spa_meta_busy)));
    return busy ? &busy->count : nullptr;
  }

  // Every consumer shares the node's buffers, and a buffer is written again
  // only once no consumer holds it. One that takes buffers and never gives
  // them back (a leak, a hung program) would end up holding all of them and
  // stop the node for everyone: a buffer held longer than a reader may keep
  // a frame is taken back (its busy count cleared), as a socket reader's
  // frame is. True when one was.
  bool take_back() {
    const auto before = options.clock->now() - hold_limit();
    bool taken = false;
    for (auto& [buffer, state] : sent) {
      auto* busy = busy_count(*buffer);
      if (!busy || state.at > before) continue;
      // A spare buffer gives up only the holds taken after it came back.
      const bool isSpare = std::ranges::find(spare, buffer) != spare.end();
      const std::uint32_t holds = isSpare ? holds_since_given_back(*buffer) : std::atomic_ref(*busy).exchange(0);
      if (isSpare) std::atomic_ref(*busy).fetch_sub(holds);
      state.takenHolds += holds;
      if (holds != 0) taken = true;
    }
    return taken;
  }

  base::Clock::Duration hold_limit() const {
    return std::chrono::duration_cast<base::Clock::Duration>(frame_time() * kReaderHoldFrameTimes);
  }

  std::chrono::duration<double> frame_time() const {
    const auto size = camcore::CamFormats::index(format->width, format->height);
    return std::chrono::duration<double>(
        1.0 / static_cast<double>(camcore::CamFormats::all[size.value_or(camcore::CamFormats::defaultIndex)].fps));
  }
};

const pw_core_events PipewireOutput::Impl::kCoreEvents = [] {
  pw_core_events events{};
  events.version = PW_VERSION_CORE_EVENTS;
  events.error = [](void* data, std::uint32_t id, int, int res, const char* message) {
    // The daemon going away shows as a broken pipe on the core itself.
    if (id == PW_ID_CORE) static_cast<Impl*>(data)->lost(fmt::format("{} ({})", message, spa_strerror(res)));
  };
  return events;
}();

const pw_stream_events PipewireOutput::Impl::kStreamEvents = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.state_changed = [](void* data, pw_stream_state, pw_stream_state state, const char* error) {
    static_cast<Impl*>(data)->state_changed(state, error);
  };
  events.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
    if (id == SPA_PARAM_Format) static_cast<Impl*>(data)->format_changed(param);
  };
  // Called as the trigger runs: the buffer was filled before. (A process
  // callback is what makes PipeWire call the data loop's events directly
  // instead of through the main loop.)
  events.process = [](void*) {};
  events.add_buffer = [](void* data, pw_buffer* buffer) { static_cast<Impl*>(data)->sent[buffer] = {}; };
  events.remove_buffer = [](void* data, pw_buffer* buffer) {
    auto& impl = *static_cast<Impl*>(data);
    impl.sent.erase(buffer);
    std::erase(impl.spare, buffer);
    if (impl.sentLast == buffer) impl.sentLast = nullptr;
  };
  events.trigger_done = [](void* data) { static_cast<Impl*>(data)->cycleRunning = false; };
  return events;
}();

PipewireOutput::PipewireOutput(PipewireOptions options) : impl_(std::make_unique<Impl>()) {
  init_library_once();
  auto& d = *impl_;
  d.options = std::move(options);
  d.loop = pw_loop_new(nullptr);
  d.context = pw_context_new(d.loop, nullptr, 0);
  if (!d.context) {
    base::log_error(fmt::format("PipeWire unusable here: {}", std::strerror(errno)));
    return;
  }
  d.retry = pw_loop_add_timer(
      d.loop, [](void* data, std::uint64_t) { static_cast<Impl*>(data)->on_retry(); }, &d);
  // The data loop runs on this loop's thread rather than on a thread of its
  // own: handing each frame's cycle over to another thread costs a wake-up
  // per frame, and the stream's events then come from two threads at once,
  // which corrupts its listener list.
  auto* dataLoop = pw_context_get_data_loop(d.context);
  pw_data_loop_stop(dataLoop);
  d.data = pw_data_loop_get_loop(dataLoop);
  d.dataReady = pw_loop_add_io(
      d.loop, pw_loop_get_fd(d.data), SPA_IO_IN, false,
      [](void* data, int, std::uint32_t) { pw_loop_iterate(static_cast<Impl*>(data)->data, 0); }, &d);
  d.enter();
  d.connect();
  d.leave();
}

PipewireOutput::~PipewireOutput() {
  auto& d = *impl_;
  if (!d.context) {
    pw_loop_destroy(d.loop);
    return;
  }
  d.options.onStreaming = nullptr;  // the owner is going away too
  d.enter();
  d.disconnect();
  pw_loop_destroy_source(d.loop, d.retry);
  pw_loop_destroy_source(d.loop, d.dataReady);
  d.leave();
  pw_context_destroy(d.context);
  pw_loop_destroy(d.loop);
}

int PipewireOutput::fd() const { return pw_loop_get_fd(impl_->loop); }

void PipewireOutput::dispatch() {
  impl_->enter();
  impl_->dispatch();
  impl_->leave();
}

void PipewireOutput::write(const camcore::SurfaceLease& frame, double at) {
  impl_->enter();
  impl_->write(frame, at);
  impl_->leave();
}

}  // namespace lensport
