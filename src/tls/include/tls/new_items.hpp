#pragma once
// What the settings edit adds to LIVE Zovuzo's document: a fresh item id, a
// camera item showing our virtual camera, and an audio input.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace tls {

// A canvas size in LIVE Zovuzo's pixels.
struct CanvasSize {
  double cx = 0;
  double cy = 0;
};

// A version-4 UUID in lower-case hex, "xxxxxxxx-xxxx-4xxx-Vxxx-xxxxxxxxxxxx"
// (V one of 8, 9, a, b), from 16 bytes of getrandom(2); when the random source
// fails the id is made from zero bytes.
std::string new_id();
std::string format_id(std::array<std::uint8_t, 16> bytes);

// A visible, unmirrored camera item for our virtual camera, its 1080 by 1920
// picture scaled to fit `canvas` whole and centred; `id` is its "id",
// "visualId" and "sourceId".
json::Value new_item(std::string_view id, CanvasSize canvas);

// The audio input LIVE Zovuzo is given when it has none, for the microphone
// with this device id and name.
json::Value new_audio_input(std::string_view device_id, std::string_view name);

}  // namespace tls
