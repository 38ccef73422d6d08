// NV12 frames on lavapipe with the validation layer on: the colour matrix
// rows, the staging layout at real video sizes, the conversion pass against
// the same rows worked on the processor, and the staging pool when buffers
// are still in use or their mapping fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/panic.hpp"
#include "base/thread.hpp"
#include "gpu/gpu.hpp"
#include "gpu/testing/software_driver.hpp"
#include "video/gpu/nv12.hpp"
#include "video/yuv_matrix.hpp"

namespace {

using video::Frame;
using video::gpu::Nv12Converter;
using video::gpu::Nv12Texture;
using video::gpu::StagingState;

// Checks the matrix and layout arithmetic without a device, then runs frames through a shared
// software device. There `planes` makes a texture, `upload` sends a frame through one of its three
// staging buffers, and `convert` draws it to RGBA and reads the bytes back. HeldPool hands the
// texture HeldStaging buffers, so a test decides when a mapping completes or fails and can watch
// the states that follow. Validation messages raised during a GPU test fail that test.
TEST(YuvMatrix, RowsMatchTheReferenceTable) {
  const struct {
    bool bt709, full_range;
    // Three rows of four for red, green and blue: factors for Y, Cb and Cr, then a constant, all
    // on values scaled to 0..1. In video range the Y factor is 255 / 219 = 1.164384. The first
    // constant removes the offsets of 16 and 128: -(16 / 255 x 1.164384 + 128 / 255 x 1.596027) =
    // -0.874202.
    std::array<double, 12> rows;
  } cases[] = {
      {false, false, {1.164384, 0, 1.596027, -0.874202, 1.164384, -0.391762, -0.812968, 0.531668, 1.164384, 2.017232, 0,
                      -1.085631}},
      {false, true, {1, 0, 1.402000, -0.703749, 1, -0.344136, -0.714136, 0.531211, 1, 1.772000, 0, -0.889475}},
      {true, false, {1.164384, 0, 1.792741, -0.972945, 1.164384, -0.213249, -0.532909, 0.301483, 1.164384, 2.112402, 0,
                     -1.133402}},
      {true, true, {1, 0, 1.574800, -0.790488, 1, -0.187324, -0.468124, 0.329009, 1, 1.855600, 0, -0.931438}},
  };
  for (const auto& c : cases) {
    const video::Nv12Params m = video::yuv_to_rgb_matrix(c.bt709, c.full_range);
    for (std::size_t i = 0; i < 12; ++i) {
      const auto& row = i < 4 ? m.r : i < 8 ? m.g : m.b;
      // The table has six decimals, so rounding alone accounts for up to 5e-7; the rest leaves
      // room for float values.
      EXPECT_NEAR(row[i % 4], c.rows[i], 6e-7) << "bt709 " << c.bt709 << " full " << c.full_range << " value " << i;
    }
  }
}

TEST(StagingLayout, PitchesAreRoundedToTheCopyAlignment) {
  // Pitches go up to the next multiple of 256: 1920 becomes 2048, while 1280 is already 5 x 256.
  // `blocks` is expected only where both rows fill their pitch without padding. The 6 x 3 case
  // shows odd heights rounding up to two chroma rows, for 256 x 5 bytes in all.
  const struct {
    std::uint32_t width, height;
    std::uint32_t y_pitch, uv_row, uv_pitch, uv_width, uv_rows;
    std::uint64_t size;
    bool blocks;
  } cases[] = {
      {1920, 1080, 2048, 1920, 2048, 960, 540, 3'317'760, false},
      {1280, 720, 1280, 1280, 1280, 640, 360, 1'382'400, true},
      {1080, 1920, 1280, 1080, 1280, 540, 960, 1280ull * 1920 + 1280ull * 960, false},
      {6, 3, 256, 6, 256, 3, 2, 256 * 3 + 256 * 2, false},
  };
  for (const auto& c : cases) {
    const auto layout = video::gpu::staging_layout(c.width, c.height);
    EXPECT_EQ(layout.y_pitch, c.y_pitch) << c.width;
    EXPECT_EQ(layout.uv_row, c.uv_row) << c.width;
    EXPECT_EQ(layout.uv_pitch, c.uv_pitch) << c.width;
    EXPECT_EQ(layout.uv_width, c.uv_width) << c.width;
    EXPECT_EQ(layout.uv_rows, c.uv_rows) << c.width;
    EXPECT_EQ(layout.uv_offset, std::uint64_t{c.y_pitch} * c.height) << c.width;
    EXPECT_EQ(layout.size, c.size) << c.width;
    EXPECT_EQ(layout.y_block() && layout.uv_block(), c.blocks) << c.width;
  }
}

// A staging buffer whose mapping the test decides: failing at once, or held
// until `release` maps it for real.
class HeldStaging final : public video::gpu::StagingBuffer {
 public:
  HeldStaging(gpu::Buffer buffer, bool fails) : buffer_(std::move(buffer)), fails_(fails) {}
  const gpu::Buffer& buffer() const override { return buffer_; }
  // A failing buffer answers inside this call, before it returns. Otherwise the callback is only
  // stored, and the buffer stays in flight for as long as the test likes.
  void request_write_mapping(std::function<void(bool)> done) override {
    if (fails_) {
      done(false);
      return;
    }
    pending_ = std::move(done);
  }
  // Needs a pending request, and only once per request, because the callback is moved out. The
  // mapping is asynchronous: the test must wait on the device before it looks at the new state.
  void release() {
    buffer_.map_async(gpu::MapModeBit::Write, 0, buffer_.size(),
                      [done = std::move(pending_)](gpu::MapAsyncStatus status, const std::string&) {
                        done(status == gpu::MapAsyncStatus::Success);
                      });
  }

