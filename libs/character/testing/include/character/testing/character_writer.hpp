/*
 * Builds character files in memory: records become section payloads, character_file gathers these
 * with matching header fields, and CharacterFile::bytes lays out the result. Nothing is validated
 * on the way, so a test can alter a field or section in between and get a file whose parts
 * disagree.
 */
#pragma once
// Writes character model files for the tests: a valid file from plain
// records, kept as header fields and a list of sections that a test can
// change before writing the bytes.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "character/testing/bytes.hpp"

namespace character::testing {

// The defaults give a point bound wholly to joint 0, as the first weight is 255 and the others are
// 0.
struct PointRecord {
  std::array<std::uint16_t, 3> q{};
  std::uint8_t u = 128, v = 128;
  std::array<std::uint8_t, 4> joints{};
  std::array<std::uint8_t, 4> weights{255, 0, 0, 0};
  std::uint16_t attr_word = 0;
  std::uint8_t attr_a = 0, attr_b = 0;
};

struct BoneRecord {
  std::string name;
  std::uint16_t parent = 0xFFFF;
  std::array<float, 3> head{};
  std::array<float, 4> rotation{0, 0, 0, 1};
  float length = 0;
};

struct ShapeRecord {
  std::string name;
  float scale = 1;
  std::vector<std::uint32_t> indices;
  std::vector<std::array<std::int8_t, 3>> deltas;
};

struct Section {
  std::string tag;
  Bytes data;
  std::optional<Bytes> padding;  // zeros up to a multiple of 4 unless set
};

struct CharacterFile {
  std::string magic = "GKCH";
  std::uint16_t version = 1;
  std::uint16_t flags = 0;
  std::uint32_t points = 0;
  std::uint16_t bones = 1;
  std::uint16_t shapes = 0;
  std::array<float, 3> min{-1, -1, -1}, max{1, 1, 1};
  std::optional<std::uint32_t> section_count;  // the number of sections unless set
  std::vector<Section> sections;

  // Returns the first section with the tag and throws if there is none. The reference points into
  // the vector, so adding or removing sections can invalidate it.
  Section& section(std::string_view tag) {
    for (Section& s : sections)
      if (s.tag == tag) return s;
    throw std::out_of_range(std::string(tag));
  }
  void remove(std::string_view tag) { std::erase_if(sections, [&](const Section& s) { return s.tag == tag; }); }

