#include "video/av_decoder.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <limits>
#include <mutex>
#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
}

#include "base/open_file.hpp"
#include "base/owned_fd.hpp"
#include "nv12_copy.hpp"
#include "read_at.hpp"
#include "video/mp4.hpp"

namespace video::av {
namespace {

constexpr std::string_view kDecoderName = "libavcodec software";
constexpr std::uint8_t kStartCode[4] = {0, 0, 0, 1};

std::string av_text(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

struct CodecDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// The parameter sets between the 00 00 00 01 markers, empty pieces skipped.
std::vector<std::span<const std::uint8_t>> split_params(std::span<const std::uint8_t> params) {
  std::vector<std::span<const std::uint8_t>> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= params.size(); ++i) {
    const bool marker = i + 4 <= params.size() && std::equal(kStartCode, kStartCode + 4, params.begin() + i);
    if (!marker && i != params.size()) continue;
    if (i > start) pieces.push_back(params.subspan(start, i - start));
    start = i + 4;
    if (marker) i += 3;
  }
  return pieces;
}

// Rewrites a sample of length-prefixed NAL units into Annex B (each unit
// after 00 00 00 01), the form the decoder takes with Annex B parameter
// sets; a length running past the sample ends it.
void to_annex_b(std::span<const std::uint8_t> sample, std::size_t length_size, std::vector<std::uint8_t>& out) {
  out.clear();
  std::size_t at = 0;
  while (at + length_size <= sample.size()) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < length_size; ++i) length = (length << 8) | sample[at + i];
    at += length_size;
    length = std::min(length, sample.size() - at);
    out.insert(out.end(), kStartCode, kStartCode + 4);
    out.insert(out.end(), sample.begin() + static_cast<std::ptrdiff_t>(at),
               sample.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
}

struct Out {
  FramePtr picture;
  std::int64_t pts = 0;
  std::int64_t duration = 0;
};

}  // namespace

struct AvDecoder::State {
  mp4::Track track;
  std::vector<std::int64_t> suffix_min;  // n + 1 entries: the smallest pts of samples i … n − 1
  std::vector<std::uint8_t> read_buffer;
  std::vector<std::uint8_t> packet_bytes;
  VideoInfo info;
  std::unique_ptr<AVCodecContext, CodecDeleter> codec;
  std::unique_ptr<AVPacket, PacketDeleter> packet;
  // Pictures received and not yet handed out. libavcodec hands them back on
  // the calling thread, so the queue needs no lock.
  std::vector<Out> queue;
  std::size_t next_sample = 0;
  std::int64_t skip_before = 0;
  bool draining = false;  // the end was signalled to the codec; a seek flushes it
  base::OwnedFd file;
  std::uint64_t file_length = 0;
  bool first_picture = false;
  Nv12Copier copier;

  // Receives every picture the codec holds ready into the queue.
  std::expected<void, Error> receive() {
    for (;;) {
      FramePtr picture(av_frame_alloc());
      if (!picture) return std::unexpected(Error::decode("wait for frames: " + av_text(AVERROR(ENOMEM))));
      const int status = avcodec_receive_frame(codec.get(), picture.get());
      if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return {};
      if (status == AVERROR_INVALIDDATA) continue;  // a picture that failed to decode gives nothing
      if (status < 0) return std::unexpected(Error::decode("wait for frames: " + av_text(status)));
      const std::int64_t pts = picture->pts != AV_NOPTS_VALUE ? picture->pts : picture->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) continue;
      const std::int64_t duration = picture->pkt_duration;
      queue.push_back({std::move(picture), pts, duration});
    }
  }

  // Submits one sample; a sample the codec refuses gives no picture.
  std::expected<void, Error> submit(const mp4::Sample& sample) {
    if (!(sample.offset <= file_length && sample.size <= file_length - sample.offset)) {
      return std::unexpected(Error::decode(fmt::format("read sample: {}", kShortRead)));
    }
    const std::span<std::uint8_t> bytes(read_buffer.data(), sample.size);
    if (auto read = read_exact_at(file.get(), sample.offset, bytes); !read) {
      return std::unexpected(Error::decode("read sample: " + read.error()));
    }
    to_annex_b(bytes, track.nal_length_size, packet_bytes);
    av_packet_unref(packet.get());
    packet->data = packet_bytes.data();
    packet->size = static_cast<int>(packet_bytes.size());
    packet->pts = sample.pts;
    packet->dts = AV_NOPTS_VALUE;
    packet->duration = sample.duration;
    if (sample.sync) packet->flags |= AV_PKT_FLAG_KEY;
    (void)avcodec_send_packet(codec.get(), packet.get());
    return receive();
  }

  // Signals the end to the codec and receives what it still holds.
  std::expected<void, Error> drain() {
    draining = true;
    (void)avcodec_send_packet(codec.get(), nullptr);
    return receive();
  }

  // The waiting picture to hand out now, if any: the smallest pts, when no
  // sample still to submit can come before it.
  std::optional<Out> take_ready() {
    if (queue.empty()) return std::nullopt;
    auto smallest = std::ranges::min_element(queue, {}, &Out::pts);
    // Once every sample is in, only after the codec gave up what it held.
    const bool all_submitted = next_sample >= track.samples.size();
    if (all_submitted ? !draining : smallest->pts >= suffix_min[next_sample]) return std::nullopt;
    Out out = std::move(*smallest);
    *smallest = std::move(queue.back());
    queue.pop_back();
    return out;
  }
};

