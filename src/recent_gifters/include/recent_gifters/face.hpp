#pragma once
// One real gifter's face as the practice show's invented gifters wear it.
#include <optional>
#include <string>

namespace recent_gifters {

// The most characters (Unicode scalar values) of a name or handle, and the
// most bytes of an avatar link.
inline constexpr std::size_t kLongestName = 64;
inline constexpr std::size_t kLongestAvatar = 1024;

struct Face {
  std::string name;
  std::string handle;  // without a leading "@"
  std::string avatar;  // a picture address

  // The face, when the gifter has a name or handle (white space trimmed, the
  // handle's leading at signs dropped, each at most 64 characters) that is no
  // practice viewer's, and an allowed https picture link of 1 to 1024 bytes
  // (taken as it is).
  static std::optional<Face> of(std::string_view name, std::string_view handle, std::string_view avatar);

  friend bool operator==(const Face&, const Face&) = default;
};

// Both have a handle and the handles are equal; else the names are equal.
bool same_gifter(const Face& a, const Face& b);

}  // namespace recent_gifters
