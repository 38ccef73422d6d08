/*
 * Builds a CharacterModel from the bytes of a character file. read first has detail::read_sections
 * locate the sections and check their framing, then decodes bones, points, attributes, shapes and
 * meta in that order, stopping at the first error. The point and attribute decoders index by point
 * count alone, relying on the section lengths already checked there. Bones and shapes vary in
 * length, so they are read through a cursor that must end exactly at the section's end.
 */
#include <algorithm>
#include <cmath>
#include <string_view>

#include "base/text.hpp"
#include "character/byte_cursor.hpp"
#include "format_sections.hpp"

namespace character::format {
namespace {

using E = FormatError;
using detail::Sections;
using detail::tag_of;

template <typename T>
using Result = std::expected<T, FormatError>;

// The view borrows the bytes, so callers that keep the text copy it into a std::string.
std::string_view as_text(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool printable_name(std::span<const std::byte> name) {
  return !name.empty() && std::ranges::all_of(name, [](std::byte b) {
    const auto c = std::to_integer<std::uint8_t>(b);
    // The range starts after the space, so names contain neither spaces nor control characters.
    return c >= 0x21 && c <= 0x7E;
  });
}

// A name: its length byte and that many printable ASCII bytes. `truncated`
// when the data ends first.
Result<std::string> read_name(ByteCursor& cursor, const E& truncated) {
  std::uint8_t length = 0;
  if (!cursor.read(length)) return std::unexpected(truncated);
  const auto name = cursor.take(length);
  if (!name) return std::unexpected(truncated);
  if (!printable_name(*name)) return std::unexpected(E::BadName{});
  return std::string(as_text(*name));
}

Result<std::vector<Bone>> read_bones(std::span<const std::byte> skel, std::uint16_t count) {
  const E truncated = E::Truncated{"SKEL"};
  ByteCursor cursor(skel);
  std::vector<Bone> bones;
  bones.reserve(count);
  for (std::size_t b = 0; b < count; ++b) {
    if (cursor.at_end()) return std::unexpected(truncated);
    auto name = read_name(cursor, truncated);
    if (!name) return std::unexpected(name.error());
    Bone bone;
    bone.name = std::move(*name);
    if (!cursor.read(bone.parent)) return std::unexpected(truncated);
    // Bone 0 is the root and must have parent 0xFFFF. Any other bone must name an earlier one:
    // bone 3 may use 0, 1 or 2. This rules out cycles and lets a single forward pass meet parents
    // before their children.
    const bool parent_ok = b == 0 ? bone.parent == 0xFFFF : bone.parent < b;
    if (!parent_ok) return std::unexpected(E::BadParent{b, bone.parent});
    math::Quat& q = bone.rotation;
    if (!cursor.read(bone.head.x, bone.head.y, bone.head.z, q.x, q.y, q.z, q.w, bone.length))
      return std::unexpected(truncated);
    // A NaN or infinite component carries through to the length, so testing the length covers all
    // four.
    const float length = std::sqrt(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
    const bool ok = math::is_finite(bone.head) && std::isfinite(length) && std::abs(length - 1) < 0.001f &&
                    std::isfinite(bone.length) && bone.length >= 0;
    if (!ok) return std::unexpected(E::BadBone{b});
    // A length of 1.0005 passes the check and is divided out here, while 1.002 was refused above.
    q = {q.x / length, q.y / length, q.z / length, q.w / length};
    bones.push_back(std::move(bone));
  }
  // Bytes left after the last bone are an error. The expected size is what the bones actually
  // used.
  if (!cursor.at_end()) return std::unexpected(E::SectionLength{tag_of("SKEL"), cursor.offset(), skel.size()});
  return bones;
}

// Byte `point` of plane `plane` of a per-point section of `n` points.
std::uint8_t plane_byte(std::span<const std::byte> data, std::size_t n, std::size_t plane, std::size_t point) {
  // Planes lie one after another, each n bytes long: with 100 points, plane 2 of point 5 is byte
  // 205.
  return byte_at(data, plane * n + point);
}

float coordinate(std::uint16_t q, float min, float max) {
  // 0 maps to min and 65535 to max. The clamp keeps rounding from pushing a point outside the
  // bounds.
  const float value = (static_cast<float>(q) / 65535) * (max - min) + min;
  return std::clamp(value, min, max);
}

// Weights must sum to 255 without ever rising, and a slot with weight 0 must name joint 0. Weights
// 200, 55, 0, 0 with joints 4, 7, 0, 0 pass; joints 4, 7, 2, 0 do not.
bool weights_ok(const std::array<std::uint8_t, 4>& joints, const std::array<std::uint8_t, 4>& weights) {
  int sum = 0;
  for (std::size_t s = 0; s < 4; ++s) {
    sum += weights[s];
    if (s > 0 && weights[s] > weights[s - 1]) return false;
    if (weights[s] == 0 && joints[s] != 0) return false;
  }
  return sum == 255;
}

Result<void> read_points(const Sections& sections, CharacterModel& model) {
  const std::size_t n = sections.header.points;
  const Vec3 min = sections.header.min, max = sections.header.max;
  model.positions.reserve(n);
  model.normals.reserve(n);
  model.joints.reserve(n);
  model.weights.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto q = [&](std::size_t axis) {
      // The low byte's plane comes first: bytes 0x34 and 0x12 give 0x1234.
      return static_cast<std::uint16_t>(plane_byte(sections.posn, n, 2 * axis, i) |
                                        plane_byte(sections.posn, n, 2 * axis + 1, i) << 8);
    };
    model.positions.push_back({coordinate(q(0), min.x, max.x), coordinate(q(1), min.y, max.y),
                               coordinate(q(2), min.z, max.z)});
    model.normals.push_back(oct_decode(plane_byte(sections.norm, n, 0, i), plane_byte(sections.norm, n, 1, i)));
    std::array<std::uint8_t, 4> joints{}, weights{};
    for (std::size_t s = 0; s < 4; ++s) {
      joints[s] = plane_byte(sections.skin, n, s, i);
      weights[s] = plane_byte(sections.skin, n, 4 + s, i);
    }
    // Unused slots are checked too; they pass with joint 0 because the header guarantees at least
    // one bone.
    for (std::uint8_t joint : joints)
      if (joint >= sections.header.bones) return std::unexpected(E::BadJoint{i, joint});
    if (!weights_ok(joints, weights)) return std::unexpected(E::BadWeights{i});
    model.joints.push_back(joints);
    model.weights.push_back(weights);
  }
  return {};
}

void read_attributes(std::span<const std::byte> attr, std::size_t n, CharacterModel& model) {
  model.attr_word.resize(n);
  model.attr_byte_a.resize(n);
  model.attr_byte_b.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Planes 0 and 1 hold the low and high byte of the word, planes 2 and 3 the two single bytes.
    model.attr_word[i] = static_cast<std::uint16_t>(plane_byte(attr, n, 0, i) | plane_byte(attr, n, 1, i) << 8);
    model.attr_byte_a[i] = plane_byte(attr, n, 2, i);
    model.attr_byte_b[i] = plane_byte(attr, n, 3, i);
  }
}

// One unsigned LEB128 number of at most five bytes whose fifth byte is at most
// 15, so that it fits 32 bits.
std::optional<std::uint32_t> read_gap(ByteCursor& gaps) {
  std::uint32_t value = 0;
  for (int k = 0; k < 5; ++k) {
    std::uint8_t byte = 0;
    if (!gaps.read(byte)) return std::nullopt;
    // Four bytes have filled 28 bits, so only 4 remain. The limit also refuses a set continuation
    // bit, which would ask for a sixth byte.
    if (k == 4 && byte > 15) return std::nullopt;
    // Low groups come first: 0xAC 0x02 gives 44 + (2 << 7) = 300.
    value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * k);
    if (!(byte & 0x80)) return value;
  }
  return std::nullopt;
}

Result<Shape> read_shape(ByteCursor& cursor, std::size_t s, std::uint32_t points) {
  const E truncated = E::Truncated{"SHAP"};
  const auto bad = [s](std::string_view reason) { return std::unexpected(E::BadShape{s, std::string(reason)}); };
  auto name = read_name(cursor, truncated);
  if (!name) return std::unexpected(name.error());
  float scale = 0;
  if (!cursor.read(scale)) return std::unexpected(truncated);
  if (!std::isfinite(scale) || scale < 0) return bad(kScaleReason);
  std::uint32_t count = 0, gap_length = 0;
  if (!cursor.read(count, gap_length)) return std::unexpected(truncated);
  const auto gap_stream = cursor.take(gap_length);
  if (!gap_stream) return std::unexpected(truncated);
  // Each gap takes at least one byte and each delta exactly three, so a larger count cannot be
  // genuine. Testing this before the reserve below stops a bad count from causing a huge
  // allocation.
  if (count > gap_length || !cursor.holds(count, 3)) return bad(kCountReason);

  Shape shape;
  shape.name = std::move(*name);
  shape.indices.reserve(count);
  ByteCursor gaps(*gap_stream);
  // Starting at -1 lets the first gap be the first index itself. Gaps 0, 0, 3 give indices 0, 1,
  // 5, so indices strictly increase and never repeat. The 64-bit sum cannot wrap even with the
  // largest gap.
  std::int64_t previous = -1;
  for (std::uint32_t k = 0; k < count; ++k) {
    const auto gap = read_gap(gaps);
    if (!gap) return std::unexpected(E::Truncated{"SHAP gaps"});
    const std::int64_t index = previous + *gap + 1;
    if (index >= points) return bad(kIndexReason);
    shape.indices.push_back(static_cast<std::uint32_t>(index));
    previous = index;
  }
  if (!gaps.at_end()) return bad(kGapsReason);

  // The dereference relies on the holds check above, as nothing has moved this cursor since.
  const auto planes = *cursor.take(std::uint64_t{count} * 3);
  const auto delta = [&](std::size_t plane, std::size_t k) {
    // Signed bytes scale so that 127 is exactly +scale and -127 exactly -scale.
    return static_cast<float>(static_cast<std::int8_t>(byte_at(planes, plane * count + k))) / 127 * scale;
  };
  shape.deltas.reserve(count);
  for (std::size_t k = 0; k < count; ++k) shape.deltas.push_back({delta(0, k), delta(1, k), delta(2, k)});
  return shape;
}

Result<std::vector<Shape>> read_shapes(std::span<const std::byte> shap, const detail::Header& header) {
  const E truncated = E::Truncated{"SHAP"};
  ByteCursor cursor(shap);
  std::uint32_t count = 0;
  if (!cursor.read(count)) return std::unexpected(truncated);
  if (count != header.shapes) return std::unexpected(E::ShapeCount{header.shapes, count});
  // Without shapes the section is just its four-byte count.
  if (count == 0 && shap.size() != 4) return std::unexpected(E::SectionLength{tag_of("SHAP"), 4, shap.size()});
  if (count > 0 && shap.size() == 4) return std::unexpected(truncated);
  std::vector<Shape> shapes;
  shapes.reserve(count);
  for (std::size_t s = 0; s < count; ++s) {
    auto shape = read_shape(cursor, s, header.points);
    if (!shape) return std::unexpected(shape.error());
    shapes.push_back(std::move(*shape));
    const bool last = s + 1 == count;
    // Leftover bytes after the last shape and data ending before it are different errors, so the
    // end is tested after each shape.
    if (last && !cursor.at_end())
      return std::unexpected(E::SectionLength{tag_of("SHAP"), cursor.offset(), shap.size()});
    if (!last && cursor.at_end()) return std::unexpected(truncated);
  }
  return shapes;
}

}  // namespace

std::expected<CharacterModel, FormatError> read(std::span<const std::byte> file) {
  const auto sections = detail::read_sections(file);
  if (!sections) return std::unexpected(sections.error());
  CharacterModel model;
  model.min = sections->header.min;
  model.max = sections->header.max;
  auto bones = read_bones(sections->skel, sections->header.bones);
  if (!bones) return std::unexpected(bones.error());
  model.bones = std::move(*bones);
  // Errors return before the local model does, so a caller never sees a partly filled one.
  if (auto points = read_points(*sections, model); !points) return std::unexpected(points.error());
  if (sections->attr) read_attributes(*sections->attr, sections->header.points, model);
  if (sections->shap) {
    auto shapes = read_shapes(*sections->shap, sections->header);
    if (!shapes) return std::unexpected(shapes.error());
    model.shapes = std::move(*shapes);
  }
  if (sections->meta) {
    if (!base::is_valid_utf8(as_text(*sections->meta))) return std::unexpected(E::BadMeta{});
    // Copied only once it is known to be UTF-8; the model does not keep a view into the file.
    model.meta = std::string(as_text(*sections->meta));
  }
  return model;
}

}  // namespace character::format