AvDecoder::AvDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
AvDecoder::~AvDecoder() = default;

std::expected<std::unique_ptr<AvDecoder>, Error> AvDecoder::open(const std::filesystem::path& path) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  auto track = mp4::open(path);
  if (!track) return std::unexpected(Error::open(track.error()));
  auto state = std::make_unique<State>();
  auto file = base::open_regular(path);
  if (!file) return std::unexpected(Error::open(file.error().about(path)));
  state->file = std::move(*file);
  struct stat stat_info {};
  if (::fstat(state->file.get(), &stat_info) != 0) {
    return std::unexpected(Error::open(fmt::format("{}: {}", path.string(), std::strerror(errno))));
  }
  state->file_length = static_cast<std::uint64_t>(stat_info.st_size);
  if (split_params(track->params).empty()) return std::unexpected(Error::open("no parameter sets"));

  const AVCodec* decoder = avcodec_find_decoder(track->hevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
  if (!decoder) {
    return std::unexpected(Error::open("decompression session: " + av_text(AVERROR_DECODER_NOT_FOUND)));
  }
  state->codec.reset(avcodec_alloc_context3(decoder));
  state->packet.reset(av_packet_alloc());
  if (!state->codec || !state->packet) {
    return std::unexpected(Error::open("format description: " + av_text(AVERROR(ENOMEM))));
  }
  AVCodecContext& codec = *state->codec;
  codec.extradata = static_cast<std::uint8_t*>(av_mallocz(track->params.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!codec.extradata) return std::unexpected(Error::open("format description: " + av_text(AVERROR(ENOMEM))));
  std::memcpy(codec.extradata, track->params.data(), track->params.size());
  codec.extradata_size = static_cast<int>(track->params.size());
  codec.pkt_timebase = {1, 10'000'000};
  // Slice threads only: frame threads would hold pictures back across
  // submissions, and each sample's pictures must be out before the next.
  codec.thread_type = FF_THREAD_SLICE;
  codec.thread_count = 0;
  if (const int status = avcodec_open2(&codec, decoder, nullptr); status < 0) {
    return std::unexpected(Error::open("decompression session: " + av_text(status)));
  }

  const auto& samples = track->samples;
  state->suffix_min.assign(samples.size() + 1, std::numeric_limits<std::int64_t>::max());
  for (std::size_t i = samples.size(); i-- > 0;) state->suffix_min[i] = std::min(samples[i].pts, state->suffix_min[i + 1]);
  // Sized for the largest sample that lies inside the file: one past its end
  // fails when read, before anything of its size is allocated.
  std::uint32_t largest = 0;
  for (const mp4::Sample& sample : samples) {
    if (sample.offset <= state->file_length && sample.size <= state->file_length - sample.offset) {
      largest = std::max(largest, sample.size);
    }
  }
  state->read_buffer.assign(largest, 0);

  VideoInfo& info = state->info;
  info.decoder = kDecoderName;
  info.duration = track->duration;
  info.start = samples.front().pts;
  info.width = track->width & ~1u;
  info.height = track->height & ~1u;
  info.fps_num = track->fps_num;
  info.fps_den = track->fps_den;
  info.bt709 = track->height >= 720;
  info.has_audio = track->has_audio;
  state->skip_before = samples.front().pts;
  state->track = std::move(*track);
  return std::unique_ptr<AvDecoder>(new AvDecoder(std::move(state)));
}

VideoInfo AvDecoder::info() const { return state_->info; }

std::expected<void, Error> AvDecoder::seek(std::int64_t time) {
  State& s = *state_;
  const auto& samples = s.track.samples;
  std::size_t chosen = 0;
  std::optional<std::int64_t> best;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i].sync && samples[i].pts <= time && (!best || samples[i].pts >= *best)) {
      best = samples[i].pts;
      chosen = i;
    }
  }
  avcodec_flush_buffers(s.codec.get());
  s.draining = false;
  s.queue.clear();
  s.next_sample = chosen;
  s.skip_before = samples[chosen].pts;
  return {};
}

std::expected<std::optional<backend::Picture>, Error> AvDecoder::next(std::vector<std::uint8_t>& frame) {
  State& s = *state_;
  const auto& samples = s.track.samples;
  for (;;) {
    if (auto out = s.take_ready()) {
      auto copied = s.copier.copy(*out->picture, s.info.width, s.info.height, frame);
      if (!copied) return std::unexpected(Error::decode(copied.error()));
      if (!s.first_picture) {
        s.first_picture = true;
        s.info.start = out->pts;
      }
      return backend::Picture{out->pts, out->duration};
    }
    if (s.next_sample >= samples.size()) {
      if (s.draining) return std::nullopt;
      if (auto drained = s.drain(); !drained) return std::unexpected(drained.error());
      continue;
    }
    const mp4::Sample& sample = samples[s.next_sample++];
    if ((!sample.sync && sample.pts < s.skip_before) || sample.size == 0) continue;
    if (auto submitted = s.submit(sample); !submitted) return std::unexpected(submitted.error());
  }
}

}  // namespace video::av
