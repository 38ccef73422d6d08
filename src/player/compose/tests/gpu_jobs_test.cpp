// The Composer's GPU side jobs over a recording compositor: phone pictures
// from their lanes, the thumbnail pass, and the probes it keeps; and the
// phone pictures on the processor path.
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "base/log.hpp"
#include "camcore/surface.hpp"
#include "composer_fakes.hpp"
#include "player/compose/composer.hpp"
#include "player/compose/studio.hpp"
#include "player/compose/probes.hpp"
#include "player/frame/testing/test_frames.hpp"
#include "test_support/held_clock.hpp"

namespace {

using namespace player::frame::testing;
namespace compose = player::compose;
using player::compose::testing::FakeGpu;
using gpu_compositor::PhoneFrame;
using namespace std::chrono_literals;

// Four lanes with plain (non-recursive) locks: taking one twice on a thread would hang.
struct FakeLanes : compose::PhoneLanes {
  std::array<std::mutex, 4> locks;
  std::array<std::optional<PhoneFrame>, 4> pictures;
  std::vector<std::uint32_t> taken;  // in order

  void with_lane(std::uint32_t lane, const std::function<void(const PhoneFrame*)>& use) override {
    if (lane >= 4) return use(nullptr);
    std::lock_guard lock(locks[lane]);
    taken.push_back(lane);
    use(pictures[lane] ? &*pictures[lane] : nullptr);
  }
};

// A camera frame of a phone picture that lives only on the GPU.
vcam_core::DecodedFrame phone_frame(std::uint32_t lane) {
  return {.data = {}, .pts = 0, .width = 720, .height = 1280, .lane = lane, .format = vcam_core::PixelFormat::Bgra};
}

class GpuJobs : public ::testing::Test {
 protected:
  compose::Composer& make(bool with_gpu = true) {
    compose::ComposerOptions o;
    compose::StudioSources s;
    o.clock = clock;
    s.phones = lanes;
    if (with_gpu)
      o.make_gpu = [this]() -> std::expected<std::unique_ptr<compose::GpuCompositor>, std::string> {
        return std::make_unique<FakeGpu>(gpu);
      };
    composer.emplace(std::move(o));
    studio.emplace(*composer, std::move(s));
    return *composer;
  }
  std::size_t count(std::string_view prefix) const {
    return std::ranges::count_if(lines, [&](const std::string& l) { return l.starts_with(prefix); });
  }
  ~GpuJobs() override { base::remove_log_sink(sink); }

