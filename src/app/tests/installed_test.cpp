// The studio as an install runs it: the build this test runs in is installed
// into a folder of the test's own and started from there. It starts its
// camera daemon through the install's user unit (a stand-in `systemctl` plays
// the user's service manager and runs the unit's command), and a power that
// has only a sound pulses the effect picture from the install's resource
// folder over the clip that plays, which a reader of the camera sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "camcore/client.hpp"
#include "json/json.hpp"
#include "page_answer.hpp"
#include "portrait_clip.hpp"
#include "powers/effect.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"
#include "test_support/install_build.hpp"

namespace {

using namespace app_test;

// Plays the clip looping, then fires a power that has only a sound.
constexpr const char* kFireScript = R"(
const played = await zarnell.invoke("player_play", { path: CLIP, looping: true });
const saved = await zarnell.invoke("power_save", { powers: [
  { id: "horn", name: "Horn", kind: "clip", clip: "not-cached", sound: "horn.mp3", ms: 60000, at: [0.5, 0.5],
    size: 0.6, entry: "none" },
] });
const fired = await zarnell.invoke("power_fire", { id: "horn" });
return { played, saved: saved.length, fired };
)";

// A point of the picture, as fractions of its sides.
struct Spot {
  double x, y;
};

// Points where the effect picture is lit (almost opaque) and where it is
// empty, on a grid over the whole picture, clear of the clip's middle where
// its two halves meet.
struct Spots {
  std::vector<Spot> lit, empty;
};

Spots spots_of(const powers::effect::Picture& picture) {
  Spots spots;
  for (double y = 0.025; y < 1; y += 0.05)
    for (double x = 0.025; x < 1; x += 0.05) {
      if (std::abs(x - 0.5) < 0.05) continue;
      const auto at = (static_cast<std::size_t>(y * powers::effect::kHeight) * powers::effect::kWidth +
                       static_cast<std::size_t>(x * powers::effect::kWidth)) * 4;
      if (picture[at + 3] >= 200) spots.lit.push_back({x, y});
      if (picture[at + 3] == 0) spots.empty.push_back({x, y});
    }
  return spots;
}

const std::uint8_t* pixel(const std::uint8_t* rows, std::size_t stride, std::uint32_t width, std::uint32_t height,
                          const Spot& spot) {
  return rows + static_cast<std::size_t>(spot.y * height) * stride + static_cast<std::size_t>(spot.x * width) * 4;
}

// The clip's colour (R, G, B) at a point: its left half R 0x30, G 0x50,
// B 0xC0, its right half R 0xC0, G 0x50, B 0x30
// (libs/vcam-core/tests/data/make-fixtures.sh).
std::array<int, 3> clip_at(const Spot& spot) {
  return spot.x < 0.5 ? std::array{0x30, 0x50, 0xC0} : std::array{0xC0, 0x50, 0x30};
}

// The picture's pixel (premultiplied R, G, B, A) over the clip's colour at
// opacity `o`, as the effect is painted over the frame.
int blended(const std::uint8_t* picture, int clip, int c, double o) {
  const double a = o * picture[3];
  return static_cast<int>(o * picture[c] + clip * (255 - a) / 255);
}

// Whether the camera picture (B, G, R, A) shows the effect picture over the
// clip at one opacity of the pulse (60 % to 100 %): every lit spot the blend
// at that opacity, every empty spot the clip alone. What it showed instead;
// empty when it showed the picture.
std::string unlike(const camcore::SharedSurface& frame, const powers::effect::Picture& picture, const Spots& spots) {
  const std::uint32_t width = powers::effect::kWidth, height = powers::effect::kHeight;
  if (frame.width() != width || frame.height() != height)
    return fmt::format("a frame of {} x {}", frame.width(), frame.height());
  const auto error_at = [&](const Spot& spot, double o) {
    const std::uint8_t* in = pixel(picture.data(), std::size_t{width} * 4, width, height, spot);  // R, G, B, A
    const std::uint8_t* out = pixel(frame.data(), frame.stride(), width, height, spot);          // B, G, R, A
    int worst = 0;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(out[2 - c] - blended(in, clip_at(spot)[c], c, o)));
    return worst;
  };
  for (const Spot& spot : spots.empty)
    if (error_at(spot, 0) > 16) return fmt::format("({:.3f}, {:.3f}) is not the clip", spot.x, spot.y);
  // The pulse's opacity of this frame: the one that fits the lit spots best.
  int best = std::numeric_limits<int>::max();
  double best_o = 0;
  for (double o = 0.55; o <= 1.0; o += 0.01) {
    int worst = 0;
    for (const Spot& spot : spots.lit) worst = std::max(worst, error_at(spot, o));
    if (worst < best) best = worst, best_o = o;
  }
  if (best > 24) return fmt::format("no opacity fits the lit spots: the best, {:.2f}, misses by {}", best_o, best);
  return "";
}

