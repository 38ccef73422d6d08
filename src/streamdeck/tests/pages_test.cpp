// A layout page read as the runner's user keys, and the on-air record.
#include "streamdeck/pages.hpp"

#include <gtest/gtest.h>

namespace streamdeck {
namespace {

using pages::Empty;
using pages::Key;
using pages::Missing;

TEST(UserKeysTest, EachSlotBecomesAnEmptyAMissingOrAnActionKey) {
  // The second string is the key's own title; when it is empty the title comes from the lookup or,
  // for the paging keys, is built in.
  const DeckLayoutPage page{{DeckKey{"deck:back", ""}, DeckKey{"deck:next", "On"}, std::nullopt, DeckKey{"t1", ""},
                             DeckKey{"t1", "Mine"}, DeckKey{"vid", ""}, DeckKey{"gone", "Old"}}};
  // Knows nothing of the two deck: ids, so the test also shows that paging keys do not become
  // Missing when the lookup fails.
  const pages::Lookup lookup = [](const std::string& id) -> std::optional<pages::Offer> {
    if (id == "t1") return pages::Offer{"Wave", std::nullopt};
    if (id == "vid") return pages::Offer{"Intro", "job-1"};
    return std::nullopt;
  };
  // The page has seven slots and the model nine keys, so two Empty keys fill the end. A Missing
  // key keeps its stored title.
  EXPECT_EQ(pages::user_keys(page, 9, lookup),
            (std::vector<pages::UserKey>{Key{"deck:back", "Back", {}}, Key{"deck:next", "On", {}}, Empty{},
                                         Key{"t1", "Wave", {}}, Key{"t1", "Mine", {}}, Key{"vid", "Intro", "job-1"},
                                         Missing{"Old"}, Empty{}, Empty{}}));
  EXPECT_EQ(pages::user_keys(page, 2, lookup).size(), 2u) << "keys past the model's are left out";
}

TEST(UserKeysTest, OnlyPagesWithAnActionKeyAreAUserLayout) {
  const DeckLayoutPage paging{{DeckKey{"deck:back", ""}, std::nullopt, DeckKey{"deck:next", ""}}};
  EXPECT_FALSE(pages::has_actions({}));
  EXPECT_FALSE(pages::has_actions({paging, DeckLayoutPage{}}));
  EXPECT_TRUE(pages::has_actions({paging, DeckLayoutPage{{DeckKey{"t", ""}}}}));
}

TEST(AirTest, TheLayerClipWinsOnceTheLayerHasReported) {
  struct Step {
    PlayerEv event;
    std::optional<std::string> on_air;
  };
  // The steps share one Air, so their order matters. Once the layer has reported at step 3, the
  // other player's start and stop at steps 4 and 5 change nothing. The layer's own stop at step 6
  // clears the record, although that event still names a path.
  const std::vector<Step> steps{
      {{true, std::nullopt, false}, std::nullopt},  // playing, no path, no layer
      {{true, "/c/a.mp4", false}, "/c/a.mp4"},
      {{false, std::nullopt, false}, std::nullopt},
      {{true, "/c/b.mp4", true}, "/c/b.mp4"},
      {{true, "/c/a.mp4", false}, "/c/b.mp4"},  // the layer's clip stays on air
      {{false, std::nullopt, false}, "/c/b.mp4"},
      {{false, "/c/b.mp4", true}, std::nullopt},
  };
  Air air;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    air.step(steps[i].event);
    EXPECT_EQ(air.on_air(), steps[i].on_air) << "step " << i;
  }
}

}  // namespace
}  // namespace streamdeck
