#pragma once
// Builds MP4 files for the demuxer tests, box by box. Sample payloads are
// never written: the demuxer reads the index only. Every box can be
// replaced or left out by its type, and the whole tree can use 64-bit sizes.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mp4_test {

using Bytes = std::string;

inline void put(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(value >> (8 * i)));
}
inline Bytes be32(std::uint64_t v) { Bytes out; put(out, v, 4); return out; }
inline Bytes be16(std::uint64_t v) { Bytes out; put(out, v, 2); return out; }
inline Bytes be64(std::uint64_t v) { Bytes out; put(out, v, 8); return out; }

// A box with a 32-bit size, or with size 1 and a 64-bit size.
inline Bytes box(const std::string& type, const Bytes& payload, bool wide = false) {
  if (wide) return be32(1) + type + be64(16 + payload.size()) + payload;
  return be32(8 + payload.size()) + type + payload;
}
// Version and flags, then the fields.
inline Bytes full(std::uint8_t version, const Bytes& fields) { return Bytes(1, char(version)) + Bytes(3, '\0') + fields; }

inline const Bytes kSps = "\x67\x64\x00\x1f\xac";
inline const Bytes kPps = "\x68\xeb\xe3\xcb";

// An avcC record with one sequence and one picture parameter set.
inline Bytes avcc(int length_size = 4) {
  return Bytes("\x01\x64\x00\x1f", 4) + char(0xFC | (length_size - 1)) + char(0xE1) + be16(kSps.size()) + kSps +
         char(1) + be16(kPps.size()) + kPps;
}
// An hvcC record with three arrays (VPS, SPS, PPS) of one unit each.
inline Bytes hvcc(int length_size = 4) {
  Bytes record(21, '\0');
  record[0] = 1;
  record += char(0xFC | (length_size - 1));
  record += char(3);
  for (const Bytes& unit : {Bytes("\x40\x01\x0c", 3), Bytes("\x42\x01\x01", 3), Bytes("\x44\x01\xc1", 3)}) {
    record += char(unit[0] >> 1) + be16(1) + be16(unit.size()) + unit;
  }
  return record;
}

struct TrackSpec {
  std::string handler = "vide";
  std::string codec = "avc1";
  std::uint16_t width = 64;
  std::uint16_t height = 36;
  Bytes config = avcc();  // the avcC or hvcC record
  std::uint32_t timescale = 12800;
  std::uint8_t mdhd_version = 0;
  std::uint32_t constant_size = 0;
  std::uint32_t sample_count = 0;    // with a constant size; else sizes.size()
  std::vector<std::uint32_t> sizes;  // per sample
  std::vector<std::uint64_t> chunks{1000};
  bool co64 = false;
  std::vector<std::array<std::uint32_t, 3>> stsc{{1, 1, 1}};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stts{{1, 512}};
  std::optional<std::vector<std::pair<std::uint32_t, std::int32_t>>> ctts;
  std::optional<std::vector<std::uint32_t>> stss;
  std::optional<Bytes> elst;  // the payload
  std::map<std::string, Bytes> replaced;  // box type -> payload used instead
  std::set<std::string> omitted;          // box types left out

  // `count` samples of `size` bytes, one chunk each, 512 ticks apart.
  static TrackSpec samples(std::uint32_t count, std::uint32_t size = 100) {
    TrackSpec t;
    t.sizes.assign(count, size);
    t.chunks.clear();
    for (std::uint32_t i = 0; i < count; ++i) t.chunks.push_back(1000 + std::uint64_t{i} * size);
    t.stts = {{count, 512}};
    return t;
  }
};

struct MovieSpec {
  std::uint32_t timescale = 1000;
  std::uint64_t duration = 2000;
  std::uint8_t mvhd_version = 0;
  std::vector<TrackSpec> tracks{TrackSpec::samples(3)};
  bool wide = false;  // 64-bit sizes on every box
  std::map<std::string, Bytes> replaced;
  std::set<std::string> omitted;
};

class Builder {
 public:
  explicit Builder(bool wide) : wide_(wide) {}

  Bytes b(const std::string& type, const Bytes& payload, const std::map<std::string, Bytes>& replaced,
          const std::set<std::string>& omitted) const {
    if (omitted.contains(type)) return {};
    const auto r = replaced.find(type);
    return box(type, r != replaced.end() ? r->second : payload, wide_);
  }

