#pragma once
// Identity of the camera device and the rules both of its sides agree on: the
// studio that writes frames and the lensport daemon that serves them.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>

namespace camcore {

namespace CamConfig {
inline constexpr std::string_view deviceName = "Zarnell Zovuzo";
inline constexpr std::string_view manufacturer = "Zarnell";
inline constexpr std::string_view model = "Zarnell Zovuzo";
inline constexpr std::string_view sourceStreamName = "Zarnell Zovuzo Output";
inline constexpr std::string_view sinkStreamName = "Zarnell Zovuzo Sink";
inline constexpr std::string_view extensionBundleID = "app.zarnell.studio.desktop.camera";
inline constexpr std::string_view logSubsystem = "app.zarnell.studio.desktop";
inline constexpr long sinkQueueSize = 2;
inline constexpr std::string_view deviceUUID = "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C";
inline constexpr std::string_view sourceUUID = "3B0A7175-44AA-4591-8CA4-77F1B6A5FF59";
inline constexpr std::string_view sinkUUID = "0569FCA8-B4EA-4AB3-85F8-AF36ADE84F04";
}  // namespace CamConfig

struct CamFormat {
  long width = 0;
  long height = 0;
  long fps = 0;
  friend bool operator==(const CamFormat&, const CamFormat&) = default;
};

namespace CamFormats {
// The index into this list is the active format index readers choose.
inline constexpr std::array<CamFormat, 3> all{{{1080, 1920, 30}, {1280, 720, 30}, {1920, 1080, 30}}};
inline constexpr long defaultIndex = 0;

// First format whose width and height match; the frame rate is not compared.
std::optional<long> index(long width, long height);
bool isValidIndex(long index);
}  // namespace CamFormats

enum class StreamRole { source, sink, unknown };

namespace DeviceMatch {
// A non-empty identifier decides alone; otherwise the trimmed name must be the
// device name exactly.
bool matches(std::optional<std::string_view> uid, std::optional<std::string_view> name);
StreamRole streamRole(std::optional<std::string_view> name);
}  // namespace DeviceMatch

namespace CamUpgrade {
// Plain text comparison: any difference in version or build replaces.
bool shouldReplace(std::string_view installedVersion, std::string_view installedBuild,
                   std::string_view bundledVersion, std::string_view bundledBuild);
}  // namespace CamUpgrade

namespace CamRecovery {
inline constexpr std::uint32_t deviceWaitMs = 8000;
// Polls `condition` on the calling thread until it holds or the time-out has
// passed; a true result after the last pause still wins. A stop request ends
// the wait at once, with false.
bool waitFor(std::uint32_t timeoutMs, std::uint32_t pollMs, const std::function<bool()>& condition,
             std::stop_token stop = {});
}  // namespace CamRecovery

enum class FrameError : std::int32_t { nullPointer = -2, badSize = -3, badStride = -4 };

std::optional<FrameError> frame_error_from_raw(std::int32_t raw);
// The machine word of an error, as failure texts begin with it.
std::string_view frame_error_name(FrameError error);

namespace FrameValidation {
inline constexpr long maxWidth = 3840;
inline constexpr long maxHeight = 2160;
// Twice the memory of a 3840 x 2160 BGRA frame.
inline constexpr long maxBytes = 66'355'200;

std::optional<FrameError> validate(long width, long height, long stride, bool hasPointer);
// Only for frames `validate` accepted.
long byteCount(long height, long stride);
}  // namespace FrameValidation

}  // namespace camcore
