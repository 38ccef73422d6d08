// NV12 pictures per second from a 3 s 1080p H.264 clip with B-frames: our
// demuxer and decoder (open, every picture copied out as NV12) beside
// libavformat with libavcodec decoding the same file with the same decoder
// settings (slice threads), pictures left in the decoder's frames. The
// decoder should reach at least 0.9 times the peer's rate. Each runs the
// clip four times, so the two can also be timed as whole processes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "../bare_decoder_loop.hpp"
#include "test_support/from_program.hpp"

namespace {

const std::string kFixture = test_support::from_program(ZZ_VIDEO_FIXTURE);

void BM_AvDecoderNv12(benchmark::State& state) { bare_decoder_loop(state, kFixture.c_str()); }

void BM_LibavformatPeer(benchmark::State& state) {
  std::int64_t pictures = 0;
  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  for (auto _ : state) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, kFixture.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format, nullptr) < 0) {
      state.SkipWithError("libavformat cannot open the fixture");
      return;
    }
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
    context->thread_type = FF_THREAD_SLICE;
    context->thread_count = 0;
    avcodec_open2(context, codec, nullptr);
    const auto receive = [&] {
      while (avcodec_receive_frame(context, picture) == 0) {
        benchmark::DoNotOptimize(picture->data[0]);
        ++pictures;
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      if (packet->stream_index == stream) {
        avcodec_send_packet(context, packet);
        receive();
      }
      av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr);
    receive();
    avcodec_free_context(&context);
    avformat_close_input(&format);
  }
  av_frame_free(&picture);
  av_packet_free(&packet);
  state.SetItemsProcessed(pictures);
}

BENCHMARK(BM_AvDecoderNv12)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_LibavformatPeer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
