/*
 * Builds the JSON members that add this program's camera and a microphone to the settings
 * document, and makes the ids they carry. new_item joins the fixed camera fields with payload and
 * with transform, which is the part worked out from the canvas size. new_id draws random bytes and
 * hands them to format_id, which sets the UUID marker bits and turns them into text. Nothing here
 * reads or writes the settings themselves, and no state is kept between calls.
 */
#include "tls/new_items.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>

#include "base/hex.hpp"
#include "tls/camera_items.hpp"
#include "vcam_core/frame.hpp"

namespace tls {
namespace {

// The camera's picture size; the item's layout is made for it.
constexpr double kPictureWidth = vcam_core::kOutputSize.width;
constexpr double kPictureHeight = vcam_core::kOutputSize.height;

// Appends the members in the order they are listed. The elements of an initializer list are const,
// so a nested object is copied into the result and not moved.
json::Object object_of(std::initializer_list<std::pair<const char*, json::Value>> members) {
  json::Object object;
  for (const auto& [key, value] : members) object.append(key, value);
  return object;
}

// Describes the camera as a device. Width and height are cast to int here, while transform hands
// over the same two sizes as doubles.
json::Value payload() {
  return object_of({{"appearanceType", 0},
                    {"audioDeviceID", ""},
                    {"audioDeviceName", ""},
                    {"colorSpace1", 1},
                    {"detectedVideoRange", 1},
                    {"deviceId", OWN_CAMERA.device_id},
                    {"deviceTransportType", ""},
                    {"disableEffectCategories", json::Array{}},
                    {"effectComposerNodes", json::Array{}},
                    {"format", 6},
                    {"width", static_cast<int>(kPictureWidth)},
                    {"height", static_cast<int>(kPictureHeight)},
                    {"name", OWN_CAMERA.name},
                    {"rate", 60},
                    {"theme", "Default"},
                    {"videoRange", 0}});
}

// Fits the whole picture into the canvas, keeps its proportions and centres it. A 1920x1080
// picture on a 1080x1920 canvas gets scale min(0.5625, 1.78) = 0.5625, so it is drawn 1080 by
// 607.5, with translateX 0 and translateY (1920 - 607.5) * 0.5 = 656.25.
json::Value transform(CanvasSize canvas) {
  // The smaller ratio is the one at which neither side sticks out; the larger would fill the
  // canvas and crop the picture.
  const double scale = std::min(canvas.cx / kPictureWidth, canvas.cy / kPictureHeight);
  return object_of({{"translateX", (canvas.cx - kPictureWidth * scale) * 0.5},
                    {"translateY", (canvas.cy - kPictureHeight * scale) * 0.5},
                    {"rotateAngle", 0},
                    {"scaleX", scale},
                    {"scaleY", scale},
                    {"flipH", false},
                    {"flipV", false},
                    {"size", object_of({{"cx", kPictureWidth}, {"cy", kPictureHeight}})},
                    {"preview_cx", canvas.cx},
                    {"preview_cy", canvas.cy},
                    {"fixed_edge", 1}});
}

}  // namespace

// Takes the array by value, so the caller's bytes stay as they were. Six bits are overwritten and
// the other 122 pass through.
std::string format_id(std::array<std::uint8_t, 16> bytes) {
  // The high half of byte 6 becomes 4, the UUID version for random ids: 0xAB turns into 0x4B.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 become binary 10, the standard variant: 0xFF turns into 0xBF, and
  // the result lies between 0x80 and 0xBF.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return base::uuid_text(bytes);
}

std::string new_id() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
  // goes on from where the last call stopped until all 16 are there.
  while (filled < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n >= 0) {
      filled += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      bytes.fill(0);  // the id still carries its version and variant
      break;
    }
  }
  return format_id(bytes);
}

// The same id goes into id, visualId and sourceId, so a change to one must be made to all three.
// The canvas affects nothing but the transform.
json::Value new_item(std::string_view id, CanvasSize canvas) {
  return object_of({{"id", id},
                    {"name", OWN_CAMERA.name},
                    {"type", "camera"},
                    {"track", 0},
                    {"lock", false},
                    {"visualId", id},
                    {"visible", true},
                    {"payload", payload()},
                    {"clip", object_of({{"x", 0}, {"y", 0}, {"z", 0}, {"w", 0}})},
                    {"alwaysTop", false},
                    {"advancedFilters", json::Array{}},
                    {"sourceId", id},
                    {"transform", transform(canvas)},
                    {"schemaVersion", 0},
                    {"deactiveWhenNotShow", false},
                    {"stateData", object_of({{"isPlaceholder", false},
                                             {"state", true},
                                             {"bizState", true},
                                             {"bizStateErrType", "none"}})}});
}

// The device id fills both id and deviceId. Each real_ field starts with the same value as its
// plain partner: monitor_type 1, tracks 3 and enable_aec "auto".
json::Value new_audio_input(std::string_view device_id, std::string_view name) {
  return object_of({{"is_speaker", false},
                    {"id", device_id},
                    {"deviceId", device_id},
                    {"name", name},
                    {"volume", 5},
                    {"isMute", false},
                    {"audioType", 1},
                    {"inputType", 1},
                    {"byteAudioANS", 5},
                    {"monitor_type", 1},
                    {"isLyrax", true},
                    {"disabled", false},
                    {"customName", ""},
                    {"enable_aec", "auto"},
                    {"tracks", 3},
                    {"isMonoDevice", false},
                    {"isMono", false},
                    {"real_monitor_type", 1},
                    {"real_tracks", 3},
                    {"system_mute", false},
                    {"system_volume", 0.54},
                    {"agc_option", 0},
                    {"schemaVersion", 1},
                    {"real_enable_aec", "auto"}});
}

}  // namespace tls
