/*
 * Matches a name against the two word lists by splitting it at its first hyphen.
 */
#include "show/viewers/names.hpp"

#include <algorithm>

namespace show::viewers {

std::string_view without_trailing_digits(std::string_view text) {
  while (!text.empty() && text.back() >= '0' && text.back() <= '9') text.remove_suffix(1);
  return text;
}

bool is_demo_user(std::string_view name) {
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return false;
  const std::string_view first = name.substr(0, dash);
  // "luna-beats42" leaves "beats"; "luna-" and "luna-42" leave an empty word, which is not in the
  // list.
  const std::string_view word = without_trailing_digits(name.substr(dash + 1));
  return std::ranges::find(kFirstNames, first) != kFirstNames.end() && std::ranges::find(kWords, word) != kWords.end();
}

}  // namespace show::viewers
