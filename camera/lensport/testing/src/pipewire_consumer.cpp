/*
 * Connects a video input stream to a named PipeWire node and records what arrives there. The
 * set-up runs in a fixed order: start the loop and listen to the registry, wait for the target
 * node, open the stream, learn its own node id, then link the two ports. From then on PipeWire's
 * callbacks fill the state in Impl under `lock` and signal `changed`, while the public methods
 * wait on that state or read it. Set-up calls made while the loop runs hold the thread loop's lock
 * instead, and never together with `lock`.
 */
#include "lensport/testing/pipewire_consumer.hpp"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/utils/result.h>

#include <condition_variable>
#include <utility>
#include <algorithm>
#include <cstring>
#include <map>
#include <fmt/format.h>
#include <mutex>
#include <thread>

#include "test_support/hang_wait.hpp"

namespace lensport::testing {
namespace {

using Clock = std::chrono::steady_clock;

spa_video_format spa_pixels(PixelKind pixels) {
  return pixels == PixelKind::bgrx ? SPA_VIDEO_FORMAT_BGRx : SPA_VIDEO_FORMAT_NV12;
}

}  // namespace

// The pointers stay null until their set-up step succeeds, so the destructor can clear up after a
// connect() that stopped half-way.
struct PipewireConsumer::Impl {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_registry* registry = nullptr;
  pw_stream* stream = nullptr;
  pw_proxy* link = nullptr;
  spa_hook registryListener{}, streamListener{};
  // This and the next two are set before start() and left alone afterwards, so the callbacks can
  // read them without `lock`.
  std::string wantedNode;
  StreamFormat asked;
  std::size_t keepBytes = 0;

  // Guarded by `lock`; written on PipeWire's thread.
  mutable std::mutex lock;
  // Shared by all the waits, for the node, ports, format, frames, hoarded count and end of a
  // stall, so a waiter must test its own condition again on waking.
  std::condition_variable changed;
  std::optional<std::uint32_t> targetNode;
  std::map<std::uint32_t, std::uint32_t> outputPorts, inputPorts;  // by node id
  std::optional<StreamFormat> format;
  std::optional<ConsumedFrame> latest;
  std::vector<std::uint8_t> spare;  // the bytes of the frame before, reused
  // Counts frames read, not frames produced: older buffers skipped by process() and hoarded ones
  // do not add to it.
  std::uint64_t frames = 0;
  bool stalled = false;
  bool hoarding = false;
  std::size_t held = 0;  // buffers hoarded
  bool holding = false;
  std::uint64_t overwritten = 0;
  // Only touched on PipeWire's thread.
  std::vector<pw_buffer*> hoarded;
  pw_buffer* kept = nullptr;  // the frame a holding consumer still shows
  std::vector<std::uint8_t> keptBytes;  // its bytes and number as they were read
  std::uint64_t keptSequence = 0;

  static const pw_registry_events kRegistryEvents;
  static const pw_stream_events kStreamEvents;

  ~Impl() {
    {
      // Ends a stall first: a process() still blocked on `changed` would keep the teardown below
      // waiting for it.
      std::lock_guard guard(lock);
      stalled = false;
      changed.notify_all();
    }
    // With the loop's thread stopped, the objects can be destroyed without the loop's lock. They
    // go in reverse dependency order: link, stream and registry need the core, the core needs the
    // context, and the context needs the loop.
    if (loop) pw_thread_loop_stop(loop);
    if (link) pw_proxy_destroy(link);
    if (stream) pw_stream_destroy(stream);
    if (registry) pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    if (core) pw_core_disconnect(core);
    if (context) pw_context_destroy(context);
    if (loop) pw_thread_loop_destroy(loop);
  }

  void global(std::uint32_t id, const char* type, const spa_dict* props) {
    if (!props) return;
    if (std::strcmp(type, PW_TYPE_INTERFACE_Port) == 0) return port(id, props);
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0) return;
    const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
    // Nodes are matched by exact name. If several carry it, the one announced last before
    // connect() copies the id is the one linked.
    if (!name || wantedNode != name) return;
    std::lock_guard guard(lock);
    targetNode = id;
    changed.notify_all();
  }

