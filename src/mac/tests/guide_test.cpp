// The set-up guide and the system version it is chosen by.
#include <gtest/gtest.h>

#include "json/write.hpp"
#include "mac/guide.hpp"

namespace mac {
namespace {

// The parsed number feeds the family choice, so each row checks both steps. The rows pin the
// borders: 12 and 11 give macos12, 13 and 14 share a family, 15 and 25 share the next, and 26
// starts the last. Text that yields no number counts as 15. A leading plus is accepted and the
// part after the dot dropped, so "+25.04" is 25, while "-3" is refused.
TEST(GuideTest, TheVersionPicksTheFamily) {
  struct Case {
    const char* os_release;
    std::uint32_t major;
    const char* family;
  } cases[] = {
      {"NAME=\"X\"\nVERSION_ID=\"14.6\"\n", 14, "macos13_14"},
      {"VERSION_ID=\"26.0\"", 26, "macos26_plus"},
      {"ID=x\nVERSION_ID=15.1\nOTHER=1\n", 15, "macos15_plus"},
      {"VERSION_ID='11.7'\n", 11, "macos12"},
      {"VERSION_ID=12\n", 12, "macos12"},
      {"VERSION_ID=\" 13 \"\n", 13, "macos13_14"},
      {"VERSION_ID=\"+25.04\"\n", 25, "macos15_plus"},
      {"", 15, "macos15_plus"},                       // nothing to read
      {"VERSION_ID=\"\"\n", 15, "macos15_plus"},
      {"VERSION_ID=\"-3\"\n", 15, "macos15_plus"},
      {"VERSION_ID=\"+\"\n", 15, "macos15_plus"},
      {"VERSION_ID=\"rolling\"\n", 15, "macos15_plus"},
      {"VERSION_ID=\"99999999999\"\n", 15, "macos15_plus"},  // beyond 32 bits
      {"MY_VERSION_ID=\"12\"\n", 15, "macos15_plus"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(major_version(c.os_release), c.major) << c.os_release;
    EXPECT_EQ(family(major_version(c.os_release)), c.family) << c.os_release;
  }
}

TEST(GuideTest, TheGuideKeepsItsKeysInOrderAndGetsTheFamilyLast) {
  // 14.6 is read as 14, which selects macos13_14.
  auto guide = guide_for("VERSION_ID=\"14.6\"\n");
  ASSERT_TRUE(guide) << guide.error();
  const auto* object = guide->if_object();
  ASSERT_TRUE(object);
  std::vector<std::string> keys;
  // Collected in stored order, so the vector comparison fails on a moved key as well as on a
  // missing one.
  for (const auto& member : *object) keys.push_back(member.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "locale", "title", "intro", "states", "notice", "steps",
                                            "after", "button_open_settings", "button_retry", "family"}));
  EXPECT_EQ(json::to_text(*object->find("family")), R"("macos13_14")");
  EXPECT_EQ(json::to_text(*object->find("version")), "1");
  const auto* steps = object->find("steps")->if_object();
  ASSERT_TRUE(steps);
  // The steps of other families stay in the guide although macos13_14 was chosen; "family" only
  // tells the reader which entry applies.
  EXPECT_EQ(steps->find("macos15_plus")->if_array()->size(), 7u);
  EXPECT_EQ(steps->find("macos26_plus")->if_array()->size(), 1u);
  EXPECT_EQ(*object->find("states")->if_object()->find("active")->if_string(),
            "The Zarnell Zovuzo camera is on. Pick Zarnell Zovuzo as the camera in your live streaming app.");
}

}  // namespace
}  // namespace mac
