#pragma once
// Camera items of LIVE Zovuzo's scenes and how our virtual camera's own items
// are told from leftovers that point at it without carrying its identity.
#include <string_view>

#include "json/value.hpp"

namespace tls {

// A camera as other programs see it.
struct CameraIdentity {
  std::string_view device_id;
  std::string_view name;
};

// Our virtual camera: the camera device gives its device exactly these.
inline constexpr CameraIdentity OWN_CAMERA{"0BC5F37D-2AEA-40AC-A54D-4091417EEF3C", "Zarnell Zovuzo"};

// An item object whose "type" is "camera", whose "name" is the identity's name
// and whose "payload" "deviceId" is its device id (exact, case-sensitive
// strings). Anything missing or of another type gives false.
bool is_ours(const json::Value& item, const CameraIdentity& identity = OWN_CAMERA);

// A camera item that is not ours but whose "payload" "deviceId" or "payload"
// "name" (each only when a string) is the identity's: a layer that points at
// the camera without being one of our own items.
bool is_leftover(const json::Value& item, const CameraIdentity& identity = OWN_CAMERA);

}  // namespace tls
