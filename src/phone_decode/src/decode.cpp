/*
 * Turns queued H.264 access units into BGRA pictures in a lane's store. Each unit is split into
 * its parameter sets and the rest; sets that differ from the current ones open a fresh FFmpeg
 * decoder, and the rest is decoded, every finished picture being converted into a ring surface and
 * published. At the start and after an error, units without a key frame are passed over and a key
 * frame is asked for through the store. Packet, picture and output are made once and reused for
 * the whole run.
 */
#include "phone_decode/decode.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

#include "base/log.hpp"
#include "phone_decode/bgra.hpp"
#include "phone_decode/nal.hpp"

namespace phone_decode {
namespace {

constexpr std::array<std::uint8_t, 4> kStartCode{0, 0, 0, 1};
constexpr std::uint8_t kIdr = 5, kSps = 7, kPps = 8, kDelimiter = 9;

using Bytes = std::vector<std::uint8_t>;

struct ContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

void append_nal(Bytes& out, std::span<const std::uint8_t> nal) {
  out.insert(out.end(), kStartCode.begin(), kStartCode.end());
  out.insert(out.end(), nal.begin(), nal.end());
}

std::string no_decoder(int status) { return fmt::format("{} ({})", kNoDecoder, status); }

// A decoder made from one pair of parameter sets.
struct Session {
  Bytes sps, pps;
  std::unique_ptr<AVCodecContext, ContextFree> context;
};

// Passes both sets to FFmpeg as extradata in Annex B form, so the samples decoded later need not
// carry them. The session keeps its own copy of the sets for comparison with those of later units.
std::expected<Session, std::string> open_session(Bytes sps, Bytes pps) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!codec) return std::unexpected(no_decoder(AVERROR_DECODER_NOT_FOUND));
  std::unique_ptr<AVCodecContext, ContextFree> context(avcodec_alloc_context3(codec));
  if (!context) return std::unexpected(no_decoder(AVERROR(ENOMEM)));
  Bytes header;
  append_nal(header, sps);
  append_nal(header, pps);
  // The context owns this buffer and frees it with itself, so it must come from FFmpeg's
  // allocator; the zeroed padding is there because FFmpeg's readers may run past the end.
  context->extradata = static_cast<std::uint8_t*>(av_mallocz(header.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!context->extradata) return std::unexpected(no_decoder(AVERROR(ENOMEM)));
  std::copy(header.begin(), header.end(), context->extradata);
  context->extradata_size = static_cast<int>(header.size());
  // Every picture out before the next unit comes in; errors reported, not hidden.
  context->flags |= AV_CODEC_FLAG_LOW_DELAY;
  // Frame threading would hold pictures back, by about one for each extra thread.
  context->thread_count = 1;
  // Damaged input then fails the decode call, which is what sends the main loop back to waiting
  // for a key frame.
  context->err_recognition |= AV_EF_EXPLODE;
  if (const int opened = avcodec_open2(context.get(), codec, nullptr); opened < 0) {
    // Only this status blames the stream; every other one is reported as a missing decoder.
    if (opened == AVERROR_INVALIDDATA)
      return std::unexpected(fmt::format("phone stream has a bad H264 header ({})", opened));
    return std::unexpected(no_decoder(opened));
  }
  return Session{std::move(sps), std::move(pps), std::move(context)};
}

// An access unit taken apart: the parameter sets it carries and the rest.
struct Parts {
  std::optional<Bytes> sps, pps;
  Bytes sample;
  bool key = false;
};

// Sets and delimiters stay out of the sample, so a unit made only of them yields an empty one. If
// a set occurs twice, the last one counts.
Parts take_apart(std::span<const std::uint8_t> bytes) {
  Parts parts;
  // A 3-byte start code grows to 4 bytes when rewritten; the slack covers 16 of those before the
  // vector has to grow.
  parts.sample.reserve(bytes.size() + 16);
  for (const auto nal : split_nal(bytes)) {
    switch (nal_type(nal)) {
      case kSps: parts.sps.emplace(nal.begin(), nal.end()); break;
      case kPps: parts.pps.emplace(nal.begin(), nal.end()); break;
      case kDelimiter: break;
      default:
        append_nal(parts.sample, nal);
        parts.key = parts.key || nal_type(nal) == kIdr;
    }
  }
  return parts;
}

// Stores decoded pictures in surfaces of its own ring, one ring per size.
class Output {
 public:
  explicit Output(PhoneShared& store) : store_(store) {}

