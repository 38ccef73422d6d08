#pragma once
// The names of the practice show's invented viewers: a first name, "-", a
// word and maybe digits ("luna-beats42").
#include <array>
#include <string_view>

namespace show::viewers {

inline constexpr std::array<std::string_view, 20> kFirstNames = {
    "luna", "nikos", "mia", "theo", "zoe", "leo", "ava", "kai", "nora", "max",
    "ella", "sam", "iris", "finn", "lila", "omar", "sofia", "jay", "eva", "noah"};
inline constexpr std::array<std::string_view, 12> kWords = {"beats", "vibes", "dance", "nights", "wave",  "glow",
                                                            "loops", "rave",  "sound", "party",  "drift", "neon"};

// The text without its trailing ASCII digits.
std::string_view without_trailing_digits(std::string_view text);

// Whether a name has the practice viewers' pattern.
bool is_demo_user(std::string_view name);

}  // namespace show::viewers