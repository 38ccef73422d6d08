// The movie box of an MP4 file: the movie header, the first video track's
// media header, sample entry, parameter sets, edit list and sample table,
// checked in that order (the first failure wins).
#include <numeric>

#include "be_reader.hpp"
#include "boxes.hpp"
#include "picture_decode/side_cap.hpp"
#include "sample_table.hpp"
#include "ticks.hpp"
#include "video/mp4.hpp"

namespace video::mp4 {
namespace {

using Failure = std::unexpected<std::string>;

Failure fail(std::string text) { return Failure(std::move(text)); }
Failure malformed(std::string_view what) { return fail("malformed " + std::string(what)); }

// The largest picture decoded: every decode buffer is sized from the sample
// entry, so a forged size there would cost gigabytes before a picture came.
constexpr picture_decode::SideCap kPictureCap{4096, 4096};

struct Timescaled {
  std::uint32_t timescale = 0;
  std::uint64_t duration = 0;
};

// `mvhd`: version 1 holds a 32-bit timescale at 20 and a 64-bit duration at
// 24, other versions a timescale at 12 and a 32-bit duration at 16.
std::expected<Timescaled, std::string> movie_header(Bytes moov) {
  const auto box = find_box(moov, "mvhd");
  if (!box || box->empty()) return malformed("mvhd");
  const BeReader mvhd(*box);
  const bool v1 = (*box)[0] == 1;
  const auto timescale = mvhd.u32(v1 ? 20 : 12);
  const auto duration = v1 ? mvhd.u64(24) : mvhd.u32(16).transform([](std::uint32_t d) { return std::uint64_t{d}; });
  if (!timescale || *timescale == 0 || !duration) return malformed("mvhd");
  return Timescaled{*timescale, *duration};
}

// `mdhd`: the media timescale, at 20 in version 1 and at 12 otherwise.
std::expected<std::uint32_t, std::string> media_timescale(Bytes mdia) {
  const auto box = find_box(mdia, "mdhd");
  if (!box || box->empty()) return malformed("mdhd");
  const BeReader mdhd(*box);
  const bool v1 = (*box)[0] == 1;
  if (mdhd.size() < (v1 ? 24u : 16u)) return malformed("mdhd");
  const auto timescale = mdhd.u32(v1 ? 20 : 12);
  if (!timescale || *timescale == 0) return malformed("mdhd");
  return *timescale;
}

// The handler type of a `trak`: bytes 8..12 of the first `hdlr` of its first `mdia`.
std::optional<std::string_view> handler_type(Bytes trak) {
  const auto mdia = find_box(trak, "mdia");
  if (!mdia) return std::nullopt;
  const auto hdlr = find_box(*mdia, "hdlr");
  if (!hdlr || hdlr->size() < 12) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(hdlr->data() + 8), 4);
}

// The four type bytes as text, each byte that is not part of valid UTF-8
// replaced by U+FFFD.
std::string type_text(Bytes type) {
  std::string out;
  for (std::size_t i = 0; i < type.size();) {
    const std::uint8_t lead = type[i];
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && i + length <= type.size() && !(lead == 0xC0 || lead == 0xC1 || lead > 0xF4);
    for (std::size_t k = 1; valid && k < length; ++k) valid = (type[i + k] & 0xC0) == 0x80;
    if (valid) {
      out.append(reinterpret_cast<const char*>(type.data() + i), length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// Appends `count` units, each a 16-bit length and its bytes, as 00 00 00 01
// and the unit; the offset after them, or none when one runs past the end.
std::optional<std::uint64_t> append_units(const BeReader& record, std::uint64_t at, std::uint32_t count,
                                          std::vector<std::uint8_t>& params) {
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto length = record.u16(at);
    if (!length) return std::nullopt;
    const auto unit = record.slice(at + 2, *length);
    if (!unit) return std::nullopt;
    params.insert(params.end(), {0, 0, 0, 1});
    params.insert(params.end(), unit->begin(), unit->end());
    at += 2 + *length;
  }
  return at;
}

struct Config {
  std::vector<std::uint8_t> params;
  std::size_t nal_length_size = 4;
};

std::optional<Config> avc_config(Bytes bytes) {
  const BeReader record(bytes);
  if (record.size() <= 5) return std::nullopt;
  Config config{{}, static_cast<std::size_t>((bytes[4] & 3) + 1)};
  const auto after_sps = append_units(record, 6, bytes[5] & 0x1F, config.params);
  if (!after_sps) return std::nullopt;
  const auto pps_count = record.u8(*after_sps);
  if (!pps_count || !append_units(record, *after_sps + 1, *pps_count, config.params)) return std::nullopt;
  return config;
}

std::optional<Config> hevc_config(Bytes bytes) {
  const BeReader record(bytes);
  if (record.size() < 23) return std::nullopt;
  Config config{{}, static_cast<std::size_t>((bytes[21] & 3) + 1)};
  std::uint64_t at = 23;
  for (std::uint32_t array = 0; array < bytes[22]; ++array) {
    const auto count = record.u16(at + 1);
    if (!count) return std::nullopt;
    const auto next = append_units(record, at + 3, *count, config.params);
    if (!next) return std::nullopt;
    at = *next;
  }
  return config;
}

// The first sample entry of `stsd`: codec, size and parameter sets.
std::expected<void, std::string> sample_entry(Bytes stsd, Track& track) {
  if (stsd.size() <= 7) return fail("malformed sample entry");
  if (stsd.size() < 16) return fail("empty stsd");
  const Bytes entries = stsd.subspan(8);
  const auto header = box_header(entries);
  if (!header || header->size < header->header || header->size > stsd.size() - 8) return fail("empty stsd");
  const Bytes type = entries.subspan(4, 4);
  const std::string_view code(reinterpret_cast<const char*>(type.data()), 4);
  if (code == "hev1" || code == "hvc1") {
    track.hevc = true;
  } else if (code != "avc1" && code != "avc3") {
    return fail("video codec " + type_text(type) + " is not H.264 or HEVC");
  }
  const Bytes body = entries.subspan(header->header, header->size - header->header);
  if (body.size() < 78) return fail("malformed sample entry");
  const BeReader fixed(body);
  track.width = *fixed.u16(24);
  track.height = *fixed.u16(26);
  if (track.width > kPictureCap.width || track.height > kPictureCap.height) {
    return fail(*picture_decode::refuse_size("video", track.width, track.height, kPictureCap));
  }
  const std::string_view name = track.hevc ? "hvcC" : "avcC";
  const auto record = find_box(body.subspan(78), name);
  if (!record) return fail("no " + std::string(name));
  const auto config = track.hevc ? hevc_config(*record) : avc_config(*record);
  if (!config) return malformed(name);
  if (config->nal_length_size == 3) return fail("3 byte NAL length prefix is not valid");
  track.params = std::move(config->params);
  track.nal_length_size = config->nal_length_size;
  return {};
}

// The edit list's shift of every pts: the empty edits before the first
// media edit, less that edit's media time.
std::expected<Int128, std::string> edit_shift(Bytes trak, std::uint32_t movie_timescale,
                                              std::uint32_t media_timescale) {
  const auto edts = find_box(trak, "edts");
  const auto box = edts ? find_box(*edts, "elst") : std::nullopt;
  if (!box) return 0;
  const BeReader elst(*box);
  if (elst.size() < 8) return malformed("elst");
  const std::uint32_t count = *elst.u32(4);
  const bool v1 = (*box)[0] == 1;
  Int128 empty_total = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = 8 + i * (v1 ? 20 : 12);
    const auto duration = v1 ? elst.u64(at) : elst.u32(at).transform([](std::uint32_t d) { return std::uint64_t{d}; });
    const auto media_time =
        v1 ? elst.u64(at + 8).transform([](std::uint64_t t) { return static_cast<std::int64_t>(t); })
           : elst.u32(at + 4).transform([](std::uint32_t t) { return std::int64_t{static_cast<std::int32_t>(t)}; });
    if (!duration || !media_time) return malformed("elst");
    if (*media_time == -1) {
      empty_total += *duration;
      continue;
    }
    return to_ticks(empty_total, movie_timescale) - to_ticks(*media_time, media_timescale);
  }
  return 0;
}

// The dominant `stts` run (the largest count, the later of equal ones) as a
// reduced frame rate.
std::expected<void, std::string> frame_rate(Bytes stbl, std::uint32_t timescale, Track& track) {
  const auto box = find_box(stbl, "stts");
  if (!box) return malformed("stts");
  const BeReader stts(*box);
  const auto count = stts.u32(4);
  if (!count || stts.size() < 8 || !stts.holds(8, std::uint64_t{*count} * 8) || *count == 0) return malformed("stts");
  std::uint32_t best_count = 0;
  std::uint32_t delta = 0;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::uint32_t run = *stts.u32(8 + i * 8);
    if (i == 0 || run >= best_count) {
      best_count = run;
      delta = *stts.u32(12 + i * 8);
    }
  }
  if (delta == 0) return malformed("stts");
  const std::uint32_t g = std::gcd(timescale, delta);
  track.fps_num = timescale / g;
  track.fps_den = delta / g;
  return {};
}

}  // namespace

std::expected<Track, std::string> parse_moov(std::span<const std::uint8_t> moov, std::uint64_t file_length) {
  const auto movie = movie_header(moov);
  if (!movie) return Failure(movie.error());

  Track track;
  std::optional<Bytes> video;
  for_each_box(moov, [&](std::string_view type, Bytes payload) {
    if (type != "trak") return true;
    const auto handler = handler_type(payload);
    if (handler == "soun") track.has_audio = true;
    if (handler == "vide" && !video) video = payload;
    return true;
  });
  if (!video) return fail("no video track");

  const auto mdia = find_box(*video, "mdia");
  if (!mdia) return malformed("mdia");
  const auto timescale = media_timescale(*mdia);
  if (!timescale) return Failure(timescale.error());
  const auto minf = find_box(*mdia, "minf");
  const auto stbl = minf ? find_box(*minf, "stbl") : std::nullopt;
  if (!stbl) return malformed("stbl");
  const auto stsd = find_box(*stbl, "stsd");
  if (!stsd) return malformed("stsd");
  if (auto entry = sample_entry(*stsd, track); !entry) return Failure(entry.error());

  const auto shift = edit_shift(*video, movie->timescale, *timescale);
  if (!shift) return Failure(shift.error());
  auto samples = read_sample_table(*stbl, {*timescale, *shift}, file_length);
  if (!samples) return Failure(samples.error());
  if (samples->empty()) return fail("video track has no samples");
  track.samples = std::move(*samples);
  if (auto rate = frame_rate(*stbl, *timescale, track); !rate) return Failure(rate.error());
  track.duration = clamp_i64(to_ticks(movie->duration, movie->timescale));
  return track;
}

}  // namespace video::mp4