  std::vector<std::string> lines;
  const base::LogSinkId sink =
      base::add_log_sink([this](base::LogLevel, std::string_view line) { lines.emplace_back(line); });
  std::shared_ptr<FakeGpu::Record> gpu = std::make_shared<FakeGpu::Record>();
  std::shared_ptr<FakeLanes> lanes = std::make_shared<FakeLanes>();
  std::optional<compose::Composer> composer;
  std::optional<compose::Studio> studio;  // the studio's sources in it
  const std::shared_ptr<base::Clock> clock = test_support::HeldClock::moving();
};

TEST_F(GpuJobs, APhoneLaneWithoutAPictureShowsTheStandbyCardQuietly) {
  auto& c = make();
  const auto camera = phone_frame(2);
  ASSERT_EQ(c.compose({&camera, nullptr, 0, false, false}), true);
  EXPECT_EQ(gpu->shared_composes, 0);
  EXPECT_EQ(gpu->camera_width, 1080u);  // the standby card
  EXPECT_EQ(lanes->taken, std::vector<std::uint32_t>{2});
  EXPECT_EQ(count("phone texture"), 0u);

  lanes->pictures[2] = PhoneFrame{nullptr, 9, 720, 1280};
  ASSERT_EQ(c.compose({&camera, nullptr, 0, false, false}), true);
  EXPECT_EQ(gpu->shared_composes, 1);
}

TEST_F(GpuJobs, AFailingPhoneDrawWarnsOnceAndShowsTheCard) {
  auto& c = make();
  lanes->pictures[1] = PhoneFrame{nullptr, 9, 720, 1280};
  gpu->shared_fail = "surface gone";
  const auto camera = phone_frame(1);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(c.compose({&camera, nullptr, 0, false, false}), true);
  EXPECT_EQ(gpu->shared_composes, 3);
  EXPECT_EQ(gpu->camera_width, 1080u);
  EXPECT_EQ(count("phone texture unavailable, showing the card: surface gone"), 1u);
  EXPECT_TRUE(c.gpu_frame_drawn());

  // The warning is the phone source's own: a new studio warns again, once.
  auto& again = make();
  for (int i = 0; i < 2; ++i) ASSERT_EQ(again.compose({&camera, nullptr, 0, false, false}), true);
  EXPECT_EQ(count("phone texture unavailable, showing the card: surface gone"), 2u);
}

TEST_F(GpuJobs, APhoneCameraWithBlurIsReadBackInFullEveryFrame) {
  auto& c = make();
  lanes->pictures[1] = PhoneFrame{nullptr, 9, 720, 1280};
  const auto camera = phone_frame(1);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(c.compose({&camera, nullptr, 0, false, false, {.blur = 64}}), true);
  EXPECT_EQ(gpu->shared_reads, 2);
  EXPECT_EQ(gpu->shared_composes, 0);  // composed from the bytes read back
  EXPECT_EQ(gpu->camera_width, 720u);
}

TEST_F(GpuJobs, APhoneCameraCutOutWorksOnASmallProbeWhileTheOutputStaysOnTheTexture) {
  auto& c = make();
  lanes->pictures[3] = PhoneFrame{nullptr, 9, 720, 1280};
  auto scene = std::make_unique<compose::testing::FakeScene>();
  scene->bg = compose::HostBackground::Cutout;
  c.update(compose::ShownScene{std::move(scene)});
  const auto camera = phone_frame(3);
  ASSERT_EQ(c.compose({&camera, nullptr, 0, false, false}), true);
  EXPECT_EQ(gpu->shared_reads, 0);
  EXPECT_EQ(gpu->shared_composes, 1);
  EXPECT_EQ(gpu->probes_started,
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{3 | compose::kStageProbeBit, 480}}));
}

// A lane's store as the phone decoder fills it: one colour, rows padded past the picture.
std::unique_ptr<camcore::SharedSurface> stored_picture(long width, long height, Bgr colour) {
  auto surface = camcore::SharedSurface::create(width, height);
  if (!surface) return nullptr;
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      std::uint8_t* p = (*surface)->data() + y * (*surface)->stride() + x * 4;
      p[0] = colour[0], p[1] = colour[1], p[2] = colour[2], p[3] = 255;
    }
  return std::move(*surface);
}

// Without a GPU the lane's picture is copied from its store, row by row past
// the store's padding, and drawn and blurred like any camera frame.
TEST_F(GpuJobs, OnTheProcessorAPhoneLaneIsDrawnFromACopyOfItsPicture) {
  auto& c = make(false);
  const auto stored = stored_picture(30, 54, {200, 40, 10});
  ASSERT_TRUE(stored);
  ASSERT_GT(stored->stride(), 30 * 4);
  lanes->pictures[1] = PhoneFrame{stored.get(), 9, 30, 54};
  const auto camera = phone_frame(1);
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false}), true);
  EXPECT_FALSE(c.gpu_frame_drawn());
  for (const auto& [x, y] : {std::pair{0u, 0u}, {540u, 960u}, {1079u, 1919u}})
    EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, x, y), opaque({200, 40, 10})) << x << "," << y;
  EXPECT_EQ(lanes->taken, std::vector<std::uint32_t>{1});

  // The stages work on the copy.
  ASSERT_EQ(c.compose({&camera, nullptr, 0, true, false, {.blur = 64}}), true);
  EXPECT_EQ(pixel(c.bgra(), vcam_core::kOutputSize.width, 540, 960), opaque({200, 40, 10}));
}