  // Dropped means the ring is merely exhausted for now and decoding goes on; NoSurface ends the
  // run.
  enum class Stored { Yes, Dropped, NoSurface };
  Stored store(const AVFrame& picture) {
    const long width = picture.width, height = picture.height;
    // A picture of another size replaces the ring; surfaces of the old size are not reused.
    if (!ring_ || ring_->width() != width || ring_->height() != height) ring_ = camcore::SurfaceRing::make(width, height);
    if (!ring_) return Stored::NoSurface;
    auto surface = ring_->acquire();
    // Every surface still held by the store and its readers: this picture is skipped.
    if (!surface) return ring_->inUse() >= camcore::SurfaceRing::depth ? Stored::Dropped : Stored::NoSurface;
    auto& target = **surface;
    // A failed conversion counts as a missing surface, and nothing is published.
    if (!converter_.convert(picture, target.data(), static_cast<std::size_t>(target.stride()))) return Stored::NoSurface;
    store_.store(std::move(*surface), Size{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
    return Stored::Yes;
  }

 private:
  PhoneShared& store_;
  std::optional<camcore::SurfaceRing> ring_;
  BgraConverter converter_;
};

struct Decoded {
  bool ok = true;
  bool no_surface = false;
};

// Sends one sample and takes out every picture it yields. The caller's sample grows by the padding
// FFmpeg requires, which the packet size leaves out.
Decoded decode(AVCodecContext& context, Bytes& sample, std::int64_t pts, AVPacket& packet, AVFrame& picture,
               Output& output) {
  sample.resize(sample.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  packet.data = sample.data();
  packet.size = static_cast<int>(sample.size() - AV_INPUT_BUFFER_PADDING_SIZE);
  packet.pts = pts;
  const int sent = avcodec_send_packet(&context, &packet);
  // The packet only borrowed the sample's bytes; it outlives them, so it must not keep the
  // pointer.
  packet.data = nullptr;
  packet.size = 0;
  Decoded result{sent >= 0, false};
  // Drains even when sending failed, so pictures that are already finished still come out.
  for (;;) {
    const int received = avcodec_receive_frame(&context, &picture);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
    if (received < 0) {
      result.ok = false;
      break;
    }
    // A dropped picture is no error: the decoder has its own reference pictures, so later ones
    // still decode.
    if (output.store(picture) == Output::Stored::NoSurface) result.no_surface = true;
    av_frame_unref(&picture);
  }
  return result;
}

void note_decode_time(phone_rx::LaneStats& stats, std::chrono::nanoseconds took) {
  const auto ns = static_cast<std::uint64_t>(std::max<std::int64_t>(took.count(), 0));
  stats.decode_ns.fetch_add(ns, std::memory_order_relaxed);
  stats.decodes.fetch_add(1, std::memory_order_relaxed);
  auto max = stats.decode_max_ns.load(std::memory_order_relaxed);
  // A failed exchange reloads max, so the loop ends as soon as this value is stored or a larger
  // one is already there.
  while (ns > max && !stats.decode_max_ns.compare_exchange_weak(max, ns, std::memory_order_relaxed)) {
  }
}

}  // namespace

// Runs on the calling thread until the queue ends, which is success, or until no decoder or
// surface can be had, which is returned as the error text.
std::expected<void, std::string> run(Queue& queue, PhoneShared& store, const std::function<void()>& session_opened) {
  base::log_info("phone decoder: FFmpeg H.264 ready");
  std::optional<Session> session;
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> picture(av_frame_alloc());
  if (!packet || !picture) return std::unexpected(no_decoder(AVERROR(ENOMEM)));
  Output output(store);
  // True at the start and after a failed decode: slices that refer to earlier pictures are useless
  // until a key frame comes.
  bool waiting = true;
  bool no_surface = false;
  while (auto unit = queue.recv()) {
    Parts parts = take_apart(unit->bytes);
    // Both sets must arrive in the same unit. Phones repeat them before key frames, so identical
    // ones keep the open decoder and its reference pictures.
    if (parts.sps && parts.pps && (!session || session->sps != *parts.sps || session->pps != *parts.pps)) {
      session.reset();
      auto opened = open_session(std::move(*parts.sps), std::move(*parts.pps));
      if (!opened) return std::unexpected(std::move(opened.error()));
      session.emplace(std::move(*opened));
      if (session_opened) session_opened();
    }
    // A surface failure noted while decoding one unit ends the run when the next unit is received.
    if (no_surface) return std::unexpected(std::string(kNoDecoder));
    if ((!parts.key && waiting) || !session) {
      // Raised again for every skipped unit, because the packet reader clears the flag when it
      // takes it.
      store.want_key.store(true);
      continue;
    }
    // Sets or a delimiter alone, with a decoder running: nothing to decode and no reason to ask
    // for a key frame.
    if (parts.sample.empty()) continue;
    const auto started = std::chrono::steady_clock::now();
    const Decoded decoded = decode(*session->context, parts.sample, unit->pts, *packet, *picture, output);
    note_decode_time(store.stats, std::chrono::steady_clock::now() - started);
    no_surface = no_surface || decoded.no_surface;
    waiting = !decoded.ok;
    if (!decoded.ok) store.want_key.store(true);
  }
  return {};
}

}  // namespace phone_decode
