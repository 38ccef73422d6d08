/*
 * Draws grey bars into one YUV frame, encodes it picture by picture with libx264 and collects each
 * packet as an access unit. Setup and encoding failures are thrown as runtime errors.
 */
#include "phone_decode/testing/pattern_stream.hpp"

#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

namespace phone_decode::testing {
namespace {

// One deleter serves all three FFmpeg types; overloading picks the matching free call.
struct Free {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
  void operator()(AVFrame* f) const { av_frame_free(&f); }
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Copies out every packet that is ready and stops at the first status other than success, which
// includes the encoder merely wanting more input.
void take_packets(AVCodecContext& encoder, AVPacket& packet, std::vector<std::vector<std::uint8_t>>& out) {
  while (avcodec_receive_packet(&encoder, &packet) == 0) {
    out.emplace_back(packet.data, packet.data + packet.size);
    av_packet_unref(&packet);
  }
}

}  // namespace

std::vector<std::vector<std::uint8_t>> pattern_stream(StreamShape shape) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) throw std::runtime_error("no libx264 encoder");
  std::unique_ptr<AVCodecContext, Free> encoder(avcodec_alloc_context3(codec));
  encoder->width = shape.width;
  encoder->height = shape.height;
  encoder->pix_fmt = AV_PIX_FMT_YUV420P;
  encoder->time_base = {1, 30};
  encoder->gop_size = shape.key_every;
  // Without B-frames, packets come out in picture order, so the index of a unit is the index of
  // its picture.
  encoder->max_b_frames = 0;
  av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);
  // Turns off lookahead and frame delay in the encoder, so each picture gives its packet at once.
  av_opt_set(encoder->priv_data, "tune", "zerolatency", 0);
  av_opt_set(encoder->priv_data, "profile", "baseline", 0);
  if (avcodec_open2(encoder.get(), codec, nullptr) < 0) throw std::runtime_error("libx264 did not open");
  std::unique_ptr<AVFrame, Free> frame(av_frame_alloc());
  frame->width = shape.width;
  frame->height = shape.height;
  frame->format = AV_PIX_FMT_YUV420P;
  if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::runtime_error("no frame");
  std::unique_ptr<AVPacket, Free> packet(av_packet_alloc());
  std::vector<std::vector<std::uint8_t>> units;
  for (int n = 0; n < shape.frames; ++n) {
    // The encoder may still hold a reference to the previous picture's buffer; this gives the
    // frame a copy of its own before it is redrawn.
    if (av_frame_make_writable(frame.get()) < 0) throw std::runtime_error("frame not writable");
    // At width 64 and step 0, x = 15 gives 60 / 64 = 0 and x = 16 gives 1, so each bar is 16
    // pixels wide. A step shifts x by that much per picture and wraps at the right edge.
    for (int y = 0; y < shape.height; ++y)
      for (int x = 0; x < shape.width; ++x)
        frame->data[0][y * frame->linesize[0] + x] = kBars[(x + n * shape.step) % shape.width * 4 / shape.width];
    // Chroma of 128 is neutral, which keeps the bars grey. The planes have half the size, rounded
    // up for odd dimensions.
    for (int plane = 1; plane < 3; ++plane)
      for (int y = 0; y < (shape.height + 1) / 2; ++y)
        std::fill_n(frame->data[plane] + y * frame->linesize[plane], (shape.width + 1) / 2, std::uint8_t{128});
    frame->pts = n;
    if (avcodec_send_frame(encoder.get(), frame.get()) < 0) throw std::runtime_error("encode failed");
    take_packets(*encoder, *packet, units);
  }
  // A null frame tells the encoder that the input has ended, so the second drain collects whatever
  // it still held.
  avcodec_send_frame(encoder.get(), nullptr);
  take_packets(*encoder, *packet, units);
  return units;
}

}  // namespace phone_decode::testing
