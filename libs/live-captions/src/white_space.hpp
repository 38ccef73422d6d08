#pragma once
// Unicode white space (the White_Space property) one character at a time.
#include <string_view>

#include "base/text.hpp"

namespace live_captions {

// `character` is one scalar value in UTF-8.
inline bool is_white_space(std::string_view character) {
  return !character.empty() && base::trim_unicode(character).empty();
}

// Calls `each(character)` for every scalar value of `text`, in order.
template <typename Fn>
void for_each_char(std::string_view text, Fn each) {
  while (!text.empty()) {
    const std::string_view character = base::scalar_prefix(text, 1);
    each(character);
    text.remove_prefix(character.size());
  }
}

}  // namespace live_captions