  // Links name their ports: a node's one output port may feed many links, but
  // the link factory only picks free ports by itself.
  void port(std::uint32_t id, const spa_dict* props) {
    // Ports are filed under their node's id: port 41 with direction "out" on node 40 gives
    // outputPorts[40] = 41. A later port of the same node and direction replaces the earlier one.
    const char* node = spa_dict_lookup(props, PW_KEY_NODE_ID);
    const char* direction = spa_dict_lookup(props, PW_KEY_PORT_DIRECTION);
    if (!node || !direction) return;
    std::lock_guard guard(lock);
    (std::strcmp(direction, "out") == 0 ? outputPorts : inputPorts)[static_cast<std::uint32_t>(std::stoul(node))] = id;
    changed.notify_all();
  }

  void param_changed(std::uint32_t id, const spa_pod* param) {
    // A null param means the format was cleared; it is ignored, so `format` keeps its last value
    // and is never emptied once set. process() relies on that.
    if (id != SPA_PARAM_Format || !param) return;
    spa_video_info_raw raw{};
    if (spa_format_video_raw_parse(param, &raw) < 0) return;
    // The frame header carries the producer's frame numbers.
    std::uint8_t storage[256];
    auto builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
    const auto* header = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(static_cast<int>(sizeof(spa_meta_header)))));
    pw_stream_update_params(stream, &header, 1);
    // Taken only after the call into PipeWire, so `lock` covers just the shared state.
    std::lock_guard guard(lock);
    format = StreamFormat{raw.size.width, raw.size.height,
                          raw.format == SPA_VIDEO_FORMAT_NV12 ? PixelKind::nv12 : PixelKind::bgrx};
    changed.notify_all();
  }

  void process() {
    bool hoard = false, hold = false;
    {
      // A stalled consumer hangs in its processing, as a program that froze
      // or stopped reading does.
      std::unique_lock held(lock);
      // The wait releases `lock`, so the public methods keep working during a stall. The flags are
      // read after it, so a change made meanwhile already counts for this call.
      changed.wait(held, [&] { return !stalled; });
      if (!format) return;
      // Copied out so that the buffer work below runs without `lock`, which the helpers called
      // from here take themselves.
      hoard = hoarding;
      hold = holding;
    }
    if (hoard) return keep_every_buffer();
    // Hoarding was switched off since the last call: the buffers go back before a new frame is
    // read.
    if (!hoarded.empty()) {
      for (auto* kept : std::exchange(hoarded, {})) pw_stream_queue_buffer(stream, kept);
      std::lock_guard guard(lock);
      // This is the member counter; the unique_lock of the same name ended with its block above.
      held = 0;
    }
    // Only the newest waiting frame is read; older ones go straight back
    // unread, as a program showing the newest frame does.
    pw_buffer* buffer = pw_stream_dequeue_buffer(stream);
    // With A, B and C waiting, A and B are queued back, C is read, and `frames` rises by one, not
    // three.
    while (buffer) {
      pw_buffer* newer = pw_stream_dequeue_buffer(stream);
      if (!newer) break;
      pw_stream_queue_buffer(stream, buffer);
      buffer = newer;
    }
    if (!buffer) return;
    // Copied into memory kept from frame to frame: a fresh allocation of a
    // whole frame each time would cost more than the frame time under the
    // sanitizers.
    ConsumedFrame frame;
    // read_bytes() clears the vector but keeps its capacity, so after the first frames the same
    // two vectors take turns between `spare` and `latest`.
    frame.bytes = std::move(spare);
    read_bytes(*buffer->buffer, frame.bytes);
    frame.sequence = sequence_of(*buffer->buffer);
    // Must come before `kept` is set again, as there is only one slot. It runs even when holding
    // is now off, so the last held frame is still checked and given back.
    give_back_kept();
    if (hold) {
      kept = buffer;
      keptBytes = frame.bytes;
      keptSequence = frame.sequence;
    } else {
      pw_stream_queue_buffer(stream, buffer);
    }
    // Count, frame and format change under one lock, so whoever sees `frames` grow also finds the
    // matching `latest`.
    std::lock_guard guard(lock);
    frame.format = *format;
    ++frames;
    if (latest) spare = std::move(latest->bytes);
    latest = std::move(frame);
    changed.notify_all();
  }

  // The first `keepBytes` of the frame in `buffer`, plane after plane.
  void read_bytes(const spa_buffer& b, std::vector<std::uint8_t>& into) const {
    into.clear();
    for (std::uint32_t i = 0; i < b.n_datas && into.size() < keepBytes; ++i) {
      const auto* bytes = static_cast<const std::uint8_t*>(b.datas[i].data);
      // The limit spans all planes: with keepBytes 1000 and chunks of 800 and 400 bytes, 800 come
      // from the first and 200 from the second. A plane without mapped data adds nothing.
      const std::size_t size = std::min<std::size_t>(b.datas[i].chunk->size, keepBytes - into.size());
      if (bytes) into.insert(into.end(), bytes + b.datas[i].chunk->offset, bytes + b.datas[i].chunk->offset + size);
    }
  }

  // A frame held while it was still shown must not have changed under it:
  // neither its bytes nor its number, which the producer writes anew with
  // every frame (a frame of the same colour written over shows only there).
  void give_back_kept() {
    if (!kept) return;
    std::vector<std::uint8_t> now;
    // Read again before the buffer is queued, since from then on the producer may rightly write to
    // it. Only the first `keepBytes` are compared; a change beyond them shows through the number
    // alone.
    read_bytes(*kept->buffer, now);
    const auto sequence = sequence_of(*kept->buffer);
    pw_stream_queue_buffer(stream, std::exchange(kept, nullptr));
    if (now == keptBytes && sequence == keptSequence) return;
    std::lock_guard guard(lock);
    ++overwritten;
  }

  static std::uint64_t sequence_of(const spa_buffer& buffer) {
    const auto* header = static_cast<const spa_meta_header*>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
    // Without a header the number is 0 for every frame, and an overwrite can then be seen only in
    // the bytes.
    return header ? header->seq : 0;
  }

  // A hoarding consumer takes every frame and gives none back, as a program
  // that leaks its buffers does.
  void keep_every_buffer() {
    while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream)) hoarded.push_back(buffer);
    // `hoarded` itself is not guarded, so its size is mirrored in `held` for wait_hoarded().
    std::lock_guard guard(lock);
    held = hoarded.size();
    changed.notify_all();
  }

  // Needs `held` to own `lock`, which is released while waiting and owned again on return. The
  // result is the condition's value at the end, so false means the time ran out.
  template <typename Condition>
  bool wait(std::unique_lock<std::mutex>& held, std::chrono::milliseconds timeout, Condition condition) {
    return changed.wait_until(held, Clock::now() + timeout, condition);
  }

  // Returns the reason for a failure, or an empty string on success, as open_stream() and
  // make_link() do.
  std::string start(const std::string& remote) {
    loop = pw_thread_loop_new("pw-consumer", nullptr);
    if (!loop) return "no thread loop";
    context = pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0);
    if (!context) return "no context";
    if (pw_thread_loop_start(loop) < 0) return "the thread loop did not start";
    pw_thread_loop_lock(loop);
    core = pw_context_connect(context, pw_properties_new(PW_KEY_REMOTE_NAME, remote.c_str(), nullptr), 0);
    if (core) {
      registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
      // Added under the same loop lock that asked for the registry, so the loop's thread cannot
      // deliver the first globals before the listener is there.
      pw_registry_add_listener(registry, &registryListener, &kRegistryEvents, this);
    }
    pw_thread_loop_unlock(loop);
    return core ? "" : fmt::format("cannot connect to {}: {}", remote, std::strerror(errno));
  }

  std::string open_stream() {
    std::uint8_t storage[1024];
    auto builder = SPA_POD_BUILDER_INIT(storage, sizeof(storage));
    spa_rectangle size{static_cast<std::uint32_t>(asked.width), static_cast<std::uint32_t>(asked.height)};
    spa_fraction rate{30, 1};
    // Size, pixel format and rate are single values, not ranges, so the link can settle only on
    // what was asked.
    const auto* param = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_Id(spa_pixels(asked.pixels)), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
        SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)));
    pw_thread_loop_lock(loop);
    stream = pw_stream_new(core, "consumer",
                           pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", nullptr));
    // Stands as the error when the stream could not be created at all.
    int result = -EINVAL;
    if (stream) {
      pw_stream_add_listener(stream, &streamListener, &kStreamEvents, this);
      // No target and no autoconnect flag: the stream only gets a node, and make_link() joins it.
      // MAP_BUFFERS provides the data pointers read_bytes() uses; RT_PROCESS has process() called
      // straight from PipeWire's data thread.
      result = pw_stream_connect(stream, PW_DIRECTION_INPUT, PW_ID_ANY,
                                 static_cast<pw_stream_flags>(PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS),
                                 &param, 1);
    }
    pw_thread_loop_unlock(loop);
    return result < 0 ? fmt::format("stream: {}", spa_strerror(result)) : "";
  }

  // Our stream's node id, once the daemon made its node.
  std::optional<std::uint32_t> own_node(std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (Clock::now() < end) {
      // Held only for the query and released during the sleep, so the loop's thread can handle the
      // daemon's reply that brings the id.
      pw_thread_loop_lock(loop);
      const auto id = pw_stream_get_node_id(stream);
      pw_thread_loop_unlock(loop);
      if (id != SPA_ID_INVALID) return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }

  std::string make_link(std::uint32_t from, std::uint32_t to) {
    std::uint32_t fromPort = 0, toPort = 0;
    {
      // Ports are announced separately from their nodes, so knowing both node ids is not enough.
      // This block ends before the loop's lock is taken: callbacks take `lock` while the loop's
      // lock is held, and the opposite order here could deadlock.
      std::unique_lock held(lock);
      if (!wait(held, test_support::kHangWait, [&] { return outputPorts.contains(from) && inputPorts.contains(to); }))
        return "the nodes' ports never appeared";
      fromPort = outputPorts[from];
      toPort = inputPorts[to];
    }
    const auto output = std::to_string(from), input = std::to_string(to);
    const auto outputPort = std::to_string(fromPort), inputPort = std::to_string(toPort);
    pw_thread_loop_lock(loop);
    auto* props = pw_properties_new(PW_KEY_LINK_OUTPUT_NODE, output.c_str(), PW_KEY_LINK_OUTPUT_PORT,
                                    outputPort.c_str(), PW_KEY_LINK_INPUT_NODE, input.c_str(), PW_KEY_LINK_INPUT_PORT,
                                    inputPort.c_str(), PW_KEY_OBJECT_LINGER, "false", nullptr);
    // A returned proxy only means the request was sent; whether the two ends agree shows later,
    // through wait_format(). With linger "false" the link does not outlive this client's
    // connection.
    link = static_cast<pw_proxy*>(
        pw_core_create_object(core, "link-factory", PW_TYPE_INTERFACE_Link, PW_VERSION_LINK, &props->dict, 0));
    pw_properties_free(props);
    pw_thread_loop_unlock(loop);
    return link ? "" : "the link was not made";
  }
};