 private:
  gpu::Buffer buffer_;
  bool fails_;
  std::function<void(bool)> pending_;
};

class Nv12Gpu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gpu::testing::use_software_driver();
    auto opened = gpu::Gpu::headless(gpu::testing::validating_instance());
    ASSERT_TRUE(opened) << opened.error();
    gpu_ = std::move(*opened);
    auto converter = Nv12Converter::create(gpu_->device, gpu::TextureFormat::Rgba8Unorm);
    ASSERT_TRUE(converter) << converter.error();
    converter_ = std::move(*converter);
  }
  static void TearDownTestSuite() {
    // The converter was made from the device, so it goes first.
    converter_.reset();
    gpu_.reset();
  }
  // Empties the log, so messages left from the suite's setup are not blamed on this test.
  void SetUp() override { gpu::testing::validation_log().take(); }
  void TearDown() override {
    for (const auto& message : gpu::testing::validation_log().take()) ADD_FAILURE() << "validation: " << message;
  }

  static Nv12Texture planes(std::uint32_t width, std::uint32_t height, bool bt709,
                            video::gpu::StagingMaker staging = {}) {
    // The `false` selects video range, which is why the tests compare with 16..235 luma. An empty
    // `staging` leaves making the buffers to the texture.
    auto made = converter_->texture(gpu_->device, width, height, bt709, false, std::move(staging));
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(made) << made.error();
    return std::move(*made);
  }

  // Converts `planes` and reads the RGBA bytes back, row by row.
  static std::vector<std::uint8_t> convert(const Nv12Texture& planes) {
    // CopySrc is needed for the readback, RenderAttachment for the pass.
    auto target = gpu_->device.create_texture(
        {"test target", {planes.width(), planes.height(), 1}, 1, 1, gpu::TextureDimension::D2,
         gpu::TextureFormat::Rgba8Unorm, gpu::TextureUsageBit::RenderAttachment | gpu::TextureUsageBit::CopySrc});
    EXPECT_TRUE(target);
    gpu::CommandEncoder encoder = gpu_->device.create_command_encoder();
    converter_->convert(encoder, planes, *target->create_view());
    auto commands = encoder.finish();
    EXPECT_TRUE(commands);
    EXPECT_TRUE(gpu_->queue.submit(*commands));
    // The tests also rely on this as their wait: it gives the staging copies submitted earlier
    // time to finish.
    const gpu::Readback back = gpu::read_texture(gpu_->device, *target);
    std::vector<std::uint8_t> bytes;
    for (std::byte b : back.pixels) bytes.push_back(std::to_integer<std::uint8_t>(b));
    return bytes;
  }

  static inline std::optional<gpu::Gpu> gpu_;
  static inline std::optional<Nv12Converter> converter_;
};

