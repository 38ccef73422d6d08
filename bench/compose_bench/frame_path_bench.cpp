// The studio's whole per-frame path on the processor, as the compose loop
// runs it for a webcam: the webcam's YUYV 1280 x 720 picture converted,
// composed at 1080 x 1920 by the loop's composer, handed to a camera sink
// that lends surfaces, and the JPEG preview made every fifteenth frame (every
// 500 ms at 30 fps). Each iteration also composes the same inputs alone, as
// BM_ProcessorFrame does; "to_composing" is the whole path over that.
// Target: at most 1.3.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>

#include "camcore/surface.hpp"
#include "compose_inputs.hpp"
#include "player_engine/loop/studio_composer.hpp"
#include "vcam_core/sink.hpp"
#include "webcam/convert.hpp"

namespace {

using Clock = std::chrono::steady_clock;
// Two thirds of the 1920 x 1080 picture from camera_frame() each way, which is what the 3 / 2
// steps in webcam_yuyv() rely on. The width must stay even, since YUYV stores pixels in pairs.
constexpr std::uint32_t kWebcamWidth = 1280, kWebcamHeight = 720;
constexpr int kJpegEvery = 15;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The compose_inputs camera picture as a webcam sends it: YUYV, BT.601.
std::vector<std::uint8_t> webcam_yuyv() {
  const vcam_core::DecodedFrame picture = compose_bench::camera_frame();
  std::vector<std::uint8_t> yuyv(std::size_t{kWebcamWidth} * kWebcamHeight * 2);
  // Video-range luma from B, G, R bytes: black gives 16, white 235. The wall's 51, 217, 0 without
  // noise gives (27993 + 1275 + 128) >> 8 = 114, plus 16 = 130.
  auto luma = [](const std::uint8_t* p) { return static_cast<std::uint8_t>(((66 * p[2] + 129 * p[1] + 25 * p[0] + 128) >> 8) + 16); };
  for (std::uint32_t y = 0; y < kWebcamHeight; ++y)
    for (std::uint32_t x = 0; x < kWebcamWidth; x += 2) {
      // Nearest-pixel scaling, multiplying before dividing so the half steps survive. x is even,
      // so x + 1 maps to exactly one source pixel further, which is why p + 4 serves as the second
      // luma. The last pair, x = 1278, reads columns 1917 and 1918, inside the row.
      const std::uint8_t* p = picture.data.data() + (std::size_t{y * 3 / 2} * picture.width + x * 3 / 2) * 4;
      const int b = p[0], g = p[1], r = p[2];
      std::uint8_t* o = yuyv.data() + (std::size_t{y} * kWebcamWidth + x) * 2;
      o[0] = luma(p), o[2] = luma(p + 4);
      // The pair shares one U and one V, both taken from its first pixel. The sums can be negative
      // and the shift rounds down: the plain wall colour gives -10218 >> 8 = -40, so U is 88.
      o[1] = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      o[3] = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  return yuyv;
}

// Lends shared-memory surfaces from a ring as the camera sink does; the
// camera holds the two latest frames pushed.
class LendingSink final : public vcam_core::VideoSink {
 public:
  std::expected<void, std::string> push(const vcam_core::SinkFrame&) override { return {}; }
  std::expected<void, std::string> set_idle() override { return {}; }
  std::string name() const override { return "lending"; }
  vcam_core::PixelFormat format() const override { return vcam_core::PixelFormat::Bgra; }
  bool paced() const override { return true; }
  bool takes_surfaces() const override { return true; }
  vcam_core::SurfaceHandle acquire_surface() override { return nullptr; }
  std::optional<vcam_core::SurfacePixels> acquire_pixels() override {
    // The lease stays in lent_ while the composer writes through the returned pointers, until
    // push_surface() takes it over.
    lent_ = ring_->acquire();
    if (!lent_) return std::nullopt;
    auto& s = **lent_;
    return vcam_core::SurfacePixels{&s, {s.data(), s.byteSize()}, static_cast<std::size_t>(s.stride())};
  }
  std::expected<void, std::string> push_surface(vcam_core::SurfaceHandle) override {
    // Ignores the handle and moves the lease of the latest acquire_pixels(), so that call must
    // have succeeded first.
    held_.push_back(std::move(*lent_));
    if (held_.size() > 2) held_.pop_front();
    return {};
  }

 private:
  // Declared before the leases so that it is destroyed after them.
  std::optional<camcore::SurfaceRing> ring_ = camcore::SurfaceRing::make(1080, 1920);
  std::optional<camcore::SurfaceLease> lent_;
  std::deque<camcore::SurfaceLease> held_;
};

void BM_StudioFramePath(benchmark::State& state) {
  const std::vector<std::uint8_t> yuyv = webcam_yuyv();
  const auto clip = compose_bench::clip_frame();
  vcam_core::DecodedFrame camera{.width = kWebcamWidth, .height = kWebcamHeight};

  player_engine::StudioComposer studio{player::compose::ComposerOptions{}};
  compose_bench::set_up(studio.composer(), studio.studio());
  studio.update(player::compose::NewClip{true, false});
  player::compose::Composer alone;
  player::compose::Studio alone_studio(alone, {});
  compose_bench::set_up(alone, alone_studio);
  alone.update(player::compose::NewClip{true, false});
  LendingSink sink;

  double path_ms = 0, alone_ms = 0, convert_ms = 0;
  int frame = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!webcam::yuyv_to_bgra(yuyv, kWebcamWidth, kWebcamHeight, kWebcamWidth * 2, camera.data))
      state.SkipWithError("the webcam picture did not convert");
    const auto converted = Clock::now();
    // Due on frames 0, 15, 30 and so on. Short runs weigh the preview more: 20 iterations make
    // two, one in ten.
    const bool jpeg_due = frame++ % kJpegEvery == 0;
    const auto made = studio.compose({.camera = &camera,
                                      .clip = &clip,
                                      .clip_alpha = 200,
                                      .want_bgra = true,
                                      .flags = {.sink_takes_surfaces = true, .jpeg_preview_due = jpeg_due},
                                      .lender = [&sink] { return sink.acquire_pixels(); }});
    if (!made || !*made) state.SkipWithError("no frame");
    // A null handle means the frame was not drawn into a lent surface, so its bytes are prepared
    // and pushed instead.
    if (vcam_core::SurfaceHandle lent = studio.lent_surface()) {
      (void)sink.push_surface(lent);
    } else {
      (void)studio.prepare_bytes(false, vcam_core::PixelFormat::Bgra);
      (void)sink.push({studio.bgra(), 1080, 1920, vcam_core::PixelFormat::Bgra});
    }
    if (jpeg_due) benchmark::DoNotOptimize(studio.preview_jpeg_base64());
    // The path's time stops here, preview included, so the lone composition below stays out of it.
    const auto presented = Clock::now();
    benchmark::DoNotOptimize(alone.compose({&camera, &clip, 200, true, false}));
    const auto composed = Clock::now();
    path_ms += ms_between(start, presented);
    convert_ms += ms_between(start, converted);
    alone_ms += ms_between(presented, composed);
    // Manual time is given in seconds.
    state.SetIterationTime(ms_between(start, presented) / 1000.0);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["composing_ms"] = alone_ms / n;
  state.counters["converting_ms"] = convert_ms / n;
  // A ratio of sums, not a mean of per-frame ratios: 13 ms of path over 10 ms alone gives 1.3.
  // Conversion counts in the path.
  state.counters["to_composing"] = path_ms / alone_ms;
  // Tells only whether the last frame was lent.
  state.counters["lent"] = studio.lent_surface() ? 1 : 0;
}
// Without manual time the reported figure would also include the lone composition.
BENCHMARK(BM_StudioFramePath)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
