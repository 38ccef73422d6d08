// A pack's videos through the real file decoder, kept inside the pack folder.
#include "player/roomfx/video_opener.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <thread>

#include "base/process.hpp"
#include "pack_folder.hpp"
#include "test_support/held_clock.hpp"
#include "test_support/log_lines.hpp"

namespace player::roomfx {
namespace {

using namespace std::chrono_literals;

// Arrival times are measured as offsets from this instant of the held clock, so a test compares
// exact durations.
const base::Clock::Instant kT0 = base::Clock::Instant{} + 100s;

// Three frames at 30 frames a second, made with Debian's ffmpeg.
bool make_video(const std::filesystem::path& out) {
  // ffmpeg does not create missing folders for its output, so the parent is made first.
  std::filesystem::create_directories(out.parent_path());
  auto child = base::spawn("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                      "testsrc=s=34x20:r=30:d=0.1", "-pix_fmt", "yuv420p", "-c:v", "libx264",
                                      "-preset", "ultrafast", out.string()});
  // False both when ffmpeg cannot be started and when it exits with an error, so the calling test
  // stops at its ASSERT_TRUE.
  return child && child->wait() == 0;
}

// Polls on real time, not on the held clock, because the video runs on a thread of its own. The 20
// seconds only bound a hang; a condition that holds returns within about a millisecond.
template <typename F>
bool eventually(F done) {
  const auto end = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class PackVideo : public ::testing::Test {
 protected:
  // Declared before pack, whose initializer reads it; members are initialized in declaration
  // order.
  test_support::TempDir temp;
  std::filesystem::path pack = temp / "p.fxpack";
  base::ThreadKeeper keeper;

  // The line the video thread writes when it stops, after it has ended.
  std::string stop_line(const std::filesystem::path& path) {
    // Capturing starts before the video does, so a stop during opening is not missed.
    test_support::capture_log();
    {
      fxvideo::Video video =
          fxvideo::Video::start(path, video_opener(pack), {test_support::HeldClock::moving(kT0), &keeper});
      // Joining first means the thread has written its line before the log is read, and that no
      // frame can still arrive when take_new is checked.
      keeper.join_all();
      EXPECT_EQ(video.take_new(), std::nullopt);
    }
    return test_support::captured_log();
  }
};

TEST_F(PackVideo, AVideoMadeAtTestTimeLoopsThroughTheFileDecoder) {
  ASSERT_TRUE(make_video(pack / "clips/a.mp4"));
  const std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving(kT0);
  struct Seen {
    std::uint64_t pts;
    base::Clock::Duration at;
    std::uint32_t width, height;
    bool bgra;
  };
  // The sink fills seen from the video's side while the test polls its size. Both are declared
  // outside the video's scope, so they outlive the sink that refers to them.
  std::mutex mutex;
  std::vector<Seen> seen;
  {
    fxvideo::Video video = fxvideo::Video::start(pack / "clips/a.mp4", video_opener(pack), {clock, &keeper});
    video.set_sink([&](const fxvideo::Frame& f) {
      std::lock_guard lock(mutex);
      seen.push_back({f.pts, clock->now() - kT0, f.width, f.height, f.is_full_bgra()});
      return true;
    });
    ASSERT_TRUE(eventually([&] {
      std::lock_guard lock(mutex);
      // Seven frames are two full passes of three plus the start of a third, which gives the
      // comparison three places apart four pairs to check.
      return seen.size() >= 7;
    }));
  }
  keeper.join_all();
  // Three frames a pass, paced by their times; each pass starts a sixtieth
  // of a second after the last frame of the one before.
  std::uint64_t last_pts = 0;
  for (const Seen& s : seen) last_pts = std::max(last_pts, s.pts);
  // Times are in units of 100 ns, and 166'667 of them are a sixtieth of a second. With the third
  // frame at about 666'667, a pass lasts about 833'334 units, or 83.3 ms.
  const auto pass = std::chrono::nanoseconds((last_pts + 166'667) * 100);
  EXPECT_GT(last_pts, 0u);
  for (std::size_t i = 0; i + 3 < seen.size(); ++i) {
    EXPECT_EQ(seen[i + 3].pts, seen[i].pts) << i;
    EXPECT_EQ(seen[i + 3].at - seen[i].at, pass) << i;
    // Skips the step from the last frame of a pass to the first of the next, where pts falls and
    // the unsigned difference would wrap.
    if (seen[i + 1].pts > seen[i].pts) {
      EXPECT_EQ(seen[i + 1].at - seen[i].at, std::chrono::nanoseconds((seen[i + 1].pts - seen[i].pts) * 100)) << i;
    }
  }
  for (const Seen& s : seen) {
    EXPECT_EQ(s.width, 34u);
    EXPECT_EQ(s.height, 20u);
    EXPECT_TRUE(s.bgra);
  }
}

TEST_F(PackVideo, AVideoThatWouldLeaveThePackOrIsMissingStopsWithItsLine) {
  // A real, playable video, so the link cases cannot fail merely because their target is missing
  // or undecodable.
  ASSERT_TRUE(make_video(temp / "outside.mp4"));
  std::filesystem::create_directories(pack / "clips");
  std::filesystem::create_symlink(temp / "outside.mp4", pack / "clips/link.mp4");
  // A relative link is resolved from its own folder: two steps up from clips is the folder that
  // holds the pack.
  std::filesystem::create_symlink("../../outside.mp4", pack / "clips/up.mp4");
  // A plain open of a pipe for reading waits for a writer, so this case also shows that the opener
  // refuses it instead of hanging.
  ASSERT_EQ(::mkfifo((pack / "clips/pipe.mp4").c_str(), 0600), 0);
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {pack / "clips/link.mp4", "path clips/link.mp4 leaves the pack"},
      {pack / "clips/up.mp4", "path clips/up.mp4 leaves the pack"},
      {pack / "../outside.mp4", "path ../outside.mp4 leaves the pack"},
      {pack / "clips/pipe.mp4", fmt::format("cannot open {}: not a regular file", (pack / "clips/pipe.mp4").string())},
      {pack / "clips/none.mp4",
       fmt::format("cannot open {}: No such file or directory", (pack / "clips/none.mp4").string())},
  };
  for (const auto& [path, why] : cases)
    EXPECT_EQ(stop_line(path), fmt::format("room effects: {} stopped: {}\n", path.string(), why));
}

}  // namespace
}  // namespace player::roomfx