  Bytes trak(const TrackSpec& t) const {
    const auto tb = [&](const std::string& type, const Bytes& payload) { return b(type, payload, t.replaced, t.omitted); };
    Bytes entry(6, '\0');
    entry += be16(1);  // data reference index
    Bytes visual(16, '\0');
    visual += be16(t.width) + be16(t.height);
    visual += Bytes(78 - visual.size() - 8, '\0');  // the rest of the fixed part after the 8 above
    Bytes body = entry + visual;
    body += tb(t.codec.starts_with("h") ? "hvcC" : "avcC", t.config);
    Bytes stsd = full(0, be32(1) + box(t.codec, body, wide_));
    Bytes stsz = full(0, be32(t.constant_size) + be32(t.constant_size ? t.sample_count : t.sizes.size()));
    if (!t.constant_size)
      for (auto s : t.sizes) stsz += be32(s);
    Bytes chunks = full(0, be32(t.chunks.size()));
    for (auto c : t.chunks) chunks += t.co64 ? be64(c) : be32(c);
    Bytes stsc = full(0, be32(t.stsc.size()));
    for (auto& e : t.stsc) stsc += be32(e[0]) + be32(e[1]) + be32(e[2]);
    Bytes stts = full(0, be32(t.stts.size()));
    for (auto& [n, d] : t.stts) stts += be32(n) + be32(d);
    Bytes stbl = tb("stsd", stsd) + tb("stts", stts);
    if (t.ctts) {
      Bytes ctts = full(0, be32(t.ctts->size()));
      for (auto& [n, o] : *t.ctts) ctts += be32(n) + be32(static_cast<std::uint32_t>(o));
      stbl += tb("ctts", ctts);
    }
    if (t.stss) {
      Bytes stss = full(0, be32(t.stss->size()));
      for (auto n : *t.stss) stss += be32(n);
      stbl += tb("stss", stss);
    }
    stbl += tb("stsc", stsc) + tb("stsz", stsz) + tb(t.co64 ? "co64" : "stco", chunks);
    const Bytes mdhd = t.mdhd_version == 1 ? full(1, Bytes(16, '\0') + be32(t.timescale) + be64(0) + Bytes(4, '\0'))
                                           : full(0, Bytes(8, '\0') + be32(t.timescale) + be32(0) + Bytes(4, '\0'));
    const Bytes hdlr = full(0, be32(0) + t.handler + Bytes(12, '\0') + "name");
    const Bytes minf = tb("stbl", stbl);
    const Bytes mdia = tb("mdhd", mdhd) + tb("hdlr", hdlr) + tb("minf", minf);
    Bytes trak = tb("tkhd", full(0, Bytes(80, '\0')));
    if (t.elst) trak += tb("edts", tb("elst", *t.elst));
    trak += tb("mdia", mdia);
    return b("trak", trak, {}, {});
  }

  Bytes moov_payload(const MovieSpec& m) const {
    const Bytes mvhd = m.mvhd_version == 1
                           ? full(1, Bytes(16, '\0') + be32(m.timescale) + be64(m.duration) + Bytes(80, '\0'))
                           : full(0, Bytes(8, '\0') + be32(m.timescale) + be32(m.duration) + Bytes(80, '\0'));
    Bytes payload = b("mvhd", mvhd, m.replaced, m.omitted);
    for (const TrackSpec& t : m.tracks) payload += trak(t);
    return payload;
  }

 private:
  bool wide_;
};

inline Bytes moov_payload(const MovieSpec& m) { return Builder(m.wide).moov_payload(m); }

// ftyp, an mdat of `mdat_payload` bytes (sparse on disk), then moov.
inline void write_file(const std::filesystem::path& path, const MovieSpec& m, std::uint64_t mdat_payload = 4096,
                       const Bytes& trailer = {}) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const Bytes ftyp = box("ftyp", "isom" + be32(0x200) + "isomavc1", m.wide);
  const bool wide_mdat = m.wide || mdat_payload > 0xFFFF'0000ull;
  const Bytes mdat_header = wide_mdat ? be32(1) + "mdat" + be64(16 + mdat_payload) : be32(8 + mdat_payload) + "mdat";
  out << ftyp << mdat_header;
  out.seekp(static_cast<std::streamoff>(ftyp.size() + mdat_header.size() + mdat_payload));
  out << box("moov", moov_payload(m), m.wide) << trailer;
}

}  // namespace mp4_test