// Callbacks left null are skipped by PipeWire. The `data` pointer is the Impl passed when the
// listener was added.
const pw_registry_events PipewireConsumer::Impl::kRegistryEvents = [] {
  pw_registry_events events{};
  events.version = PW_VERSION_REGISTRY_EVENTS;
  events.global = [](void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                     const spa_dict* props) { static_cast<Impl*>(data)->global(id, type, props); };
  return events;
}();

const pw_stream_events PipewireConsumer::Impl::kStreamEvents = [] {
  pw_stream_events events{};
  events.version = PW_VERSION_STREAM_EVENTS;
  events.param_changed = [](void* data, std::uint32_t id, const spa_pod* param) {
    static_cast<Impl*>(data)->param_changed(id, param);
  };
  events.process = [](void* data) { static_cast<Impl*>(data)->process(); };
  // Buffers go when the link's format changes; a hoarded one is not given back.
  events.remove_buffer = [](void* data, pw_buffer* buffer) {
    // The stream is about to free this buffer, so both places that might queue it later must
    // forget it. A kept frame lost this way is not checked for overwriting.
    auto& impl = *static_cast<Impl*>(data);
    std::erase(impl.hoarded, buffer);
    if (impl.kept == buffer) impl.kept = nullptr;
  };
  return events;
}();

