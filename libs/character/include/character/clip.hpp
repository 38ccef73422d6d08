#pragma once
// The animation clip file ("GKAN"): a root translation and one rotation per
// bone for every frame. The reader is a pure function over the whole file;
// it checks the file's length against the header before sizing any list.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "character/math.hpp"

namespace character::clip {

struct DecodedClip {
  std::string name;
  std::size_t bone_count = 0;
  float fps = 0;
  std::vector<math::Vec3> roots;      // one per frame
  std::vector<math::Quat> rotations;  // unit, frame-major: entry f * bone_count + b
  bool operator==(const DecodedClip&) const = default;
};

struct ClipError {
  struct Truncated {
    bool operator==(const Truncated&) const = default;
  };
  struct BadMagic {
    bool operator==(const BadMagic&) const = default;
  };
  struct BadVersion {
    std::uint16_t version;
    bool operator==(const BadVersion&) const = default;
  };
  // "bone count", "frame count", "fps", "name" or "root translation".
  struct BadHeader {
    std::string field;
    bool operator==(const BadHeader&) const = default;
  };
  struct BadLength {
    std::size_t expected;
    std::size_t found;
    bool operator==(const BadLength&) const = default;
  };

  using Value = std::variant<Truncated, BadMagic, BadVersion, BadHeader, BadLength>;

  template <typename Case>
    requires std::constructible_from<Value, Case>
  ClipError(Case error) : value(std::move(error)) {}

  Value value;

  // The text shown to people.
  std::string display() const;
  bool operator==(const ClipError&) const = default;
};

// The whole file.
std::expected<DecodedClip, ClipError> read(std::span<const std::byte> file);

}  // namespace character::clip
