#pragma once
// The character model file ("GKCH"): a point cloud that a skeleton deforms.
// The reader is a pure function over the whole file held in memory; it
// returns the model or the first error met, never part of a model, and it
// checks every length a header or section claims before sizing a list from it.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "character/math.hpp"

namespace character::format {

using math::Vec3;

// A section tag: four bytes as stored.
using Tag = std::array<std::uint8_t, 4>;

struct Bone {
  std::string name;
  std::uint16_t parent = 0xFFFF;  // as stored: 0xFFFF for the root
  Vec3 head;
  math::Quat rotation;  // model-space orientation, divided by its length at load
  float length = 0;
  bool operator==(const Bone&) const = default;
};

struct Shape {
  std::string name;
  std::vector<std::uint32_t> indices;  // ascending point indices
  std::vector<Vec3> deltas;            // one per index, already multiplied by the scale
  bool operator==(const Shape&) const = default;
};

struct CharacterModel {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<std::array<std::uint8_t, 4>> joints;
  std::vector<std::array<std::uint8_t, 4>> weights;  // each sums to 255
  // Kept unchanged; all three empty without an ATTR section.
  std::vector<std::uint16_t> attr_word;
  std::vector<std::uint8_t> attr_byte_a;
  std::vector<std::uint8_t> attr_byte_b;
  std::vector<Bone> bones;
  std::vector<Shape> shapes;
  std::string meta;
  Vec3 min, max;
  bool operator==(const CharacterModel&) const = default;
};

// Why a file was refused. display() is the text shown to people (tags with
// invalid UTF-8 bytes replaced by U+FFFD); debug() names the case and, for
// the cases with several fields, each field.
struct FormatError {
  // What was being read: "header", "section", "SKEL", "SHAP" or "SHAP gaps".
  struct Truncated {
    std::string what;
    bool operator==(const Truncated&) const = default;
  };
  struct BadMagic {
    bool operator==(const BadMagic&) const = default;
  };
  struct BadVersion {
    std::uint16_t version;
    bool operator==(const BadVersion&) const = default;
  };
  struct BadBoneCount {
    std::uint16_t count;
    bool operator==(const BadBoneCount&) const = default;
  };
  struct MissingSection {
    std::string tag;
    bool operator==(const MissingSection&) const = default;
  };
  struct DuplicateSection {
    Tag tag;
    bool operator==(const DuplicateSection&) const = default;
  };
  struct SectionLength {
    Tag tag;
    std::size_t expected;
    std::size_t found;
    bool operator==(const SectionLength&) const = default;
  };
  struct BadPadding {
    Tag tag;
    bool operator==(const BadPadding&) const = default;
  };
  struct TrailingBytes {
    std::size_t count;
    bool operator==(const TrailingBytes&) const = default;
  };
  struct SectionCount {
    std::uint32_t header;
    std::uint32_t found;
    bool operator==(const SectionCount&) const = default;
  };
  // "ATTR" or "SHAP".
  struct FlagMismatch {
    std::string section;
    bool operator==(const FlagMismatch&) const = default;
  };
  struct BadBounds {
    bool operator==(const BadBounds&) const = default;
  };
  struct BadName {
    bool operator==(const BadName&) const = default;
  };
  struct BadParent {
    std::size_t bone;
    std::uint16_t parent;
    bool operator==(const BadParent&) const = default;
  };
  struct BadBone {
    std::size_t bone;
    bool operator==(const BadBone&) const = default;
  };
  struct BadJoint {
    std::size_t point;
    std::uint8_t joint;
    bool operator==(const BadJoint&) const = default;
  };
  struct BadWeights {
    std::size_t point;
    bool operator==(const BadWeights&) const = default;
  };
  struct ShapeCount {
    std::uint16_t header;
    std::uint32_t section;
    bool operator==(const ShapeCount&) const = default;
  };
  // One of kScaleReason, kCountReason, kIndexReason, kGapsReason.
  struct BadShape {
    std::size_t shape;
    std::string reason;
    bool operator==(const BadShape&) const = default;
  };
  struct BadMeta {
    bool operator==(const BadMeta&) const = default;
  };

  using Value = std::variant<Truncated, BadMagic, BadVersion, BadBoneCount, MissingSection, DuplicateSection,
                             SectionLength, BadPadding, TrailingBytes, SectionCount, FlagMismatch, BadBounds,
                             BadName, BadParent, BadBone, BadJoint, BadWeights, ShapeCount, BadShape, BadMeta>;

  template <typename Case>
    requires std::constructible_from<Value, Case>
  FormatError(Case error) : value(std::move(error)) {}

  Value value;

  std::string display() const;
  std::string debug() const;
  bool operator==(const FormatError&) const = default;
};

inline constexpr std::string_view kScaleReason = "scale not finite or negative";
inline constexpr std::string_view kCountReason = "point count larger than its data";
inline constexpr std::string_view kIndexReason = "index out of range";
inline constexpr std::string_view kGapsReason = "gap stream longer than its point count";

// The whole file. Nothing is kept between calls.
std::expected<CharacterModel, FormatError> read(std::span<const std::byte> file);

// The unit normal of an octahedral code (u, v); (0, 0, 1) when it has no
// usable length.
Vec3 oct_decode(std::uint8_t u, std::uint8_t v);
// The octahedral code of a normal; a vector without a usable length encodes
// (0, 0, 1).
std::pair<std::uint8_t, std::uint8_t> oct_encode(Vec3 normal);

}  // namespace character::format
