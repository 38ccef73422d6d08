// Splitting a card's text into lines and placing the card on the camera frame.
#include <gtest/gtest.h>

#include "show_out/card/card.hpp"

namespace show_out::card {
namespace {

using Lines = std::vector<std::string>;

TEST(CardSplit, TextsSplitAtTheBestPointNearTheirMiddle) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const std::vector<Case> cases{
      {"Thanks for the Galaxy", {"Thanks for", "the Galaxy"}},
      {"Thank you, luna-beats42", {"Thank you,", "luna-beats42"}},
      {"10x Money Gun for you", {"10x Money", "Gun for you"}},
      {"exactly eighteen!!", {"exactly eighteen!!"}},
      {"  exactly eighteen!!  \n", {"exactly eighteen!!"}},
      {"nineteen characters", {"nineteen", "characters"}},
      {"averyveryverylongusername", {"averyveryverylongusername"}},
      // The comma wins over a space nearer the middle.
      {"Hi, thanks for the lovely rose", {"Hi,", "thanks for the lovely rose"}},
      {"a, b, c, d, e, f, g, h", {"a, b, c, d,", "e, f, g, h"}},
      // A lone x, or digits not followed by x, do not hold the next word.
      {"x marks the spot there", {"x marks the", "spot there"}},
      {"999 roses for luna ok", {"999 roses", "for luna ok"}},
      {"5x 10x 100x Lions now", {"5x 10x 100x Lions", "now"}},
      // Eighteen characters, more bytes: no split.
      {"Danke für die Rosé", {"Danke für die Rosé"}},
      {"Merci à toi pour la Rosé", {"Merci à toi", "pour la Rosé"}},
      {"ありがとうございます、ギャラクシー大好きです本当に", {"ありがとうございます、ギャラクシー大好きです本当に"}},
      // At equal distance the earlier point wins: spaces at 7 and 11 around 9.
      {"abcdefg hij klmnopq", {"abcdefg", "hij klmnopq"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.text), c.lines) << c.text;
}

struct FixedBand final : CaptionBand {
  std::optional<Rect> band;
  std::optional<Rect> text_band() const override { return band; }
};

TEST(CardPlace, CardsSitAtTheirPlacesOnTheFrame) {
  const Card one = place("Thank you!", false);
  EXPECT_EQ(one, (Card{{{{84, 428, 792, 120}, "Thank you!"}}, {60, 404, 840, 168}, false}));

  const Card two_normal = place("Thanks for the Galaxy", false);
  EXPECT_EQ(two_normal.rect, (Rect{60, 404, 840, 288}));
  EXPECT_EQ(two_normal.lines[1].rect, (Rect{84, 548, 792, 120}));

  const Card top = place("Thanks for the Galaxy", true);
  EXPECT_EQ(top, (Card{{{{84, 886, 792, 120}, "Thanks for"}, {{84, 1006, 792, 120}, "the Galaxy"}},
                       {60, 862, 840, 288},
                       true}));

  FixedBand band;
  band.band = Rect{60, 700, 840, 450};
  EXPECT_EQ(place("Thanks for the Galaxy", true, band).rect, (Rect{60, 412, 840, 288}));
  EXPECT_EQ(place("Thanks", true, band).rect, (Rect{60, 532, 840, 168}));
  EXPECT_EQ(place("Thanks", false, band).rect, (Rect{60, 404, 840, 168})) << "normal cards ignore the band";
}

TEST(CardPlace, TheShowsTopCardSitsOnTheCaptionsTextBand) {
  const Card top = place("Thanks for the Galaxy", true, caption_band());
  EXPECT_EQ(top.rect.y + top.rect.height, 1000) << "the band's top, not 1150";
  EXPECT_EQ(top.rect, (Rect{60, 712, 840, 288}));
}

}  // namespace
}  // namespace show_out::card
