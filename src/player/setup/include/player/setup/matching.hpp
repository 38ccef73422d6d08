#pragma once
// Which attached camera a saved camera key means, which phone lane it names,
// and which cameras are virtual (above all the studio's own output camera).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace player::setup {

struct CameraInfo {
  std::string id;
  std::string name;
  bool operator==(const CameraInfo&) const = default;
};

inline constexpr std::string_view kOwnCameraName = "Zarnell Zovuzo";

bool is_own_camera(std::string_view name);
bool is_virtual_camera(std::string_view name);
// The device path up to its second "#" for keys of the "\\?\" form.
std::optional<std::string> hardware_key(std::string_view key);
// The position of the camera a saved key means; without a key the first real camera.
std::optional<std::size_t> pick_camera(std::span<const CameraInfo> cameras, const std::optional<std::string>& key);

// The phone lane a camera key names: "phone" is lane 0; "phone" and a number
// 2 to 4 (one leading "+" allowed, leading zeros too: "phone02") lanes 1 to 3.
// Every other key is a webcam key.
std::optional<std::uint32_t> lane_of(std::string_view key);
// The name a phone lane is listed under: "Phone camera", "Phone camera 2", …
std::string lane_name(std::uint32_t lane);

}  // namespace player::setup
