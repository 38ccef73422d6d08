/*
 * Describes the camera's formats and buffers to PipeWire as SPA pods and writes frames into the
 * buffers that result. The stream offers the pods of offered_formats, passes the consumers' choice
 * to parse_format, answers it with buffer_params and header_meta, and then calls fill for each
 * frame. The layout is worked out twice, in buffer_params and in fill, and the two must agree. The
 * pods lie in the caller's builder storage, which must outlive their use.
 */
#include "pipewire_format.hpp"

#include <spa/param/buffers.h>
#include <spa/param/video/format-utils.h>

#include <cstring>

#include "camcore/config.hpp"
#include "camcore/scale.hpp"
#include "vcam_core/nv12.hpp"

namespace lensport::pipewire {
namespace {

// Buffers in flight between the node and its consumers: enough that a
// consumer may hold a frame or two while the next ones are written, and more
// than the frames a reader may keep, so that at the device's rate a buffer
// taken back from a consumer that keeps them all is always old enough.
constexpr int kBuffers = 8, kMinBuffers = 3;

// Rows are packed without padding: a width of 1280 gives 5120 bytes.
std::size_t bgrx_stride(const VideoFormat& format) { return static_cast<std::size_t>(format.width) * 4; }

// Looks at the size only; parse_format has settled the pixel format before it asks.
bool offered(const VideoFormat& format) {
  return camcore::CamFormats::index(format.width, format.height).has_value();
}

}  // namespace

std::vector<const spa_pod*> offered_formats(spa_pod_builder& builder) {
  std::vector<const spa_pod*> params;
  for (const auto& size : camcore::CamFormats::all) {
    spa_rectangle rect{static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height)};
    spa_fraction rate{static_cast<std::uint32_t>(size.fps), 1};
    // In an enum choice the first value is the default and the alternatives follow, so BGRx stands
    // there twice and the count is 3 for two formats.
    params.push_back(static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat,                              //
        SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),                              //
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),                          //
        SPA_FORMAT_VIDEO_format,                                                             //
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_NV12),
        SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&rect),                                     //
        SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate))));
  }
  return params;
}

std::optional<VideoFormat> parse_format(const spa_pod* format) {
  // PipeWire passes a null format when the link's format is cleared; the caller then holds no
  // format and writes no frames.
  if (!format) return std::nullopt;
  std::uint32_t mediaType = 0, mediaSubtype = 0;
  if (spa_format_parse(format, &mediaType, &mediaSubtype) < 0 || mediaType != SPA_MEDIA_TYPE_video ||
      mediaSubtype != SPA_MEDIA_SUBTYPE_raw)
    return std::nullopt;
  spa_video_info_raw raw{};
  if (spa_format_video_raw_parse(format, &raw) < 0) return std::nullopt;
  // Starts as BGRx, so only NV12 has to change it; a third pixel format ends in nullopt below.
  VideoFormat parsed{raw.size.width, raw.size.height, Pixels::bgrx};
  if (raw.format == SPA_VIDEO_FORMAT_NV12) {
    parsed.pixels = Pixels::nv12;
  } else if (raw.format != SPA_VIDEO_FORMAT_BGRx) {
    return std::nullopt;
  }
  if (!offered(parsed)) return std::nullopt;
  return parsed;
}

const spa_pod* buffer_params(spa_pod_builder& builder, const VideoFormat& format) {
  // NV12 comes as two planes, each its own block: luma, then half as many
  // rows of interleaved chroma of the same stride.
  const bool nv12 = format.pixels == Pixels::nv12;
  const auto stride = nv12 ? static_cast<std::size_t>(format.width) : bgrx_stride(format);
  // One size serves every block, so it is that of the largest. At 1280x720, BGRx asks for 5120 *
  // 720 = 3686400 bytes; NV12 asks for 921600 per block, of which chroma fills half.
  const auto size = stride * static_cast<std::size_t>(format.height);
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,                      //
      SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(kBuffers, kMinBuffers, 16),  //
      SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(nv12 ? 2 : 1),                            //
      SPA_PARAM_BUFFERS_size, SPA_POD_Int(static_cast<int>(size)),                    //
      SPA_PARAM_BUFFERS_stride, SPA_POD_Int(static_cast<int>(stride)),                //
      SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
}

