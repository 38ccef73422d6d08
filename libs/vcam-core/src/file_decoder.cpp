#include "vcam_core/file_decoder.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "base/open_file.hpp"

namespace vcam_core {
namespace {

constexpr AVRational k100ns{1, 10'000'000};

std::string av_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// A time of `base` in 100 ns units, halves away from zero.
std::int64_t to_100ns(std::int64_t value, AVRational base) {
  return av_rescale_q_rnd(value, base, k100ns, static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

// Failures come back as our own messages; FFmpeg's own lines would only
// repeat them on standard error.
void quiet_ffmpeg() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

bool is_full_range(const AVCodecParameters& par) {
  const auto format = static_cast<AVPixelFormat>(par.format);
  return par.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P ||
         format == AV_PIX_FMT_YUVJ444P;
}

// The CbCr plane of NV12: half width and half height, rounded up, two bytes a sample.
std::size_t chroma_row_bytes(std::uint32_t width) { return std::size_t{(width + 1) / 2} * 2; }
std::size_t chroma_rows(std::uint32_t height) { return (height + 1) / 2; }

// NV12 frames carry the file's own range; the frame's consumer is told which.
void keep_range(SwsContext* sws) {
  int* inverse = nullptr;
  int* table = nullptr;
  int source_range = 0, target_range = 0, brightness = 0, contrast = 0, saturation = 0;
  if (sws_getColorspaceDetails(sws, &inverse, &source_range, &table, &target_range, &brightness, &contrast,
                               &saturation) < 0 ||
      source_range == target_range)
    return;
  sws_setColorspaceDetails(sws, inverse, source_range, table, source_range, brightness, contrast, saturation);
}

// The first video track that is not a cover picture (an audio file's); -1 when there is none.
int video_track(const AVFormatContext& format) {
  for (unsigned i = 0; i < format.nb_streams; ++i) {
    const AVStream* s = format.streams[i];
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
      return static_cast<int>(i);
  }
  return -1;
}

// The file's header alone names its video track's codec and size.
bool header_names_video(const AVFormatContext& format) {
  if (format.ctx_flags & AVFMTCTX_NOHEADER) return false;
  const int track = video_track(format);
  if (track < 0) return false;
  const AVCodecParameters& par = *format.streams[track]->codecpar;
  return par.codec_id != AV_CODEC_ID_NONE && par.width > 0 && par.height > 0;
}

// Checked before the demuxer opens it, which would wait on a named pipe.
bool readable_file(const std::string& path) { return base::open_regular(path).has_value(); }

}  // namespace

struct FileDecoder::Av {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  // The scaler's destination, in the caller's layout. Its vector loops write
  // whole blocks, past the end of a row whose length is not a multiple of the
  // block, so they write into FFmpeg's own padded frame and never into the
  // caller's packed rows.
  AVFrame* converted = nullptr;
  SwsContext* sws = nullptr;
  int stream = -1;
  AVRational time_base{0, 1};

  ~Av() {
    sws_freeContext(sws);
    av_frame_free(&converted);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

FileDecoder::FileDecoder() : av_(std::make_unique<Av>()) {}
FileDecoder::~FileDecoder() = default;

std::expected<std::unique_ptr<FileDecoder>, std::string> FileDecoder::open(const std::string& path,
                                                                         FrameLayout layout) {
  if (!readable_file(path)) return std::unexpected("file not found or not readable: " + path);
  quiet_ffmpeg();
  std::unique_ptr<FileDecoder> d(new FileDecoder());
  Av& av = *d->av_;

  // Only the file protocol, for this file and anything it refers to.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + path;
  const int opened = avformat_open_input(&av.format, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return std::unexpected("cannot read media: " + av_text(opened));
  // Probing decodes frames of its own before the first one is read, a good
  // part of a clip's start. BGRA frames are converted from each decoded frame's own
  // pixel format, so a file whose header names its video track's codec and
  // size (MP4, Matroska) needs none; NV12 frames tell the file's colour,
  // which only probing may find.
  if (layout == FrameLayout::Nv12 || !header_names_video(*av.format)) {
    if (const int found = avformat_find_stream_info(av.format, nullptr); found < 0)
      return std::unexpected("cannot read media: " + av_text(found));
  }
  av.stream = video_track(*av.format);
  if (av.stream < 0) return std::unexpected("no video track in " + path);
  const AVStream* stream = av.format->streams[av.stream];
  const AVCodecParameters* par = stream->codecpar;
  if (par->width <= 0 || par->height <= 0) return std::unexpected(std::string("video track has no size"));
  if (par->width > static_cast<int>(kMaxSide) || par->height > static_cast<int>(kMaxSide) ||
      av_image_check_size(static_cast<unsigned>(par->width), static_cast<unsigned>(par->height), 0, nullptr) < 0)
    return std::unexpected(fmt::format("video track is too large: {}x{}", par->width, par->height));
  d->width_ = static_cast<std::uint32_t>(par->width);
  d->height_ = static_cast<std::uint32_t>(par->height);
  d->layout_ = layout;
  d->bt709_ = par->color_space == AVCOL_SPC_BT709;
  d->full_range_ = is_full_range(*par);
  av.time_base = stream->time_base;
  if (av.format->duration != AV_NOPTS_VALUE) {
    const std::int64_t duration = to_100ns(av.format->duration, AVRational{1, AV_TIME_BASE});
    d->duration_100ns_ = duration < 1 ? 0 : static_cast<std::uint64_t>(duration);
  }

  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return std::unexpected(fmt::format("cannot read media: no decoder for {}", avcodec_get_name(par->codec_id)));
  av.codec = avcodec_alloc_context3(codec);
  av.packet = av_packet_alloc();
  av.frame = av_frame_alloc();
  av.converted = av_frame_alloc();
  if (!av.codec || !av.packet || !av.frame || !av.converted)
    return std::unexpected(std::string("cannot read media: out of memory"));
  av.converted->width = par->width;
  av.converted->height = par->height;
  av.converted->format = layout == FrameLayout::Nv12 ? AV_PIX_FMT_NV12 : AV_PIX_FMT_BGRA;
  // Rows aligned for the widest vectors this processor has, as FFmpeg pads them.
  if (const int allocated = av_frame_get_buffer(av.converted, static_cast<int>(av_cpu_max_align())); allocated < 0)
    return std::unexpected("cannot read media: " + av_text(allocated));
  if (const int copied = avcodec_parameters_to_context(av.codec, par); copied < 0)
    return std::unexpected("cannot read media: " + av_text(copied));
  av.codec->thread_count = 1;  // no threads of the codec's own
  if (const int started = avcodec_open2(av.codec, codec, nullptr); started < 0)
    return std::unexpected("cannot start reading: " + av_text(started));
  d->started_ = true;
  return d;
}

std::uint64_t FileDecoder::frame_bytes() const {
  if (layout_ == FrameLayout::Bgra) return std::uint64_t{width_} * height_ * 4;
  return std::uint64_t{width_} * height_ + chroma_row_bytes(width_) * chroma_rows(height_);
}

std::expected<void, std::string> FileDecoder::start_reading(std::uint64_t position_100ns) {
  started_ = false;
  first_of_file_ = false;
  read_on_after_.reset();
  Av& av = *av_;
  const auto target = static_cast<std::int64_t>(std::min<std::uint64_t>(position_100ns, INT64_MAX));
  const std::int64_t ts = av_rescale_q_rnd(target, k100ns, av.time_base, AV_ROUND_DOWN);
  if (const int sought = av_seek_frame(av.format, av.stream, ts, AVSEEK_FLAG_BACKWARD); sought < 0)
    return std::unexpected("cannot start reading: " + av_text(sought));
  avcodec_flush_buffers(av.codec);
  flushed_ = false;
  skip_before_ = position_100ns;
  started_ = true;
  return {};
}

std::expected<void, std::string> FileDecoder::seek(std::uint64_t position_100ns) {
  if (duration_100ns_ != 0 && position_100ns > duration_100ns_) position_100ns = duration_100ns_;
  return start_reading(position_100ns);
}

std::expected<std::optional<std::uint64_t>, std::string> FileDecoder::next_frame(std::span<std::uint8_t> out) {
  if (out.size() < frame_bytes()) return std::unexpected(fmt::format("buffer too small: {} < {}", out.size(), frame_bytes()));
  if (!started_) return std::unexpected(std::string("decoder not started"));
  if (first_of_file_) {
    first_of_file_ = false;
    return first_frame_alone(out);
  }
  if (const std::optional<std::uint64_t> shown = std::exchange(read_on_after_, std::nullopt)) {
    // Once more from the first frame's key frame, that frame itself passed over.
    if (auto restarted = start_reading(*shown + 1); !restarted)
      return std::unexpected("decode failed: " + restarted.error());
  }
  return decode_one(out);
}

std::expected<std::optional<std::uint64_t>, std::string> FileDecoder::decode_one(std::span<std::uint8_t> out) {
  Av& av = *av_;
  while (true) {
    const int received = avcodec_receive_frame(av.codec, av.frame);
    if (received == AVERROR_EOF) return std::nullopt;
    if (received == 0) {
      const std::int64_t pts = frame_time();
      // Frames before a seek target are decoded only to reach it. (Without a
      // target, frames of negative time open the file with time 0.)
      if (skip_before_ != 0 && std::cmp_less(pts, skip_before_)) {
        av_frame_unref(av.frame);
        continue;
      }
      return deliver(out, pts);
    }
    if (received != AVERROR(EAGAIN)) return std::unexpected("decode failed: " + av_text(received));

    const int read = av_read_frame(av.format, av.packet);
    if (read == AVERROR_EOF) {
      if (flushed_) return std::nullopt;
      flushed_ = true;
      avcodec_send_packet(av.codec, nullptr);  // drains the frames the codec still holds
      continue;
    }
    if (read < 0) return std::unexpected("decode failed: " + av_text(read));
    const bool ours = av.packet->stream_index == av.stream;
    const int sent = ours ? avcodec_send_packet(av.codec, av.packet) : 0;
    av_packet_unref(av.packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) return std::unexpected("decode failed: " + av_text(sent));
  }
}

std::expected<std::optional<std::uint64_t>, std::string> FileDecoder::first_frame_alone(std::span<std::uint8_t> out) {
  Av& av = *av_;
  int read = 0;
  while ((read = av_read_frame(av.format, av.packet)) >= 0 && av.packet->stream_index != av.stream)
    av_packet_unref(av.packet);
  if (read >= 0) {
    const bool key = (av.packet->flags & AV_PKT_FLAG_KEY) != 0;
    const int sent = key ? avcodec_send_packet(av.codec, av.packet) : -1;
    av_packet_unref(av.packet);
    if (sent >= 0 && avcodec_send_packet(av.codec, nullptr) >= 0 && avcodec_receive_frame(av.codec, av.frame) == 0) {
      auto shown = deliver(out, frame_time());
      if (shown && *shown) read_on_after_ = **shown;
      return shown;
    }
  }
  // Not a key frame that stands alone: read from the start as usual.
  if (auto restarted = start_reading(0); !restarted) return std::unexpected("decode failed: " + restarted.error());
  return decode_one(out);
}

std::int64_t FileDecoder::frame_time() const {
  const AVFrame& frame = *av_->frame;
  return frame.best_effort_timestamp == AV_NOPTS_VALUE ? 0 : to_100ns(frame.best_effort_timestamp, av_->time_base);
}

std::expected<std::optional<std::uint64_t>, std::string> FileDecoder::deliver(std::span<std::uint8_t> out,
                                                                            std::int64_t pts) {
  Av& av = *av_;
  struct Unref {
    AVFrame* f;
    ~Unref() { av_frame_unref(f); }
  } unref{av.frame};
  if (av.frame->width != static_cast<int>(width_) || av.frame->height != static_cast<int>(height_))
    return std::unexpected(fmt::format("frame size {}x{} differs from track size {}x{}", av.frame->width,
                                       av.frame->height, width_, height_));
  av.sws = sws_getCachedContext(av.sws, av.frame->width, av.frame->height,
                                static_cast<AVPixelFormat>(av.frame->format), av.frame->width, av.frame->height,
                                static_cast<AVPixelFormat>(av.converted->format), SWS_BILINEAR, nullptr, nullptr,
                                nullptr);
  if (!av.sws) return std::unexpected(std::string("decoder returned a frame that cannot be converted"));
  if (layout_ == FrameLayout::Nv12) keep_range(av.sws);
  if (sws_scale(av.sws, av.frame->data, av.frame->linesize, 0, av.frame->height, av.converted->data,
                av.converted->linesize) != static_cast<int>(height_))
    return std::unexpected(std::string("frame has no pixels"));
  copy_rows(out);
  return static_cast<std::uint64_t>(pts < 1 ? 0 : pts);
}

void FileDecoder::copy_rows(std::span<std::uint8_t> out) const {
  const AVFrame& converted = *av_->converted;
  const auto copy_plane = [&](int plane, std::size_t row_bytes, std::size_t rows, std::uint8_t* to) {
    const auto stride = static_cast<std::size_t>(converted.linesize[plane]);
    for (std::size_t y = 0; y < rows; ++y)
      std::memcpy(to + y * row_bytes, converted.data[plane] + y * stride, row_bytes);
  };
  if (layout_ == FrameLayout::Bgra) {
    copy_plane(0, std::size_t{width_} * 4, height_, out.data());
    return;
  }
  copy_plane(0, width_, height_, out.data());
  copy_plane(1, chroma_row_bytes(width_), chroma_rows(height_), out.data() + std::size_t{width_} * height_);
}

}  // namespace vcam_core
