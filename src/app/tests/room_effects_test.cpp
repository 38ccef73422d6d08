// A power with a room-effect pack, as a streamer meets it: the pack is put in
// the data folder's fxpacks, the power is saved and fired from the main page,
// and a reader of the camera sees the webcam graded and moved while the
// power's clip plays, and plain again once it has ended. The studio runs with
// its pretend webcam (a test build's ZZ_TEST_WEBCAM), composes on the GPU path
// and plays a power clip that the green key takes out whole, so the camera
// shows through it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "camcore/client.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"

namespace {

using namespace app_test;

// What the pack's colour table turns every camera colour into: R 0, G 0.5, B 1.
constexpr int kGradedB = 0xFF, kGradedG = 0x80, kGradedR = 0x00;

bool near_bgr(const std::uint8_t* px, int b, int g, int r) {
  return std::abs(px[0] - b) <= 16 && std::abs(px[1] - g) <= 16 && std::abs(px[2] - r) <= 16;
}

const std::uint8_t* pixel(const camcore::SharedSurface& picture, double x, double y) {
  const auto column = static_cast<long>(x * static_cast<double>(picture.width()));
  const auto row = static_cast<long>(y * static_cast<double>(picture.height()));
  return picture.data() + row * picture.stride() + column * 4;
}

// The pretend webcam's picture (either half, mirrored or not), ungraded.
bool plain_camera(const camcore::SharedSurface& picture) {
  const std::uint8_t* px = pixel(picture, 0.25, 0.5);
  return near_bgr(px, 0xC0, 0x50, 0x30) || near_bgr(px, 0x30, 0x50, 0xC0);
}

// The camera drawn by the pack at half size in the middle of the right half:
// black to its left and above it.
bool moved(const camcore::SharedSurface& picture) {
  return near_bgr(pixel(picture, 0.25, 0.5), 0, 0, 0) && near_bgr(pixel(picture, 0.75, 0.15), 0, 0, 0);
}

// The camera graded by the pack's colour table.
bool graded(const camcore::SharedSurface& picture) {
  return near_bgr(pixel(picture, 0.6, 0.5), kGradedB, kGradedG, kGradedR);
}

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The pack "tint": a colour table turning everything R 0, G 0.5, B 1 on the
// camera, the camera at half size (x 0.5, y 0.25, s 0.5), both for the whole
// effect, and a lines layer (drawn only when wrists are tracked, which needs
// the pose tracker).
void add_pack(const Studio& studio) {
  const fs::path pack = studio.data_dir() / "fxpacks" / "tint.fxpack";
  std::string table = "LUT_3D_SIZE 2\n";
  for (int i = 0; i < 8; ++i) table += "0 0.5 1\n";
  write(pack / "tables" / "tint.cube", table);
  write(pack / "pack.json", R"({"v": 1, "id": "tint", "ms": 3000,
    "camera": {"keys": [[0, {"x": 0.5, "y": 0.25, "s": 0.5}]]},
    "layers": [
      {"kind": "grade", "lut": "tables/tint.cube", "fade": 0},
      {"kind": "lines", "to": ["wrist_r"], "from": [[0, [0.5, 0.1]], [1000, [0.5, 0.2]]], "color": "#ff00ff"}
    ]})");
}

// Saves a clip power with the pack, fires it and waits until it has stopped.
constexpr const char* kScript = R"(
const stopped = new Promise((resolve) => {
  zarnell.listen("power://state", ({ payload }) => { if (payload && !payload.playing) resolve(payload.id); });
});
const saved = await zarnell.invoke("power_save", { powers: [{ id: "tint", name: "Tint", kind: "clip",
  clip: "green-3s", ms: 3000, at: [0.5, 0.5], size: 1, entry: "none", fx: "tint" }] });
const fired = await zarnell.invoke("power_fire", { id: "tint" });
return { saved: saved.map((power) => power.fx), fired, stopped: await stopped };
)";

TEST(RoomEffects, APowersPackGradesAndMovesTheCameraWhileItsClipPlays) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("room-effects");
  studio.add_clip(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / "green-3s.mp4");
  add_pack(studio);
  const fs::path script = studio.home() / "page-script.js";
  const fs::path answer = studio.home() / "page-answer.json";
  std::vector<std::string> env = studio.page_driver_env();
  // Room effects are drawn on the GPU path, here on the software Vulkan device.
  env.insert(env.end(), {"ZZ_TEST_WEBCAM=1", "ZZ_GPU_SOFTWARE=1"});
  studio.start(env);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  ASSERT_TRUE(wait_for([&] { return camhost::device_answers(studio.camera_socket(), 500ms); }, 30s))
      << studio.log_text();
  auto reader = camcore::SourceReader::connect(studio.camera_socket());
  ASSERT_TRUE(reader) << reader.error();

  // Frame counts: plain before the power, moved and graded while it plays, plain after it.
  int plain_before = 0, moved_frames = 0, graded_frames = 0, plain_after = 0;
  const auto next_frame = [&] {
    auto frame = reader->next(100ms);
    EXPECT_TRUE(frame) << frame.error();
    if (!frame || !*frame) return;
    const camcore::SharedSurface& picture = *(*frame)->surface;
    if (plain_camera(picture)) {
      ++(moved_frames == 0 ? plain_before : plain_after);
    } else if (moved(picture)) {
      ++moved_frames;
      if (graded(picture)) ++graded_frames;
    }
  };
  const auto until = [](std::chrono::seconds limit) { return std::chrono::steady_clock::now() + limit; };

  for (const auto end = until(60s); plain_before < 10 && std::chrono::steady_clock::now() < end && studio.running();)
    next_frame();
  ASSERT_GE(plain_before, 10) << "the pretend webcam never showed\n" << studio.log_text();

  std::ofstream(studio.home() / "page-script.partial") << kScript;
  fs::rename(studio.home() / "page-script.partial", script);
  for (const auto end = until(90s); !fs::exists(answer) && std::chrono::steady_clock::now() < end && studio.running();)
    next_frame();
  ASSERT_TRUE(fs::exists(answer)) << studio.log_text();
  const std::string answered = read_all(answer);
  for (const char* part : {R"("saved":["tint"])", R"("fired":null)", R"("stopped":"tint")"})
    EXPECT_NE(answered.find(part), std::string::npos) << answered;
  for (const auto end = until(30s); plain_after < 10 && std::chrono::steady_clock::now() < end && studio.running();)
    next_frame();

  EXPECT_GE(moved_frames, 10) << "moved while the clip played\n" << studio.log_text();
  // The grade spans the whole effect, as the move does, however late the clip's frames come.
  EXPECT_EQ(graded_frames, moved_frames) << "graded while the clip played\n" << studio.log_text();
  EXPECT_GE(plain_after, 10) << "plain again once the clip ended\n" << studio.log_text();
  EXPECT_EQ(studio.log_text().find("room effects pack tint not loaded"), std::string::npos) << studio.log_text();
  EXPECT_TRUE(studio.terminate());
}

}  // namespace
