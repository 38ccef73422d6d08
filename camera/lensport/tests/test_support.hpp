#pragma once
// Helpers shared by the daemon's tests: filled surfaces, pixel checks and a
// private camera folder.
#include <array>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "camcore/client.hpp"
#include "camcore/config.hpp"
#include "camcore/surface.hpp"
#include "test_support/camera_folder.hpp"

namespace lensport::testing {

struct Colour {
  std::uint8_t b, g, r;
};
inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kTeal{200, 150, 20};

// A frame time of the camera's default format: how far a test moves the
// daemon's clock for it to serve its next frame.
inline constexpr base::Clock::Duration kFrameTime =
    base::Clock::Duration(std::chrono::seconds(1)) / camcore::CamFormats::all[camcore::CamFormats::defaultIndex].fps;

// A new surface filled with one opaque colour.
camcore::SurfaceLease filled_surface(long width, long height, Colour colour,
                                     std::uint32_t pixelFormat = camcore::kPixelBGRA);
void fill(camcore::SharedSurface& surface, Colour colour);
bool pixel_is(const camcore::SharedSurface& surface, long x, long y, Colour colour);
// The first column of row `y` whose colour changes from that of the column
// before (width when none).
long first_change(const camcore::SharedSurface& surface, long y, long from);

using test_support::CameraFolder;

// Lends a surface from the writer, fills it, drains `drainFirst` and pushes
// it; false when the frame could not be queued within a second.
bool push_colour(camcore::SinkWriter& writer, long width, long height, Colour colour,
                 std::initializer_list<camcore::SourceReader*> drainFirst = {}, std::uint64_t timeNs = 0);

// Reads and lets go of every frame waiting for the reader. A reader that
// leaves frames unread gets no new ones once it holds three, so tests drain
// their readers right before pushing the frame they look for.
void drain(camcore::SourceReader& reader);

// Reads frames until one passes `wanted`; nothing on time-out.
std::optional<camcore::ReceivedFrame> wait_for_frame(camcore::SourceReader& reader, std::chrono::milliseconds timeout,
                                                     const std::function<bool(const camcore::SharedSurface&)>& wanted);

struct Point {
  long x = 0, y = 0;
};
// Reads frames until one shows `colour` at `at` (the centre of a portrait
// frame by default); nothing on time-out.
std::optional<camcore::ReceivedFrame> wait_for_colour(camcore::SourceReader& reader, Colour colour,
                                                      std::chrono::milliseconds timeout, Point at = {540, 960});
// Reads frames until one is the drawn standby card (brand background in its corner).
std::optional<camcore::ReceivedFrame> wait_for_standby(camcore::SourceReader& reader, std::chrono::milliseconds timeout);

// A client that speaks the protocol by hand, to send what the real clients never would.
struct RawClient {
  camcore::PacketSocket socket;
  static RawClient connect(const std::filesystem::path& path, std::optional<camcore::wire::Role> role);
  void hello(camcore::wire::Role role);
  std::optional<camcore::Packet> next(std::chrono::milliseconds timeout);
  // True when the daemon ends the connection within the time-out (packets
  // before the end are read and dropped).
  bool closed(std::chrono::milliseconds timeout);
};

// Exit codes of the foreign-uid child.
inline constexpr int kForeignRefused = 0;
inline constexpr int kForeignWelcomed = 1;
inline constexpr int kForeignSetupFailed = 2;
// Forks a child that keeps root's file access but connects as uid 65534 and
// says hello; gives its wait status.
int run_as_foreign_uid(const std::filesystem::path& socket);

}  // namespace lensport::testing
