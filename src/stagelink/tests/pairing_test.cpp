/*
 * Checks the texts used in pairing: a raw Stage name made fit to show, and a key written as text
 * and read back.
 */
#include <gtest/gtest.h>

#include "stagelink/secrets.hpp"
#include "stagelink/stage_name.hpp"

namespace stagelink {
namespace {

TEST(StageName, TrimsDropsControlsAndCuts) {
  // The cut counts characters, not bytes: 39 y and a two-byte é make 41 bytes and stay whole.
  const std::string sixty(60, 'x');
  const struct {
    std::string raw;
    std::string shown;
  } cases[] = {
      {"  Main\aStage  ", "MainStage"},
      {"\t\n", "Glimmer Kit"},
      {"", "Glimmer Kit"},
      {sixty, std::string(40, 'x')},
      {"\xC2\xA0\xC3\xA9tage\xC2\x85", "\xC3\xA9tage"},  // no-break space around, NEL inside the C1 range
      {std::string(39, 'y') + "\xC3\xA9z", std::string(39, 'y') + "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(stage_name(c.raw), c.shown) << c.raw;
}

TEST(KeyText, FortyThreeUrlSafeCharactersForExactlyThirtyTwoBytes) {
  show_link::crypto::Key key;
  // The bytes start at F8 and wrap to 00 at i = 8. The first six bits, 111110, are 62, a plus in
  // standard base64, so the search below can catch the wrong alphabet.
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = static_cast<std::uint8_t>(0xF8 + i);
  const std::string text = key_text(key);
  EXPECT_EQ(text.size(), 43u);
  EXPECT_EQ(text.find_first_of("+/="), std::string::npos);
  EXPECT_EQ(key_from_text(text), key);

  const std::string refused[] = {
      std::string(42, 'A'),  // 31 bytes
      std::string(44, 'A'),  // 33 bytes
      text + "=",            // padded
      std::string(43, '+'),  // the standard alphabet
      "",
  };
  for (const auto& t : refused) EXPECT_FALSE(key_from_text(t)) << t;
}

}  // namespace
}  // namespace stagelink
