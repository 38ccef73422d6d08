// The set-up guide: its shape, the steps a Linux user gets, and texts that
// speak of this system.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "camera_device/commands.hpp"
#include "json/write.hpp"

namespace camera_device {
namespace {

const json::Object& object_of(const json::Value& value) {
  const auto* object = value.if_object();
  if (!object) throw std::runtime_error("not an object: " + json::to_text(value));
  return *object;
}

std::vector<std::string> texts_of(const json::Value& list) {
  std::vector<std::string> texts;
  for (const auto& item : *list.if_array()) texts.push_back(*item.if_string());
  return texts;
}

TEST(GuideTest, TheGuideKeepsItsKeysInOrderAndGetsTheFamilyLast) {
  auto guide = mac_camera_guide();
  ASSERT_TRUE(guide) << guide.error();
  const auto& object = object_of(*guide);
  std::vector<std::string> keys;
  for (const auto& member : object) keys.push_back(member.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "locale", "title", "intro", "states", "notice", "steps",
                                            "after", "button_open_settings", "button_retry", "family"}));
  // Whatever this machine's os-release says, its user follows the Linux steps.
  EXPECT_EQ(json::to_text(*object.find("family")), R"("linux")");
  EXPECT_EQ(json::to_text(*object.find("version")), "1");
  std::vector<std::string> families;
  for (const auto& member : object_of(*object.find("steps"))) families.push_back(member.key);
  EXPECT_EQ(families, (std::vector<std::string>{"macos26_plus", "macos15_plus", "macos13_14", "macos12", "linux"}));
  const auto& states = object_of(*object.find("states"));
  std::vector<std::string> state_keys;
  for (const auto& member : states) state_keys.push_back(member.key);
  EXPECT_EQ(state_keys, (std::vector<std::string>{"not_installed", "awaiting_approval", "active", "reboot_required",
                                                  "move_to_applications", "error"}));
  EXPECT_EQ(*states.find("active")->if_string(),
            "The Zarnell Zovuzo camera is on. Pick Zarnell Zovuzo as the camera in your live streaming app.");
}

TEST(GuideTest, TheLinuxStepsTellHowEveryVideoProgramSeesTheCamera) {
  auto guide = mac_camera_guide();
  ASSERT_TRUE(guide) << guide.error();
  const auto& steps = object_of(*object_of(*guide).find("steps"));
  ASSERT_TRUE(steps.contains("linux"));
  const auto linux_steps = texts_of(*steps.find("linux"));
  ASSERT_FALSE(linux_steps.empty());
  const auto step_with = [&](std::string_view words) {
    for (std::size_t i = 0; i < linux_steps.size(); ++i)
      if (linux_steps[i].find(words) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  const int daemon = step_with("starts its camera daemon");
  const int portal = step_with("camera portal or PipeWire");
  const int load_now = step_with("sudo modprobe v4l2loopback card_label=\"Zarnell Zovuzo\" exclusive_caps=1");
  const int at_boot = step_with("/etc/modules-load.d/");
  const int options = step_with("options v4l2loopback card_label=\"Zarnell Zovuzo\" exclusive_caps=1 into /etc/modprobe.d/");
  const int choose = step_with("choose Zarnell Zovuzo as the camera");
  for (int found : {daemon, portal, load_now, at_boot, options, choose}) EXPECT_GE(found, 0);
  // In the order a user follows them: the module is loaded before it is made
  // permanent, and the camera is picked last.
  EXPECT_LT(daemon, portal);
  EXPECT_LT(portal, load_now);
  EXPECT_LT(load_now, at_boot);
  EXPECT_EQ(choose, static_cast<int>(linux_steps.size()) - 1);
}

// Every text of the guide outside the other desktop's step lists speaks of
// this system.
TEST(GuideTest, OnlyTheOtherDesktopsStepsNameIt) {
  auto guide = mac_camera_guide();
  ASSERT_TRUE(guide) << guide.error();
  std::vector<std::string> offending;
  const std::function<void(const json::Value&, const std::string&)> visit = [&](const json::Value& value,
                                                                                const std::string& where) {
    if (where.starts_with("steps.macos")) return;
    if (const auto* text = value.if_string()) {
      for (std::string_view word : {"macOS", "Mac ", "Mac.", "System Settings", "Applications folder", "Preferences"})
        if (text->find(word) != std::string::npos) offending.push_back(where + ": " + std::string(*text));
    } else if (const auto* object = value.if_object()) {
      for (const auto& member : *object) visit(member.value, where.empty() ? std::string(member.key) : where + "." + std::string(member.key));
    } else if (const auto* list = value.if_array()) {
      for (const auto& item : *list) visit(item, where + "[]");
    }
  };
  visit(*guide, "");
  EXPECT_TRUE(offending.empty()) << testing::PrintToString(offending);
}

}  // namespace
}  // namespace camera_device
