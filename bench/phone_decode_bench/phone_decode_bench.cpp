// Milliseconds per picture of a phone lane's decoder path (NAL split, gate,
// decode, BGRA into a pooled surface, store) over ten seconds of a 1080 x 1920
// H.264 stream encoded once, beside a floor: the same stream decoded by FFmpeg with the
// same decoder settings and converted to BGRA by libswscale, nothing else.
// The path should stay within 1.3 times the floor.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "phone_decode/decode.hpp"
#include "phone_decode/testing/pattern_stream.hpp"

namespace {

const std::vector<std::vector<std::uint8_t>>& stream() {
  // Ten seconds of moving bars, so that pictures cost what a phone's do and a
  // decoder's set-up is spread as thin as in a real session.
  static const auto units =
      phone_decode::testing::pattern_stream({.width = 1080, .height = 1920, .frames = 300, .key_every = 60, .step = 6});
  return units;
}

void report(benchmark::State& state, std::int64_t pictures) {
  state.SetItemsProcessed(pictures);
  // Seconds per thousand pictures: milliseconds per picture.
  state.counters["ms_per_picture"] = benchmark::Counter(
      static_cast<double>(pictures) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhoneDecodePath(benchmark::State& state) {
  const auto& units = stream();
  std::int64_t pictures = 0;
  for (auto _ : state) {
    phone_decode::PhoneShared store;
    phone_decode::Queue queue(units.size());
    for (const auto& unit : units) queue.send(phone_decode::AccessUnit{unit, 0});
    queue.close();
    if (!phone_decode::run(queue, store)) {
      state.SkipWithError("the decoder stopped");
      return;
    }
    pictures += static_cast<std::int64_t>(store.stats.decoded.load());
  }
  report(state, pictures);
}

void BM_FfmpegFloor(benchmark::State& state) {
  const auto& units = stream();
  std::int64_t pictures = 0;
  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  AVFrame* bgra = av_frame_alloc();
  bgra->width = 1080;
  bgra->height = 1920;
  bgra->format = AV_PIX_FMT_BGRA;
  av_frame_get_buffer(bgra, 0);
  SwsContext* scaler = nullptr;
  std::vector<std::vector<std::uint8_t>> padded;
  for (const auto& unit : units) {
    padded.push_back(unit);
    padded.back().resize(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE);
  }
  for (auto _ : state) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    context->thread_count = 1;
    context->err_recognition |= AV_EF_EXPLODE;
    avcodec_open2(context, codec, nullptr);
    for (std::size_t n = 0; n < units.size(); ++n) {
      packet->data = padded[n].data();
      packet->size = static_cast<int>(units[n].size());
      avcodec_send_packet(context, packet);
      while (avcodec_receive_frame(context, picture) == 0) {
        scaler = sws_getCachedContext(scaler, picture->width, picture->height,
                                      static_cast<AVPixelFormat>(picture->format), picture->width, picture->height,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, bgra->data, bgra->linesize);
        benchmark::DoNotOptimize(bgra->data[0]);
        av_frame_unref(picture);
        ++pictures;
      }
    }
    avcodec_free_context(&context);
  }
  packet->data = nullptr;
  packet->size = 0;
  sws_freeContext(scaler);
  av_frame_free(&bgra);
  av_frame_free(&picture);
  av_packet_free(&packet);
  report(state, pictures);
}

BENCHMARK(BM_PhoneDecodePath)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