// The camera shot of a phone camera: the lane's whole picture, read back on
// the GPU, copied from its store on the processor, none from an empty lane.
TEST_F(GpuJobs, APhonePictureIsReadBackOnTheGpuAndCopiedOnTheProcessor) {
  const auto stored = stored_picture(30, 54, {200, 40, 10});
  ASSERT_TRUE(stored);
  struct Case {
    const char* name;
    bool with_gpu, lane_holds;
    bool taken;
    std::uint8_t first_byte;  // the fake GPU reads back 77s
    int reads;
  };
  for (const Case& c : {Case{"GPU", true, true, true, 77, 1}, Case{"processor", false, true, true, 200, 0},
                        Case{"empty lane, GPU", true, false, false, 0, 0},
                        Case{"empty lane, processor", false, false, false, 0, 0}}) {
    gpu = std::make_shared<FakeGpu::Record>();
    auto& composer = make(c.with_gpu);
    ASSERT_EQ(composer.ensure_gpu(), c.with_gpu) << c.name;
    lanes->pictures = {};
    if (c.lane_holds) lanes->pictures[2] = PhoneFrame{stored.get(), 9, 30, 54};
    vcam_core::DecodedFrame out;
    ASSERT_EQ(studio->phone_picture(phone_frame(2), out), c.taken) << c.name;
    EXPECT_EQ(gpu->shared_reads, c.reads) << c.name;
    if (!c.taken) continue;
    EXPECT_EQ(out.width, 30u) << c.name;
    EXPECT_EQ(out.height, 54u) << c.name;
    ASSERT_EQ(out.data.size(), std::size_t{30} * 54 * 4) << c.name;
    EXPECT_EQ(out.data[0], c.first_byte) << c.name;
  }
}

TEST_F(GpuJobs, TheThumbnailPassHoldsEachLaneOnceAndLeavesOutWhatHasNoPicture) {
  auto& c = make();
  ASSERT_TRUE(c.ensure_gpu());
  lanes->pictures[3] = PhoneFrame{nullptr, 5, 720, 1280};
  lanes->pictures[1] = PhoneFrame{nullptr, 6, 640, 480};
  const auto bytes = solid(8, 8, {1, 2, 3});
  const auto on3 = phone_frame(3), also_on3 = phone_frame(3), on1 = phone_frame(1), on0 = phone_frame(0);
  gpu_compositor::Transform turned;
  turned.m = {0, 1, -1, 0};
  const compose::TileJob jobs[] = {{&on3, {}}, {&bytes, turned}, {nullptr, {}}, {&also_on3, turned}, {&on0, {}}, {&on1, {}}};
  // Two sources on one lane in one pass: run under a time limit, as a lane taken twice would hang.
  auto pass = std::async(std::launch::async,
                         [&] { return studio->thumbnail_pass(gpu_compositor::ThumbSize::Large, jobs); });
  ASSERT_EQ(pass.wait_for(10s), std::future_status::ready);
  const auto drawn = pass.get();
  ASSERT_TRUE(drawn) << drawn.error();
  std::vector<std::size_t> indices;
  for (const auto& [index, tile] : *drawn) indices.push_back(index);
  EXPECT_EQ(indices, (std::vector<std::size_t>{0, 1, 3, 5}));  // no frame, and lane 0 without a picture, left out
  EXPECT_EQ(lanes->taken, (std::vector<std::uint32_t>{0, 1, 3}));
  const auto& sources = gpu->thumb_passes.at(0).second;
  ASSERT_EQ(sources.size(), 4u);
  EXPECT_TRUE(sources[0].phone);
  EXPECT_EQ(sources[1].place, turned);
  EXPECT_EQ(sources[3].width, 640u);
}

TEST_F(GpuJobs, TheThumbnailPassNeedsAGpu) {
  make(false);
  const auto bytes = solid(8, 8, {1, 2, 3});
  const compose::TileJob jobs[] = {{&bytes, {}}};
  EXPECT_FALSE(studio->thumbnail_pass(gpu_compositor::ThumbSize::Small, jobs));
}

