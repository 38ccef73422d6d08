// The frame sender as a streamer meets it: the studio started with
// ZQLINK_ENABLE=1 plays a 1080 x 1920 clip from its page, and a receiver on
// another machine of the network finds it by mDNS, greets it and gets the
// composed camera frames. Both "machines" are network namespaces of the
// test's own joined by a veth pair: nothing leaves them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>

#include "studio_process.hpp"
#include "test_support/from_program.hpp"
#include "test_support/net_namespace.hpp"

namespace {

using namespace app_test;
using test_support::NetNamespace;

constexpr const char* kClip = "portrait-3s.mp4";

// The clip's left half is R 0x30, G 0x50, B 0xC0 and its right half the
// reverse (libs/vcam-core/tests/data/make-fixtures.sh); the receiver prints
// BGR bytes.
bool near(const std::string& bgr_hex, int b, int g, int r) {
  if (bgr_hex.size() != 6) return false;
  const int got[] = {std::stoi(bgr_hex.substr(0, 2), nullptr, 16), std::stoi(bgr_hex.substr(2, 2), nullptr, 16),
                     std::stoi(bgr_hex.substr(4, 2), nullptr, 16)};
  return std::abs(got[0] - b) <= 12 && std::abs(got[1] - g) <= 12 && std::abs(got[2] - r) <= 12;
}

TEST(FrameSender, AReceiverOnTheNetworkFindsTheStudioAndGetsItsCameraFrames) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  if (!test_support::can_make_net_namespaces()) GTEST_SKIP() << "needs root: the advert goes only into test namespaces";
  NetNamespace studio_side, receiver_side;
  test_support::join_lan(studio_side, "10.79.0.1", receiver_side, "10.79.0.2");

  Studio studio("frame-sender");
  const fs::path clip = studio.add_clip(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / kClip);
  const fs::path script = studio.home() / "page-script.js";
  const fs::path answer = studio.home() / "page-answer.json";
  {
    // Started from this thread, the studio lives in the studio side's network.
    test_support::InNetNamespace inside(studio_side);
    studio.start({"ZQLINK_ENABLE=1", "HOSTNAME=Stream Desk",
                  "GTK_MODULES=" + test_support::from_program(ZZ_PAGE_DRIVER), "ZZ_PAGE_SCRIPT=" + script.string(),
                  "ZZ_PAGE_ANSWER=" + answer.string()});
  }
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  {
    std::ofstream(studio.home() / "page-script.partial")
        << "return await zarnell.invoke(\"player_play\", { path: " << std::quoted(clip.string())
        << ", looping: true });\n";
    fs::rename(studio.home() / "page-script.partial", script);
  }

  constexpr int kFrames = 200;
  test_support::OwnedChild receiver = receiver_side.start(
      {"/usr/bin/python3", test_support::from_program(ZZ_RECEIVER_SCRIPT), "10.79.0.2", std::to_string(kFrames)},
      {.out = base::Stdio::Pipe});
  const std::string found = receiver.first_line(90s);
  EXPECT_TRUE(found.starts_with("found Stream Desk._zqlink._tcp.local. 10.79.0.1 ") && found.ends_with(" 1"))
      << found << studio.log_text();
  EXPECT_EQ(receiver.first_line(30s), "reply 5a514c4b010000");

  int clip_frames = 0;
  for (int i = 0; i < kFrames && clip_frames < 10; ++i) {
    std::istringstream line(receiver.first_line(30s));
    std::string word, magic, left, right;
    int format = 0, width = 0, height = 0;
    long length = 0;
    line >> word >> magic >> format >> width >> height >> length >> left >> right;
    ASSERT_EQ(word, "frame") << studio.log_text();
    EXPECT_EQ(magic, "ZQFR");
    EXPECT_EQ(format, 1);
    EXPECT_EQ(width, 1080);
    EXPECT_EQ(height, 1920);
    EXPECT_EQ(length, 1080L * 1920 * 4);
    if (near(left, 0xC0, 0x50, 0x30) && near(right, 0x30, 0x50, 0xC0)) ++clip_frames;
  }
  EXPECT_GE(clip_frames, 10) << studio.log_text();

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_NE(studio.log_text().find(" exit teardown done\n"), std::string::npos) << studio.log_text();
}

}  // namespace
