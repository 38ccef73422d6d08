/*
 * Checks a character file's fixed header, then walks the tagged sections after it and records
 * where the known ones lie. read_header validates the fields in file order, and read_sections
 * relies on its size check to step over the header again without testing each read. Counts,
 * required sections, flags and per-point lengths are compared only after the walk, so a framing
 * error is reported ahead of those. The result holds views into the file bytes, which must outlive
 * it.
 */
#include "format_sections.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "base/numeric.hpp"
#include "character/byte_cursor.hpp"

namespace character::format::detail {
namespace {

using E = FormatError;

constexpr std::size_t kHeaderSize = 64;
// Magic 4, version 2, flags 2, points 4, bones 2, shapes 2 and six floats of 4 make 40 bytes; the
// section count follows.
constexpr std::size_t kBoundsEnd = 40;

// The known tags in the order the missing ones are reported, then the others.
constexpr std::array<std::string_view, 7> kKnownTags = {"SKEL", "POSN", "NORM", "SKIN", "ATTR", "SHAP", "META"};
// Values index kKnownTags and the found array, so both lists must keep the same order.
enum Known : std::size_t { kSkel, kPosn, kNorm, kSkin, kAttr, kShap, kMeta };

std::optional<std::size_t> known_index(const Tag& tag) {
  for (std::size_t i = 0; i < kKnownTags.size(); ++i)
    if (tag_of(kKnownTags[i]) == tag) return i;
  return std::nullopt;
}

// `count` × `each`, or the largest size when that overflows.
std::size_t size_of(std::uint64_t count, std::uint64_t each) {
  std::size_t total = 0;
  // The largest size stands in for an overflow so that a wrapped product cannot match a real
  // section length.
  return __builtin_mul_overflow(count, each, &total) ? std::numeric_limits<std::size_t>::max() : total;
}

bool bounds_ok(const Vec3& min, const Vec3& max) {
  const float mins[] = {min.x, min.y, min.z}, maxs[] = {max.x, max.y, max.z};
  // Equal bounds are allowed, so a model may be flat along an axis.
  for (int a = 0; a < 3; ++a)
    if (!std::isfinite(mins[a]) || !std::isfinite(maxs[a]) || !(mins[a] <= maxs[a])) return false;
  return true;
}

std::expected<Header, FormatError> read_header(std::span<const std::byte> file) {
  const E truncated = E::Truncated{"header"};
  ByteCursor cursor(file);
  Header header;
  std::array<char, 4> magic{};
  if (!cursor.read(magic[0], magic[1], magic[2], magic[3])) return std::unexpected(truncated);
  if (std::string_view(magic.data(), 4) != "GKCH") return std::unexpected(E::BadMagic{});
  std::uint16_t version = 0;
  if (!cursor.read(version)) return std::unexpected(truncated);
  if (version != 1) return std::unexpected(E::BadVersion{version});
  if (!cursor.read(header.flags, header.points, header.bones)) return std::unexpected(truncated);
  if (header.bones < 1 || header.bones > 255) return std::unexpected(E::BadBoneCount{header.bones});
  if (!cursor.read(header.shapes, header.min.x, header.min.y, header.min.z, header.max.x, header.max.y, header.max.z))
    return std::unexpected(truncated);
  if (!bounds_ok(header.min, header.max)) return std::unexpected(E::BadBounds{});
  // The fields read so far end at byte 40, so the rest of the header needs its own check.
  if (file.size() < kHeaderSize) return std::unexpected(truncated);
  return header;
}

}  // namespace

std::expected<Sections, FormatError> read_sections(std::span<const std::byte> file) {
  auto header = read_header(file);
  if (!header) return std::unexpected(header.error());
  ByteCursor cursor(file);
  std::uint32_t section_count = 0;
  cursor.skip(kBoundsEnd);
  cursor.read(section_count);
  cursor.skip(kHeaderSize - cursor.offset());

  std::array<std::optional<std::span<const std::byte>>, kKnownTags.size()> found;
  std::uint64_t counted = 0;
  while (!cursor.at_end()) {
    // A section starts with a four-byte tag and a four-byte length, so fewer than 8 bytes cannot
    // begin one.
    if (cursor.left() < 8) return std::unexpected(E::TrailingBytes{cursor.left()});
    Tag tag{};
    std::uint32_t length = 0;
    cursor.read(tag[0], tag[1], tag[2], tag[3], length);
    // Data is padded to a multiple of 4: length 10 needs 2 bytes, length 8 needs none.
    const std::uint64_t padding = (4 - length % 4) % 4;
    const auto data = cursor.take(length);
    const auto pad = data ? cursor.take(padding) : std::nullopt;
    if (!pad) return std::unexpected(E::Truncated{"section"});
    if (std::ranges::any_of(*pad, [](std::byte b) { return b != std::byte{0}; }))
      return std::unexpected(E::BadPadding{tag});
    // An unknown tag is skipped, but its framing is still checked and it counts towards the
    // header's total.
    if (const auto known = known_index(tag)) {
      if (found[*known]) return std::unexpected(E::DuplicateSection{tag});
      found[*known] = *data;
    }
    ++counted;
  }
  if (counted != section_count)
    return std::unexpected(E::SectionCount{section_count, base::saturate_cast<std::uint32_t>(counted)});
  for (std::size_t k : {kSkel, kPosn, kNorm, kSkin})
    if (!found[k]) return std::unexpected(E::MissingSection{std::string(kKnownTags[k])});
  // Flag bit 0 must be set exactly when ATTR is present, and bit 1 likewise for SHAP.
  if (bool(header->flags & 1) != found[kAttr].has_value()) return std::unexpected(E::FlagMismatch{"ATTR"});
  if (bool(header->flags & 2) != found[kShap].has_value()) return std::unexpected(E::FlagMismatch{"SHAP"});
  if (!found[kShap] && header->shapes != 0) return std::unexpected(E::ShapeCount{header->shapes, 0});

  const std::uint64_t n = header->points;
  // Bytes per point for each section: 100 points need a POSN of exactly 600 bytes. SKEL, SHAP and
  // META are not sized by point count and are absent here.
  const std::pair<std::size_t, std::size_t> per_point[] = {{kPosn, 6}, {kNorm, 2}, {kSkin, 8}, {kAttr, 4}};
  for (const auto& [k, planes] : per_point) {
    if (!found[k]) continue;
    const std::size_t expected = size_of(n, planes);
    if (found[k]->size() != expected)
      return std::unexpected(E::SectionLength{tag_of(kKnownTags[k]), expected, found[k]->size()});
  }
  // The four required sections can be dereferenced because the missing-section loop has passed;
  // the others stay optional.
  return Sections{*header, *found[kSkel], *found[kPosn], *found[kNorm], *found[kSkin],
                  found[kAttr], found[kShap], found[kMeta]};
}

}  // namespace character::format::detail
