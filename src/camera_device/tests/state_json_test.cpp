// The state JSON of every camera state.
#include <gtest/gtest.h>

#include <filesystem>

#include "camera_device/state_json.hpp"
#include "camhost/extension_manager.hpp"
#include "json/write.hpp"

namespace camera_device {
namespace {

using camhost::CamState;

// Compares the exact text for eight states against one host, so key order and the plain null count
// too. The host holds a start error throughout, so the seven null rows show that the reason
// follows the state passed in, not merely what the host remembers.
TEST(StateJsonTest, OnlyActiveIsOnAndOnlyErrorCarriesTheReason) {
  // A host whose last error is known: a start that cannot find its program.
  camhost::Host host(camhost::HostOptions{"/nonexistent-camera-dir/camera.sock",
                                          camhost::launch_program("/nonexistent/lensport")});
  // Comes before the table because this failed start leaves the reason that the error row expects.
  // ASSERT ends the test here, since that row could not be judged without it.
  ASSERT_EQ(host.manager().activate(1000), CamState::error);
  struct Case {
    CamState state;
    const char* json;
  } cases[] = {
      {CamState::unknown, R"({"camera":"off","state":"unknown","error":null})"},
      {CamState::notInstalled, R"({"camera":"off","state":"not_installed","error":null})"},
      {CamState::awaitingApproval, R"({"camera":"off","state":"awaiting_approval","error":null})"},
      {CamState::active, R"({"camera":"on","state":"active","error":null})"},
      {CamState::rebootRequired, R"({"camera":"off","state":"reboot_required","error":null})"},
      {CamState::error,
       R"({"camera":"off","state":"error","error":"extension_not_found: the camera daemon lensport could not be started"})"},
      {CamState::uninstalling, R"({"camera":"off","state":"uninstalling","error":null})"},
      {CamState::pending, R"({"camera":"off","state":"pending","error":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(json::to_text(state_json(c.state, host)), c.json);
}

TEST(StateJsonTest, RawValuesOutsideTheStatesAreNone) {
  // Probes both ends of the range: 7 is still a state, while 8 and -1 give an empty result.
  EXPECT_FALSE(camhost::cam_state_from_raw(8));
  EXPECT_FALSE(camhost::cam_state_from_raw(-1));
  EXPECT_EQ(camhost::cam_state_from_raw(7), CamState::pending);
}

}  // namespace
}  // namespace camera_device
