#pragma once
// Clients of the camera daemon: the writer that puts frames into the sink
// stream (the studio), the readers of the source stream (lensport-dump, tests,
// anything that wants the camera picture), and a property query.
//
// A writer lends surfaces from a ring of its own, draws into them and pushes
// them; the daemon gives each back when it and every reader are done with it.
// A reader receives the newest frame as a read-only surface held until the
// frame object is dropped.
//
// Connecting gives up after its time-out also when the daemon takes no
// connections at all (frozen, or out of descriptors).
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>

#include "camcore/socket.hpp"
#include "camcore/surface.hpp"

namespace camcore {

// What the daemon publishes about its readers and the active format.
struct CameraProperties {
  long activeFormatIndex = 0;
  std::uint64_t clients = 0;  // readers with the source stream started
  std::uint64_t frames = 0;   // every frame sent to readers since the daemon started
  std::uint64_t live = 0;     // the producer frames among them
  // "clients frames live", the text form of the readers property.
  std::string readersText() const;
};

// The camera socket to use: `socket_path(camera_dir())` after checking the folder.
std::expected<std::filesystem::path, std::string> default_socket();

// Asks the daemon for its properties; an error when no daemon answers within
// the time-out, or once `stop` is requested.
std::expected<CameraProperties, std::string> query_properties(const std::filesystem::path& socket,
                                                              std::chrono::milliseconds timeout,
                                                              std::stop_token stop = {});

enum class Push { queued = 0, dropped = 1 };

struct PushError {
  std::int32_t code;  // a FrameError raw value, or -6 when the frame could not be handed over
  std::string message;
};

// The studio's end of the sink stream. Not thread-safe: one owner (the
// compose thread) uses it. Destroying it stops the sink, and the camera then
// shows its standby picture at once; a newer writer replaces an older one.
// Never blocks: a daemon that falls behind costs dropped frames.
class SinkWriter {
 public:
  static std::expected<SinkWriter, std::string> connect(const std::filesystem::path& socket,
                                                        std::chrono::milliseconds timeout = std::chrono::seconds(2));

  // A surface of this size to draw the next frame into; nothing while six
  // surfaces are still held (by the sink queue, the daemon or readers).
  std::optional<SurfaceLease> acquire(long width, long height);
  // Hands a drawn surface to the sink queue. `timeNs` is the frame's
  // monotonic time in nanoseconds, 0 for none. A full queue drops the frame.
  std::expected<Push, PushError> push(SurfaceLease surface, std::uint64_t timeNs);
  // Copies a BGRA frame from the caller's memory into a lent surface and pushes it.
  std::expected<Push, PushError> pushBytes(const std::uint8_t* pixels, long width, long height, long stride,
                                           std::uint64_t timeNs);

  // Frames in the sink queue that the daemon has not taken yet.
  long queueCount();
  long queueCapacity() const { return capacity_; }
  long activeFormatIndex() const { return activeFormat_; }
  // False once the daemon closed the connection (it then stops the sink).
  bool connected();

 private:
  SinkWriter(std::shared_ptr<PacketSocket> socket, long capacity, long format)
      : socket_(std::move(socket)), capacity_(capacity), activeFormat_(format) {}
  // Reads everything the daemon sent so far.
  void pump();
  void forget_announced();

  std::shared_ptr<PacketSocket> socket_;
  long capacity_;
  long activeFormat_;
  bool closed_ = false;
  std::optional<SurfaceRing> ring_;
  std::set<std::uint64_t> announced_;                // surfaces whose memfd the daemon has
  std::map<std::uint64_t, SurfaceLease> inFlight_;   // surfaces the daemon still holds
  long queued_ = 0;
  std::optional<std::int32_t> refused_;
};

struct ReceivedFrame {
  SurfaceLease surface;  // mapped read-only; released to the daemon when dropped
  std::uint64_t timeNs = 0;
};

// A reader of the camera picture. Not thread-safe, but frames it handed out
// may be dropped on any thread.
//
// A reader that keeps frames for more than a few frame times (it stopped
// reading) loses them: the daemon takes them back for new frames and sends
// this reader none until it reads again. A frame kept that long may be drawn
// over; copy what is to be kept.
class SourceReader {
 public:
  static std::expected<SourceReader, std::string> connect(const std::filesystem::path& socket,
                                                          std::chrono::milliseconds timeout = std::chrono::seconds(2));

  // Sets the active format of the camera (for every reader), as an index into
  // CamFormats::all. The daemon ignores invalid indexes.
  std::expected<void, std::string> setFormat(long index);
  // The newest frame that arrived, waiting up to `timeout` for one; older
  // frames that arrived meanwhile are released unseen. Nothing on time-out.
  std::expected<std::optional<ReceivedFrame>, std::string> next(std::chrono::milliseconds timeout);
  std::expected<CameraProperties, std::string> properties(std::chrono::milliseconds timeout);

 private:
  explicit SourceReader(std::shared_ptr<PacketSocket> socket) : socket_(std::move(socket)) {}
  // Reads what is waiting; an error when the connection ended or misbehaved.
  std::expected<void, std::string> pump();

  // Tells the daemon that the frame in surface `id` is released, once.
  struct ReleaseOnce {
    std::shared_ptr<PacketSocket> socket;
    std::uint64_t id;
    std::atomic<bool> sent{false};
    void operator()();
  };

  std::shared_ptr<PacketSocket> socket_;
  std::map<std::uint64_t, std::shared_ptr<SharedSurface>> surfaces_;
  std::optional<ReceivedFrame> newest_;
  std::uint64_t newestId_ = 0;
  // The frames received and not yet released, by surface.
  std::map<std::uint64_t, std::weak_ptr<ReleaseOnce>> releases_;
  std::optional<CameraProperties> properties_;
};

}  // namespace camcore