const spa_pod* header_meta(spa_pod_builder& builder) {
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta,  //
      SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),     //
      SPA_PARAM_META_size, SPA_POD_Int(static_cast<int>(sizeof(spa_meta_header)))));
}

// On false the chunks are left as they were; the caller then sets their sizes to 0 and still
// queues the buffer.
bool fill(spa_buffer& buffer, const VideoFormat& format, const camcore::SharedSurface& frame,
          std::vector<std::uint8_t>& scratch) {
  const bool nv12 = format.pixels == Pixels::nv12;
  const std::uint32_t planes = nv12 ? 2 : 1;
  if (buffer.n_datas < planes) return false;
  const auto rows = static_cast<std::size_t>(format.height);
  // The second entries describe the chroma plane and are used for NV12 only: at 1280x720, 1280 *
  // 720 / 2 = 460800 bytes.
  const std::size_t strides[2] = {nv12 ? static_cast<std::size_t>(format.width) : bgrx_stride(format),
                                  static_cast<std::size_t>(format.width)};
  const std::size_t sizes[2] = {strides[0] * rows, strides[1] * rows / 2};
  // Every plane is checked before the first byte is written.
  for (std::uint32_t i = 0; i < planes; ++i)
    if (!buffer.datas[i].data || buffer.datas[i].maxsize < sizes[i]) return false;

  // The picture at the node's size: the served frame itself, or scaled into
  // the buffer (BGRx) or into `scratch` on the way to NV12.
  camcore::BgraView picture{frame.data(), frame.width(), frame.height(), frame.stride()};
  const bool sameSize = frame.width() == format.width && frame.height() == format.height;
  auto* out = static_cast<std::uint8_t*>(buffer.datas[0].data);
  if (!sameSize) {
    const long stride = format.width * 4;
    std::uint8_t* into = out;
    // An NV12 luma block is only sure to hold a quarter of the BGRx picture's bytes, so the scaled
    // picture can't pass through it.
    if (nv12) {
      scratch.resize(static_cast<std::size_t>(stride) * rows);
      into = scratch.data();
    }
    if (!camcore::scale_letterboxed(picture, {into, format.width, format.height, stride})) return false;
    // From here on the scaled picture stands in for the frame, so the NV12 conversion needs no
    // case of its own for it.
    picture = {into, format.width, format.height, stride};
  }
  if (nv12) {
    vcam_core::bgra_to_nv12_planes({picture.data, static_cast<std::size_t>(picture.stride)},
                                   static_cast<std::uint32_t>(format.width), static_cast<std::uint32_t>(format.height),
                                   {out, strides[0]}, {static_cast<std::uint8_t*>(buffer.datas[1].data), strides[1]});
  } else if (sameSize) {
    // Copied row by row because the frame's stride may be wider than the buffer's. A scaled BGRx
    // picture is already in place and needs no copy.
    const auto rowBytes = bgrx_stride(format);
    for (std::size_t r = 0; r < rows; ++r)
      std::memcpy(out + r * rowBytes, frame.data() + r * static_cast<std::size_t>(frame.stride()), rowBytes);
  }
  // The chunks tell the consumer which bytes are valid, with the strides the planes were really
  // written in.
  for (std::uint32_t i = 0; i < planes; ++i) {
    auto* chunk = buffer.datas[i].chunk;
    chunk->offset = 0;
    chunk->size = static_cast<std::uint32_t>(sizes[i]);
    chunk->stride = static_cast<std::int32_t>(strides[i]);
    chunk->flags = SPA_CHUNK_FLAG_NONE;
  }
  return true;
}

}  // namespace lensport::pipewire