// A frame whose luma is `luma(x, y)` and whose chroma is one pair throughout.
template <typename Luma>
Frame frame_of(std::uint32_t width, std::uint32_t height, Luma luma, std::uint8_t cb, std::uint8_t cr) {
  // The planes are packed without padding: all luma rows, then the Cb, Cr pairs. A 4 x 2 frame is
  // 8 + 2 x 2 = 12 bytes. Use even sizes, because the pair count here rounds down while the
  // staging layout rounds up.
  Frame frame{{}, 0, 0, width, height};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) frame.data.push_back(luma(x, y));
  for (std::uint32_t i = 0; i < width / 2 * (height / 2); ++i) frame.data.insert(frame.data.end(), {cb, cr});
  return frame;
}

// The rows worked on the processor, as 0..255 channel values.
std::array<double, 3> reference(const video::Nv12Params& m, std::uint8_t y, std::uint8_t cb, std::uint8_t cr) {
  // The trailing 1.0 lets the fourth column act as the row's constant.
  const std::array<double, 4> v{y / 255.0, cb / 255.0, cr / 255.0, 1.0};
  std::array<double, 3> out{};
  const std::array<const std::array<float, 4>*, 3> rows{&m.r, &m.g, &m.b};
  for (std::size_t c = 0; c < 3; ++c) {
    double sum = 0;
    for (std::size_t i = 0; i < 4; ++i) sum += (*rows[c])[i] * v[i];
    // Clamps as an Rgba8Unorm target does when values outside 0..1 are stored.
    out[c] = std::clamp(sum, 0.0, 1.0) * 255.0;
  }
  return out;
}

TEST_F(Nv12Gpu, VideoRangeBlackAndWhiteConvertAndOutOfRangeValuesClamp) {
  // These flags have to match those given to `planes` below, or the reference would use another
  // matrix than the pass.
  const video::Nv12Params m = video::yuv_to_rgb_matrix(true, false);
  const struct {
    std::uint8_t y, cb, cr;
    std::array<int, 3> exact;  // -1: only the processor's answer
  } cases[] = {
      {16, 128, 128, {0, 0, 0}},     {235, 128, 128, {255, 255, 255}}, {0, 128, 128, {0, 0, 0}},
      {255, 128, 128, {255, 255, 255}}, {235, 255, 255, {255, -1, 255}}, {16, 0, 0, {0, -1, 0}},
      {81, 90, 240, {-1, -1, -1}},
  };
  // Luma 235 gives (235 - 16) x 255 / 219 = 255 exactly, and luma 0 falls below black and clamps
  // to 0. Channels in between may differ by one from the reference through rounding, so only the
  // ends are compared exactly.
  for (const auto& c : cases) {
    const Nv12Texture nv12 = planes(4, 2, true);
    const Frame frame = frame_of(4, 2, [&](auto, auto) { return c.y; }, c.cb, c.cr);
    ASSERT_TRUE(nv12.upload(gpu_->queue, frame)) << int{c.y};
    const auto rgba = convert(nv12);
    const auto want = reference(m, c.y, c.cb, c.cr);
    for (std::size_t pixel = 0; pixel < 8; ++pixel) {
      for (std::size_t ch = 0; ch < 3; ++ch) {
        const int got = rgba[pixel * 4 + ch];
        EXPECT_NEAR(got, want[ch], 1.0) << int(c.y) << "," << int(c.cb) << "," << int(c.cr) << " channel " << ch;
        if (c.exact[ch] >= 0) {
          EXPECT_EQ(got, c.exact[ch]) << int(c.y) << " channel " << ch;
        }
      }
      EXPECT_EQ(rgba[pixel * 4 + 3], 255);
    }
  }
}