TEST_F(GpuJobs, TheProbesKeptFollowTheCallerTheEditorAndTheStages) {
  auto& c = make();
  ASSERT_TRUE(c.ensure_gpu());
  const std::uint32_t tiles[] = {1, 3};
  studio->keep_probes(tiles);
  EXPECT_EQ(gpu->probes_kept, (std::vector<std::uint32_t>{1, 3}));

  // The editor asks for lane 2: kept for one second.
  vcam_core::DecodedFrame out;
  EXPECT_FALSE(studio->probe_editor(phone_frame(2), 256, out));  // nothing ready yet
  const std::uint32_t editor = 2 | compose::kEditorProbeBit;
  studio->keep_probes(tiles);
  EXPECT_EQ(gpu->probes_kept, (std::vector<std::uint32_t>{1, 3, editor}));
  clock->sleep_for(1s, {});
  studio->keep_probes(tiles);
  EXPECT_EQ(gpu->probes_kept, (std::vector<std::uint32_t>{1, 3, editor}));  // exactly 1 s old
  clock->sleep_for(1ms, {});
  studio->keep_probes(tiles);
  EXPECT_EQ(gpu->probes_kept, (std::vector<std::uint32_t>{1, 3}));

  // With the cut-out at work each id is kept again with the stage bit.
  player::look::Look cutout;
  cutout.green.on = cutout.green.cutout = true;
  c.update(compose::CameraLook{cutout});
  const auto camera = solid(64, 36, {9, 9, 9});
  ASSERT_EQ(c.compose({&camera, nullptr, 0, false, false}), true);
  studio->keep_probes(tiles);
  EXPECT_EQ(gpu->probes_kept, (std::vector<std::uint32_t>{1, 3, 1 | compose::kStageProbeBit, 3 | compose::kStageProbeBit}));
}

TEST_F(GpuJobs, TheEditorProbeTakesAReadyPictureAndAsksTheLaneForTheNext) {
  make();
  lanes->pictures[2] = PhoneFrame{nullptr, 7, 720, 1280};
  const std::uint32_t key = 2 | compose::kEditorProbeBit;
  vcam_core::DecodedFrame out;
  EXPECT_FALSE(studio->probe_editor(phone_frame(2), 256, out));
  EXPECT_EQ(gpu->probes_started, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{key, 256}}));
  gpu->probes_ready[key] = std::vector<std::uint8_t>(2 * 3 * 4, 9);
  EXPECT_TRUE(studio->probe_editor(phone_frame(2), 256, out));
  EXPECT_EQ(out.width, 2u);
  EXPECT_EQ(out.height, 3u);
  EXPECT_TRUE(out.is_full_bgra());
}

TEST_F(GpuJobs, TheTilesProbeAPhoneLaneByItsNumber) {
  auto& c = make();
  EXPECT_EQ(studio->tile_probe(), nullptr);  // no compositor yet
  ASSERT_TRUE(c.ensure_gpu());
  lanes->pictures[1] = PhoneFrame{nullptr, 7, 720, 1280};
  vcam_core::DecodedFrame out;
  EXPECT_FALSE(studio->tile_probe()->probe_with(1, true, 160, out));
  EXPECT_EQ(gpu->probes_started, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 160}}));
  gpu->probes_ready[1] = std::vector<std::uint8_t>(2 * 2 * 4, 9);
  EXPECT_TRUE(studio->tile_probe()->probe_with(1, false, 160, out));
  EXPECT_EQ(out.height, 2u);
  EXPECT_EQ(gpu->probes_started.size(), 1u);  // no new one asked
}

TEST_F(GpuJobs, TheEditorProbeAnswersFalseWithoutACompositor) {
  make(false);
  vcam_core::DecodedFrame out;
  out.width = 5;
  EXPECT_FALSE(studio->probe_editor(phone_frame(0), 256, out));
  EXPECT_EQ(out.width, 5u);  // untouched
}

}  // namespace
