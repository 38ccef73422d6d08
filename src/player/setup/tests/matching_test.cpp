#include "player/setup/matching.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace player::setup {
namespace {

TEST(Matching, VirtualCameras) {
  for (const char* name : {"OBS Virtual Camera", "NDI Webcam Input", "Snap Camera", "XSplit VCam", "zarnell zovuzo ",
                           "ManyCam-Video", "e2eSoft iVCam"})
    EXPECT_TRUE(is_virtual_camera(name)) << name;
  for (const char* name : {"Cobs Cam", "FaceTime HD Camera", "Logitech BRIO", "Obsidian"})
    EXPECT_FALSE(is_virtual_camera(name)) << name;
  EXPECT_TRUE(is_own_camera("  ZARNELL ZOVUZO"));
  EXPECT_FALSE(is_own_camera("Zarnell Zovuzo 2"));
}

TEST(Matching, HardwareKeys) {
  EXPECT_EQ(hardware_key(R"(\\?\USB#VID_046D&PID_085E#6&2a#{e5323777})"), R"(\\?\usb#vid_046d&pid_085e)");
  EXPECT_EQ(hardware_key(R"(\\?\usb#only-one)"), std::nullopt);
  EXPECT_EQ(hardware_key("usb-046d_brio-video-index0"), std::nullopt);
}

TEST(Matching, PickCamera) {
  const std::vector<CameraInfo> cameras = {
      {"obs-1", "OBS Virtual Camera"}, {"usb-brio", "Logitech BRIO"}, {"usb-c920", "HD Pro Webcam C920"}};
  EXPECT_EQ(pick_camera(cameras, "USB-C920"), 2u) << "letter case is ignored";
  EXPECT_EQ(pick_camera(cameras, "usb-gone"), std::nullopt) << "a saved key never falls back";
  EXPECT_EQ(pick_camera(cameras, std::nullopt), 1u) << "the first real camera";
  EXPECT_EQ(pick_camera(std::vector<CameraInfo>{{"a", "OBS"}}, std::nullopt), std::nullopt);
  const std::vector<CameraInfo> paths = {{R"(\\?\usb#vid_1&pid_2#new-port#x)", "Cam"}};
  EXPECT_EQ(pick_camera(paths, std::string(R"(\\?\USB#VID_1&PID_2#old-port#y)")), 0u) << "same hardware key";
}

TEST(LaneOf, PhoneKeysAndWebcamKeys) {
  struct Case {
    const char* key;
    std::optional<std::uint32_t> lane;
  };
  const Case cases[] = {
      {"phone", 0},          {"phone2", 1},           {"phone4", 3},
      {"phone02", 1},        {"phone+3", 2},          {"phone1", std::nullopt},
      {"phone5", std::nullopt}, {"phone+", std::nullopt}, {"phone-2", std::nullopt},
      {"phonex", std::nullopt}, {"Phone", std::nullopt},  {"phone99999999999999999999", std::nullopt},
      {"usb-cam", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(lane_of(c.key), c.lane) << c.key;
}

}  // namespace
}  // namespace player::setup