  // Writes the header, then each section as tag, data size, data and padding. Header counts come
  // from the fields, not from the section contents, so changing one does not update the other.
  Bytes bytes() const {
    Bytes out;
    put_text(out, magic);
    put(out, version, flags, points, bones, shapes, min[0], min[1], min[2], max[0], max[1], max[2]);
    put(out, section_count.value_or(static_cast<std::uint32_t>(sections.size())));
    // The fields take 44 bytes with a four-letter magic; zeros fill the rest of the 64-byte
    // header.
    out.resize(64);
    for (const Section& s : sections) {
      put_text(out, s.tag);
      // The stored size leaves out the padding, so a reader has to round it up to find the next
      // tag.
      put(out, static_cast<std::uint32_t>(s.data.size()));
      put_bytes(out, s.data);
      // The outer remainder turns a padding of 4 into 0: 5 bytes of data get 3 zeros, 8 bytes get
      // none.
      put_bytes(out, s.padding.value_or(Bytes((4 - s.data.size() % 4) % 4)));
    }
    return out;
  }
};

// Bone records are packed without alignment, each starting with a one-byte name length, so names
// must stay within 255 bytes.
inline Bytes skel_data(const std::vector<BoneRecord>& bones) {
  Bytes out;
  for (const BoneRecord& b : bones) {
    put(out, static_cast<std::uint8_t>(b.name.size()));
    put_text(out, b.name);
    put(out, b.parent, b.head[0], b.head[1], b.head[2]);
    put(out, b.rotation[0], b.rotation[1], b.rotation[2], b.rotation[3], b.length);
  }
  return out;
}

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
// The loop tests at the end so that zero still writes one byte.
inline void put_leb128(Bytes& out, std::uint32_t value) {
  do {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    put(out, static_cast<std::uint8_t>(low | (value ? 0x80 : 0)));
  } while (value);
}

// Indices must rise strictly, because each is stored as the number of points skipped since the one
// before. Indices 1 and 4 give the gaps 1 and 2.
inline Bytes shape_record(const ShapeRecord& shape) {
  Bytes gaps;
  // Starting at -1 makes a first index of 0 a gap of 0; the signed 64-bit type is what allows that
  // start.
  std::int64_t previous = -1;
  for (std::uint32_t index : shape.indices) {
    put_leb128(gaps, static_cast<std::uint32_t>(index - previous - 1));
    previous = index;
  }
  Bytes out;
  put(out, static_cast<std::uint8_t>(shape.name.size()));
  put_text(out, shape.name);
  put(out, shape.scale, static_cast<std::uint32_t>(shape.indices.size()), static_cast<std::uint32_t>(gaps.size()));
  put_bytes(out, gaps);
  // Deltas go out as all x, then all y, then all z. Their count is not stored, so there should be
  // one per index.
  for (std::size_t axis = 0; axis < 3; ++axis)
    for (const auto& d : shape.deltas) put(out, d[axis]);
  return out;
}

inline Bytes shap_data(const std::vector<ShapeRecord>& shapes) {
  Bytes out;
  put(out, static_cast<std::uint32_t>(shapes.size()));
  for (const ShapeRecord& shape : shapes) put_bytes(out, shape_record(shape));
  return out;
}

// `count` planes of one byte per point, plane k from byte(point, k).
template <typename ByteOf>
Bytes planes(const std::vector<PointRecord>& points, std::size_t count, ByteOf byte) {
  Bytes out;
  for (std::size_t k = 0; k < count; ++k)
    for (const PointRecord& p : points) put(out, static_cast<std::uint8_t>(byte(p, k)));
  return out;
}

struct CharacterSource {
  std::vector<PointRecord> points;
  std::vector<BoneRecord> bones;
  bool attributes = false;
  std::optional<std::vector<ShapeRecord>> shapes;
  std::optional<std::string> meta;
  std::array<float, 3> min{-1, -1, -1}, max{1, 1, 1};
};

// The header counts and flags are taken from the source here, once; later edits to the returned
// file have to keep them in step themselves.
inline CharacterFile character_file(const CharacterSource& source) {
  CharacterFile file;
  file.points = static_cast<std::uint32_t>(source.points.size());
  file.bones = static_cast<std::uint16_t>(source.bones.size());
  file.min = source.min;
  file.max = source.max;
  const auto& points = source.points;
  file.sections.push_back({"SKEL", skel_data(source.bones), {}});
  // Planes 0 and 1 are the low and high bytes of x, then y and z follow. A q of 0x1234 puts 0x34
  // in the low plane and 0x12 in the high one.
  file.sections.push_back(
      {"POSN", planes(points, 6, [](const PointRecord& p, std::size_t k) { return p.q[k / 2] >> (8 * (k % 2)); }), {}});
  file.sections.push_back(
      {"NORM", planes(points, 2, [](const PointRecord& p, std::size_t k) { return k == 0 ? p.u : p.v; }), {}});
  file.sections.push_back({"SKIN", planes(points, 8, [](const PointRecord& p, std::size_t k) {
                             return k < 4 ? p.joints[k] : p.weights[k - 4];
                           }), {}});
  if (source.attributes) {
    file.flags |= 1;
    file.sections.push_back({"ATTR", planes(points, 4, [](const PointRecord& p, std::size_t k) {
                               return k < 2 ? p.attr_word >> (8 * k) : k == 2 ? p.attr_a : p.attr_b;
                             }), {}});
  }
  // An empty list still sets the flag and writes a SHAP section with count zero; only an unset one
  // leaves the section out.
  if (source.shapes) {
    file.flags |= 2;
    file.shapes = static_cast<std::uint16_t>(source.shapes->size());
    file.sections.push_back({"SHAP", shap_data(*source.shapes), {}});
  }
  // META sets no flag, so only its tag shows that it is there.
  if (source.meta) file.sections.push_back({"META", bytes_of(*source.meta), {}});
  return file;
}

// Two points on two bones, every optional section present.
inline CharacterSource small_character() {
  CharacterSource source;
  source.points = {{.q = {0, 32768, 65535}, .u = 128, .v = 128, .joints = {0, 0, 0, 0}, .weights = {255, 0, 0, 0},
                    .attr_word = 0xF81F, .attr_a = 3, .attr_b = 200},
                   {.q = {65535, 0, 100}, .u = 0, .v = 255, .joints = {1, 0, 0, 0}, .weights = {200, 55, 0, 0},
                    .attr_word = 7, .attr_a = 1, .attr_b = 2}};
  // The spine's quarter turn about z makes its rest rotation differ from its parent's, so mistakes
  // in rotation handling can show up.
  source.bones = {{.name = "pelvis", .parent = 0xFFFF, .head = {0, 1, 0}, .rotation = {0, 0, 0, 1}, .length = 0.2f},
                  {.name = "spine", .parent = 0, .head = {0, 1.2f, 0}, .rotation = {0, 0, 0.70710677f, 0.70710677f},
                   .length = 0.3f}};
  source.attributes = true;
  source.shapes = std::vector<ShapeRecord>{{.name = "smile", .scale = 0.5f, .indices = {1}, .deltas = {{127, -127, 0}}}};
  source.meta = "made by the tests";
  return source;
}

}  // namespace character::testing