std::expected<std::unique_ptr<PipewireConsumer>, std::string> PipewireConsumer::connect(const std::string& remote,
                                                                                      const std::string& node,
                                                                                      StreamFormat format,
                                                                                      std::size_t keepBytes) {
  static std::once_flag once;
  // PipeWire is initialised once per process, however many consumers are made.
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
  auto impl = std::make_unique<Impl>();
  impl->wantedNode = node;
  impl->asked = format;
  impl->keepBytes = keepBytes;
  // Any early return from here on destroys `impl`, whose destructor undoes the steps done so far.
  if (auto failed = impl->start(remote); !failed.empty()) return std::unexpected(failed);
  std::optional<std::uint32_t> target;
  {
    std::unique_lock held(impl->lock);
    if (!impl->wait(held, test_support::kHangWait, [&] { return impl->targetNode.has_value(); }))
      return std::unexpected(fmt::format("no node named {}", node));
    // Copied under `lock`, as the registry callback may still replace it.
    target = impl->targetNode;
  }
  if (auto failed = impl->open_stream(); !failed.empty()) return std::unexpected(failed);
  const auto own = impl->own_node(test_support::kHangWait);
  if (!own) return std::unexpected(std::string("the consumer's node never appeared"));
  if (auto failed = impl->make_link(*target, *own); !failed.empty()) return std::unexpected(failed);
  // make_unique cannot reach the private constructor.
  return std::unique_ptr<PipewireConsumer>(new PipewireConsumer(std::move(impl)));
}