// The stand-in service manager: records how it was asked, then runs the
// unit's command in a session of its own, as the user's manager would.
void write_systemctl(const fs::path& file, const fs::path& units) {
  std::ofstream(file) << "#!/bin/sh\n"
                      << "echo \"$@\" >> \"$HOME/systemctl-asked\"\n"
                      << "for unit; do :; done\n"  // the last argument
                      << "command=$(sed -n 's/^ExecStart=\"\\(.*\\)\"$/\\1/p' '" << units.string() << "/'\"$unit\")\n"
                      << "[ -x \"$command\" ] || exit 5\n"
                      << "setsid \"$command\" </dev/null >/dev/null 2>&1 &\n";
  fs::permissions(file, fs::perms(0755));
}

TEST(Installed, StartsFromItsInstallUsesTheCameraUnitAndShowsTheEffectPicture) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("installed");
  const fs::path prefix = studio.home() / "opt" / "zarnell-zovuzo";
  const auto installed = test_support::install_build(ZZ_CMAKE, test_support::from_program(ZZ_BUILD_DIR), prefix);
  ASSERT_TRUE(installed) << installed.error();
  const auto picture = powers::effect::read_picture(prefix / "share/zarnell-zovuzo/show/fx/rave.png");
  ASSERT_TRUE(picture) << picture.error();
  const Spots spots = spots_of(*picture);
  ASSERT_GE(spots.lit.size(), 10u);
  ASSERT_GE(spots.empty.size(), 10u);

  studio.private_dirs(studio.home() / "bin");
  write_systemctl(studio.home() / "bin/systemctl", prefix / "lib/systemd/user");
  studio.use_program(prefix / "bin/zarnell-studio");
  std::vector<std::string> env = studio.page_driver_env();
  env.push_back("PATH=" + (studio.home() / "bin").string() + ":/usr/bin:/bin");
  studio.start(env);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  ASSERT_TRUE(wait_for([&] { return camhost::device_answers(studio.camera_socket(), 500ms); }, 30s))
      << studio.log_text();
  EXPECT_EQ(read_all(studio.home() / "systemctl-asked"), "--user --no-ask-password start zarnell-camera.service\n");
  // The unit's daemon can answer before the studio has heard systemctl's status and said how the daemon started.
  ASSERT_TRUE(wait_for([&] {
    const std::string log = studio.log_text();
    return log.find("camera daemon started by=unit") != std::string::npos ||
           log.find("camera unit not started") != std::string::npos;
  }, kHang)) << studio.log_text();
  EXPECT_NE(studio.log_text().find("camera daemon started by=unit unit=zarnell-camera.service"), std::string::npos)
      << studio.log_text();

  auto reader = camcore::SourceReader::connect(studio.camera_socket());
  ASSERT_TRUE(reader) << reader.error();
  const fs::path clip = studio.add_clip(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / kPortraitClip);
  std::string script = kFireScript;
  script.replace(script.find("CLIP"), 4, json::to_text(json::Value(clip.string())));
  const auto fired = studio.run_page_script(script);
  ASSERT_TRUE(fired) << studio.log_text();
  const auto answer = json::parse(*fired);
  ASSERT_TRUE(answer) << *fired;
  EXPECT_EQ(at(*answer, {"played"}), "null") << *fired;
  EXPECT_EQ(at(*answer, {"saved"}), "1") << *fired;
  EXPECT_EQ(at(*answer, {"fired"}), "null") << *fired;

  // Five frames that show the picture, at most a minute.
  int showing = 0;
  std::string last_seen = "no frame";
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (showing < 5 && std::chrono::steady_clock::now() < until && studio.running()) {
    auto frame = reader->next(100ms);
    ASSERT_TRUE(frame) << frame.error();
    if (!*frame) continue;
    const std::string seen = unlike(*(*frame)->surface, *picture, spots);
    if (seen.empty()) ++showing;
    else last_seen = seen;
  }
  EXPECT_EQ(showing, 5) << last_seen << "\n" << studio.log_text();

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