TEST_F(Nv12Gpu, RealSizeFramesArriveRowByRowAndInBlocks) {
  // The first width needs padded rows and the second does not, so both ways of laying out the
  // staging data are covered.
  for (auto [width, height] : {std::pair{1920u, 1080u}, std::pair{1280u, 720u}}) {
    const Nv12Texture nv12 = planes(width, height, height >= 720);
    // Stays within 16..235. Neighbouring rows differ by 3 levels, about 3.5 after conversion, so a
    // frame shifted by one row goes over the allowed error of 1.
    const auto luma = [](std::uint32_t x, std::uint32_t y) {
      return static_cast<std::uint8_t>(16 + (x * 7 + y * 3) % 220);
    };
    ASSERT_TRUE(nv12.upload(gpu_->queue, frame_of(width, height, luma, 128, 128))) << width;
    const auto rgba = convert(nv12);
    ASSERT_EQ(rgba.size(), std::size_t{width} * height * 4);
    int worst = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        // With chroma at 128 the colour terms cancel and the result is grey, so reading red alone
        // is enough.
        const double want = (luma(x, y) - 16) * 255.0 / 219.0;
        // Keeps only the worst error, so a broken frame gives one message and not one for each of
        // two million pixels.
        worst = std::max(worst, static_cast<int>(std::lround(std::abs(rgba[(std::size_t{y} * width + x) * 4] - want))));
      }
    }
    EXPECT_LE(worst, 1) << width << "x" << height;
  }
}

// The staging buffers a texture was given, the first `failing` of them
// failing their mappings and the rest held.
struct HeldPool {
  std::size_t failing = 0;
  // Borrowed pointers in order of making. The texture owns the buffers, so use them only while it
  // lives and has not replaced them.
  std::vector<HeldStaging*> made;

  video::gpu::StagingMaker maker() {
    // Captures the pool by address: declare the pool before the texture, and do not move it.
    return [this](const gpu::Device& device, std::uint64_t size)
               -> std::expected<std::unique_ptr<video::gpu::StagingBuffer>, std::string> {
      auto buffer = video::gpu::create_staging_buffer(device, size);
      if (!buffer) return std::unexpected(buffer.error());
      // The size is read before the push, so it is the new buffer's index. With `failing` at 3,
      // buffers 0 to 2 fail and the fourth is held.
      auto staging = std::make_unique<HeldStaging>(std::move(*buffer), made.size() < failing);
      made.push_back(staging.get());
      return staging;
    };
  }
};

Frame flat(std::uint8_t y) {
  return frame_of(4, 2, [y](auto, auto) { return y; }, 128, 128);
}

TEST_F(Nv12Gpu, TheThreeStagingBuffersAreReusedInTurnOnceTheGpuHasCopiedThem) {
  const Nv12Texture nv12 = planes(4, 2, true);
  // Seven frames over three buffers use each one at least twice. Alternating black and white makes
  // a stale or skipped upload visible.
  for (std::uint8_t y : {16, 235, 16, 235, 16, 235, 16}) {
    ASSERT_TRUE(nv12.upload(gpu_->queue, flat(y))) << int{y};
    EXPECT_EQ(convert(nv12)[0], y == 16 ? 0 : 255);  // reading back waits for the GPU
  }
  EXPECT_EQ(nv12.staging_states().size(), 3u);
}