PipewireConsumer::PipewireConsumer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
PipewireConsumer::~PipewireConsumer() = default;

std::optional<StreamFormat> PipewireConsumer::wait_format(std::chrono::milliseconds timeout) {
  std::unique_lock held(impl_->lock);
  // The result can be ignored: after a timeout `format` is still empty, and that is what the
  // caller gets.
  impl_->wait(held, timeout, [&] { return impl_->format.has_value(); });
  return impl_->format;
}

std::optional<ConsumedFrame> PipewireConsumer::next_frame(std::chrono::milliseconds timeout,
                                                        const std::function<bool(const ConsumedFrame&)>& wanted,
                                                        std::optional<std::uint64_t> after) {
  std::unique_lock held(impl_->lock);
  // One deadline for the whole call: frames that `wanted` turns down do not extend it.
  const auto end = Clock::now() + timeout;
  // With 7 frames read and `after` 5, the call looks at frame 7 at once; frame 6 is gone, as only
  // the newest is kept.
  auto seen = after.value_or(impl_->frames);
  while (true) {
    if (!impl_->changed.wait_until(held, end, [&] { return impl_->frames > seen; })) return std::nullopt;
    seen = impl_->frames;
    // `wanted` runs with `lock` held, so it must not call this consumer's methods, and while it
    // runs process() cannot record a frame. The frame is copied out before the lock is released.
    if (!wanted || wanted(*impl_->latest)) return impl_->latest;
  }
}

bool PipewireConsumer::wait_frames(std::uint64_t count, std::chrono::milliseconds timeout) {
  std::unique_lock held(impl_->lock);
  // With 10 frames read and `count` 3 it waits for the 13th; a `count` of 0 is met at once.
  const auto until = impl_->frames + count;
  return impl_->wait(held, timeout, [&] { return impl_->frames >= until; });
}

std::uint64_t PipewireConsumer::frames() const {
  std::lock_guard guard(impl_->lock);
  return impl_->frames;
}

std::optional<std::uint64_t> PipewireConsumer::latest_sequence() const {
  std::lock_guard guard(impl_->lock);
  if (!impl_->latest) return std::nullopt;
  return impl_->latest->sequence;
}

void PipewireConsumer::set_hoarding(bool hoarding) {
  std::lock_guard guard(impl_->lock);
  // Takes effect at the next process() call, so buffers are neither hoarded nor given back here.
  impl_->hoarding = hoarding;
}

bool PipewireConsumer::wait_hoarded(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock held(impl_->lock);
  return impl_->wait(held, timeout, [&] { return impl_->held >= count; });
}

void PipewireConsumer::set_holding(bool holding) {
  std::lock_guard guard(impl_->lock);
  impl_->holding = holding;
}

std::uint64_t PipewireConsumer::overwritten() const {
  std::lock_guard guard(impl_->lock);
  // A frame is judged only when it is given back, so the one held now is not counted yet.
  return impl_->overwritten;
}

void PipewireConsumer::set_stalled(bool stalled) {
  std::lock_guard guard(impl_->lock);
  impl_->stalled = stalled;
  // Wakes a process() blocked in its stall; when a stall begins, the waiters just test again and
  // sleep on.
  impl_->changed.notify_all();
}

}  // namespace lensport::testing
