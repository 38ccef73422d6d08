#pragma once
// How the band writes its lines: white space collapsed and every letter a
// capital, Greek capitals without accents. Pure functions.
#include <string>
#include <string_view>

namespace render::lyrics {

// The upper-case form of `text`: each character's full Unicode upper-case
// mapping (one character may become several: "ß" gives "SS"), except that
// Greek capitals carry no accents. Accented Greek vowels become plain
// capitals, "ΐ"/"ϊ" give "Ϊ", "ΰ"/"ϋ" give "Ϋ", and the combining marks
// U+0300, U+0301, U+0313, U+0314 and U+0342 are dropped after a Greek
// character; U+0308 and U+0344 merge into a preceding Ι or Υ and are dropped
// after any other Greek character. After other characters these marks stay.
std::string upper(std::string_view text);

// `text` split at white space, joined with single spaces, then `upper`.
std::string display_text(std::string_view text);

}  // namespace render::lyrics
