/*
 * Builds the support watcher's pace, which a test build may shorten or lengthen from its
 * environment.
 */
#include "support_watch.hpp"

#ifdef ZZ_TEST_NETWORK
#include <charconv>
#include <cstdlib>
#include <string_view>
#endif

namespace app {

#ifdef ZZ_TEST_NETWORK
support_chat::Backoff support_watch_pace() {
  support_chat::Backoff pace;
  const char* set = std::getenv("ZZ_TEST_SUPPORT_POLL_MS");
  if (!set) return pace;
  const std::string_view text = set;
  unsigned ms = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  // The whole text must be a positive number: "250" gives 250 ms, while "250ms", "0" or an
  // overflowing value changes nothing.
  if (error == std::errc() && end == text.data() + text.size() && ms > 0) pace.first = std::chrono::milliseconds(ms);
  return pace;
}
#else
support_chat::Backoff support_watch_pace() { return {}; }
#endif

}  // namespace app
