// Own camera items against leftovers that point at the virtual camera.
#include <gtest/gtest.h>

#include "json/parse.hpp"
#include "tls/camera_items.hpp"

namespace tls {
namespace {

TEST(CameraItems, OwnItemsNeedTypeNameAndDeviceIdTogether) {
  struct Case {
    const char* item;
    bool ours;
    bool leftover;
  };
  for (const Case& c : {
           Case{R"({"type": "camera", "name": "Zarnell Zovuzo",
                    "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"}})", true, false},
           // Our device under another layer name: it points at our camera.
           Case{R"({"type": "camera", "name": "Cam",
                    "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"}})", false, true},
           // Our name on another camera: not a leftover unless the device's name is ours too.
           Case{R"({"type": "camera", "name": "Zarnell Zovuzo", "payload": {"deviceId": "USB-1"}})", false, false},
           Case{R"({"type": "camera", "name": "Zarnell Zovuzo",
                    "payload": {"deviceId": "USB-1", "name": "Zarnell Zovuzo"}})", false, true},
           Case{R"({"type": "camera", "name": "Cam", "payload": {"deviceId": "USB-1", "name": "HD Webcam"}})", false,
                false},
           // Exact, case-sensitive comparisons.
           Case{R"({"type": "camera", "name": "zarnell zovuzo",
                    "payload": {"deviceId": "0bc5f37d-2aea-40ac-a54d-4091417eef3c"}})", false, false},
           // Wrong types and missing keys.
           Case{R"({"type": "Camera", "name": "Zarnell Zovuzo",
                    "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"}})", false, false},
           Case{R"({"type": "game", "name": "Zarnell Zovuzo",
                    "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"}})", false, false},
           Case{R"({"name": "Zarnell Zovuzo", "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"}})", false,
                false},
           Case{R"({"type": "camera", "name": ["Zarnell Zovuzo"],
                    "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"}})", false, true},
           Case{R"({"type": "camera", "name": "Zarnell Zovuzo", "payload": {"deviceId": 7, "name": 7}})", false,
                false},
           Case{R"({"type": "camera", "name": "Zarnell Zovuzo", "payload": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"})",
                false, false},
           Case{R"({"type": "camera", "name": "Zarnell Zovuzo"})", false, false},
           Case{R"(["camera", "Zarnell Zovuzo", "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"])", false, false},
           Case{R"("Zarnell Zovuzo")", false, false},
           Case{"null", false, false},
       }) {
    const auto item = json::parse(c.item);
    ASSERT_TRUE(item) << c.item;
    EXPECT_EQ(is_ours(*item), c.ours) << c.item;
    EXPECT_EQ(is_leftover(*item), c.leftover) << c.item;
  }
}

TEST(CameraItems, AnotherIdentityIsComparedAsGiven) {
  const auto item = json::parse(R"({"type": "camera", "name": "Desk", "payload": {"deviceId": "USB-1"}})");
  ASSERT_TRUE(item);
  EXPECT_TRUE(is_ours(*item, CameraIdentity{"USB-1", "Desk"}));
  EXPECT_FALSE(is_ours(*item));
}

}  // namespace
}  // namespace tls