TEST_F(Nv12Gpu, AFrameIsDroppedWhileTheOldestStagingBufferIsStillInFlight) {
  HeldPool pool;
  const Nv12Texture nv12 = planes(4, 2, true, pool.maker());
  for (std::uint8_t y : {16, 125, 235}) {
    ASSERT_TRUE(nv12.upload(gpu_->queue, flat(y))) << int{y};
  }
  const std::vector<StagingState> busy(3, StagingState::InFlight);
  EXPECT_EQ(nv12.staging_states(), busy);
  // All three mappings are still held, so the upload returns false without waiting, and the frame
  // is lost.
  EXPECT_FALSE(nv12.upload(gpu_->queue, flat(16)));
  EXPECT_EQ(nv12.staging_states(), busy);
  EXPECT_EQ(convert(nv12)[0], 255);  // still the last frame that went up

  pool.made[0]->release();
  // Lets the mapping callback run; until then the state is not Mapped even though `release` was
  // called.
  ASSERT_TRUE(gpu_->device.wait());
  EXPECT_EQ(nv12.staging_states().front(), StagingState::Mapped);
  EXPECT_TRUE(nv12.upload(gpu_->queue, flat(16)));
  EXPECT_EQ(convert(nv12)[0], 0);
  // The freed buffer was reused, so no fourth was made.
  EXPECT_EQ(pool.made.size(), 3u);
}

TEST_F(Nv12Gpu, AStagingBufferWhoseMappingFailedIsReplaced) {
  HeldPool pool{3};
  const Nv12Texture nv12 = planes(4, 2, true, pool.maker());
  for (std::uint8_t y : {16, 125, 235}) {
    // Still succeeds, because the buffers start out mapped and only the request to map them again
    // after the copy fails.
    ASSERT_TRUE(nv12.upload(gpu_->queue, flat(y))) << int{y};
  }
  EXPECT_EQ(nv12.staging_states(), std::vector<StagingState>(3, StagingState::Failed));
  EXPECT_TRUE(nv12.upload(gpu_->queue, flat(16)));
  EXPECT_EQ(pool.made.size(), 4u);
  // States are listed oldest first: the failed buffer at the front was dropped and its replacement
  // joined at the back. The other two are replaced only when their turn comes.
  EXPECT_EQ(nv12.staging_states(),
            (std::vector<StagingState>{StagingState::Failed, StagingState::Failed, StagingState::InFlight}));
  EXPECT_EQ(convert(nv12)[0], 0);
}

TEST_F(Nv12Gpu, FramesOfAnotherSizeOrShortOfTheirPlanesAreRefusedBeforeAnyCopy) {
  const Nv12Texture nv12 = planes(4, 2, true);
  Frame short_frame = frame_of(4, 2, [](auto, auto) { return std::uint8_t{16}; }, 128, 128);
  // Two bytes fewer than the 12 needed, so the last chroma pair is missing.
  short_frame.data.resize(10);
  // Silences the expected panics; the previous hook is put back after the loop.
  const base::PanicHook previous = base::set_panic_hook([](const base::PanicInfo&) {});
  const struct {
    const char* name;
    Frame frame;
    std::string message;
  } cases[] = {
      {"wider", frame_of(6, 2, [](auto, auto) { return std::uint8_t{16}; }, 128, 128),
       "frame size does not match the NV12 texture"},
      {"short", short_frame, "frame is shorter than its NV12 planes"},
  };
  for (const auto& c : cases) {
    // A panic on the main thread ends the process; off it, it unwinds.
    std::string message;
    auto uploader = base::spawn_thread("nv12-panic-test", [&] {
      try {
        nv12.upload(gpu_->queue, c.frame);
      } catch (const base::Panic& panic) {
        message = panic.message();
      }
    });
    ASSERT_TRUE(uploader);
    // The thread writes `message` by reference, so it must have ended before the comparison.
    uploader->join();
    EXPECT_EQ(message, c.message) << c.name;
  }
  base::set_panic_hook(previous);
  // All buffers still mapped shows that neither frame took one before it was refused.
  EXPECT_EQ(nv12.staging_states(), std::vector<StagingState>(3, StagingState::Mapped));
}

}  // namespace
