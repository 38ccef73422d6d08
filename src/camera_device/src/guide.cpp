#include "camera_device/guide.hpp"

#include "json/parse.hpp"

namespace camera_device {
namespace {

constexpr std::string_view kGuide = R"guide({
  "version": 1,
  "locale": "en",
  "title": "Turn on the Zarnell Zovuzo camera",
  "intro": "Zarnell Zovuzo turns its camera on by itself. So that every video program on this computer lists it, set it up once; it takes about a minute.",
  "states": {
    "not_installed": "Camera installed, not turned on yet.",
    "awaiting_approval": "Almost there. The Zarnell Zovuzo camera is still starting.",
    "active": "The Zarnell Zovuzo camera is on. Pick Zarnell Zovuzo as the camera in your live streaming app.",
    "reboot_required": "Restart your computer to finish turning on the Zarnell Zovuzo camera.",
    "move_to_applications": "Keep the camera program lensport installed beside Zarnell Zovuzo, then try again.",
    "error": "The camera could not be turned on. Try again, or restart your computer and try once more."
  },
  "notice": "Turn on the Zarnell Zovuzo camera: click Try again. If a video program does not list it, follow the set-up steps once.",
  "steps": {
    "macos26_plus": [
      "In System Settings, go to General > Login Items & Extensions, find Zarnell Zovuzo under Extensions, click (i), then turn on Media Extension."
    ],
    "macos15_plus": [
      "Click Turn On Camera in Zarnell Zovuzo.",
      "When your Mac shows the message about a new extension, click Open System Settings.",
      "Go to General, then Login Items & Extensions.",
      "Scroll to Extensions and click the info button next to Camera Extensions.",
      "Turn on Zarnell Zovuzo, then click Done.",
      "Enter your Mac password if asked.",
      "No Camera Extensions row? Click By App under Extensions and switch on Zarnell Zovuzo there."
    ],
    "macos13_14": [
      "Click Turn On Camera in Zarnell Zovuzo.",
      "When your Mac shows the message about a new extension, click Open System Settings.",
      "Go to Privacy & Security and scroll down to Security.",
      "Next to the message about Zarnell Zovuzo, click Allow.",
      "Enter your Mac password if asked."
    ],
    "macos12": [
      "Click Turn On Camera in Zarnell Zovuzo.",
      "When your Mac shows the message about a new extension, click Open Security Preferences.",
      "In Security & Privacy, open the General tab and click the lock to make changes.",
      "Next to the message about Zarnell Zovuzo, click Allow."
    ],
    "linux": [
      "Zarnell Zovuzo starts its camera daemon, lensport, by itself; programs on this computer read the camera from there.",
      "Programs that use the desktop's camera portal or PipeWire (Firefox, Chromium, Flatpak programs) list the camera as it is, with nothing to install: pick Zarnell Zovuzo when the program asks for the camera.",
      "So that programs that read V4L2 devices only list the camera too, the v4l2loopback kernel module must be loaded once. If your system does not have it, install it first (on Debian: sudo apt install v4l2loopback-dkms).",
      "In a terminal, run: sudo modprobe v4l2loopback card_label=\"Zarnell Zovuzo\" exclusive_caps=1",
      "To load it at every start, put the line v4l2loopback into /etc/modules-load.d/zarnell-zovuzo.conf and the line options v4l2loopback card_label=\"Zarnell Zovuzo\" exclusive_caps=1 into /etc/modprobe.d/zarnell-zovuzo.conf.",
      "The camera looks for that device when it starts: if Zarnell Zovuzo was already running, restart your computer.",
      "In your video program, choose Zarnell Zovuzo as the camera."
    ]
  },
  "after": [
    "Open your live streaming app and choose Zarnell Zovuzo as the camera.",
    "If it is not in the list, quit the streaming app and open it again."
  ],
  "button_open_settings": "Open Settings",
  "button_retry": "Try again"
}
)guide";

}  // namespace

std::string_view guide_text() { return kGuide; }

std::expected<json::Value, std::string> guide() {
  auto guide = json::parse(guide_text());
  if (!guide) return std::unexpected(guide.error().message);
  if (auto* object = guide->if_object()) object->set("family", kFamily);
  return std::move(*guide);
}

}  // namespace camera_device
