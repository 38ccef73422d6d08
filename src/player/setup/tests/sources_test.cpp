#include "player/setup/sources.hpp"

#include <gtest/gtest.h>

namespace player::setup::sources {
namespace {

using setup::Settings;

Source source(std::string id, std::optional<std::string> camera = std::nullopt) {
  Source s;
  s.id = std::move(id);
  s.camera = std::move(camera);
  return s;
}

Settings with_ids(std::initializer_list<const char*> ids) {
  Settings settings;
  for (const char* id : ids) settings.sources.push_back(source(id, std::string("cam-") + id));
  return settings;
}

std::vector<std::string> ids(const Settings& settings) {
  std::vector<std::string> out;
  for (const auto& source : settings.sources) out.push_back(source.id);
  return out;
}

TEST(Migrate, MakesTheFirstSourceFromTheSingleCameraForm) {
  Settings settings;
  settings.camera = "cam-9";
  settings.look.rotation = 90;
  migrate(settings);
  ASSERT_EQ(settings.sources.size(), 1u);
  EXPECT_EQ(settings.sources[0].id, "s1");
  EXPECT_EQ(settings.sources[0].camera, "cam-9");
  EXPECT_EQ(settings.sources[0].look.rotation, 90);
  EXPECT_EQ(settings.sources[0].name, std::nullopt);
  EXPECT_EQ(settings.live, "s1");
}

TEST(Migrate, RepairsIdsWithoutEverRepeatingOne) {
  const std::string scene70 = "scene:" + std::string(64, 'a');
  const std::string scene71 = "scene:" + std::string(65, 'a');
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {{"s1", "s1", "", "scene:abc"}, {"s1", "x1", "x2", "scene:abc"}},
      {{"s1", "abcdefghij"}, {"s1", "x1"}},
      {{scene70, scene71}, {scene70, "x1"}},
      {{"x1", ""}, {"x1", "x2"}},  // the repaired id must not take "x1" again
      {{"x2", "", "x1"}, {"x2", "x1", "x3"}},
  };
  for (const auto& c : cases) {
    Settings settings;
    for (const auto& id : c.in) settings.sources.push_back(source(id));
    migrate(settings);
    EXPECT_EQ(ids(settings), c.out) << c.in.size();
  }
}

TEST(Migrate, KeepsSixteenAndRepairsLive) {
  Settings settings;
  for (int i = 1; i <= 17; ++i) settings.sources.push_back(source("s" + std::to_string(i)));
  settings.live = "s17";
  migrate(settings);
  EXPECT_EQ(settings.sources.size(), 16u);
  EXPECT_EQ(settings.live, "s1");
}

TEST(Add, NumbersAfterTheLargestAndNeverPastEightBytes) {
  struct Case {
    std::initializer_list<const char*> ids;
    std::string added;
  };
  const Case cases[] = {
      {{"s1", "s3", "scene:a"}, "s4"}, {{"scene:a"}, "s1"}, {{"s0"}, "s1"}, {{"s+7"}, "s8"},
      {{"x5", "s2"}, "s3"},           {{"s9999999"}, "s1"},  // s10000000 would be nine bytes
      {{"s1", "s9999999"}, "s2"},     {{"s4294967295"}, "s1"},
  };
  for (const auto& c : cases) {
    Settings settings = with_ids(c.ids);
    auto added = add(settings.sources, std::nullopt, std::nullopt);
    ASSERT_TRUE(added);
    EXPECT_EQ(*added, c.added);
    EXPECT_LE(added->size(), kMaxCameraId);
  }
  Settings full;
  for (int i = 1; i <= 16; ++i) full.sources.push_back(source("s" + std::to_string(i)));
  EXPECT_EQ(add(full.sources, std::nullopt, std::nullopt), std::unexpected(SourceError::Full));
  EXPECT_EQ(full.sources.size(), 16u);
}

TEST(AddScene, ChecksTheIdAndCopiesTheLiveCamera) {
  Settings settings = with_ids({"s1", "s2"});
  settings.live = "s2";
  EXPECT_EQ(add_scene(settings, "abc", "  My scene\t "), "scene:abc");
  EXPECT_EQ(add_scene(settings, "abc", "again"), "scene:abc");
  ASSERT_EQ(settings.sources.size(), 3u);
  EXPECT_EQ(settings.sources[2].camera, "cam-s2");
  EXPECT_EQ(settings.sources[2].name, "My scene");
  EXPECT_TRUE(add_scene(settings, std::string(64, 'b'), ""));
  for (const std::string& bad : {std::string(), std::string(65, 'c'), std::string("a\nb")})
    EXPECT_EQ(add_scene(settings, bad, "x"), std::unexpected(SourceError::Unknown)) << bad.size();
}

TEST(CleanName, Table) {
  struct Case {
    const char* in;
    std::optional<std::string> out;
  };
  const Case cases[] = {{"  Desk  ", "Desk"}, {"   ", std::nullopt}, {"a\tb\nc", "abc"}, {"", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(clean_name(c.in), c.out) << c.in;
  EXPECT_EQ(clean_name(std::string(50, 'n')), std::string(40, 'n'));
}

TEST(Forget, KeepsOneCameraSourceAndChoosesTheNextLive) {
  Settings scenes = with_ids({"s1", "scene:a", "scene:b"});
  EXPECT_EQ(forget(scenes, "s1"), std::unexpected(SourceError::LastSource));
  EXPECT_TRUE(forget(scenes, "scene:a"));
  EXPECT_EQ(forget(scenes, "nope"), std::unexpected(SourceError::Unknown));

  Settings back = with_ids({"s1", "s2", "s3"});
  back.live = "s3";
  back.prev_live = "s2";
  ASSERT_TRUE(forget(back, "s3"));
  EXPECT_EQ(back.live, "s2");
  EXPECT_EQ(back.prev_live, std::nullopt);

  Settings first = with_ids({"scene:a", "s1", "s2"});
  first.live = "s2";
  first.prev_live = "gone";
  ASSERT_TRUE(forget(first, "s2"));
  EXPECT_EQ(first.live, "s1") << "the first remaining camera source";
}

TEST(SetLive, MovesTheOldLiveToPrevLive) {
  Settings settings = with_ids({"s1", "s2"});
  settings.live = "s1";
  auto switched = set_live(settings, "s2");
  ASSERT_TRUE(switched);
  EXPECT_EQ(*switched, (LiveSwitch{"s2", "s2"}));
  EXPECT_EQ(settings.prev_live, "s1");
  EXPECT_EQ(settings.camera, "cam-s2") << "the live source takes effect";
  ASSERT_TRUE(set_live(settings, "s2"));
  EXPECT_EQ(settings.prev_live, "s1") << "unchanged when already live";
  EXPECT_EQ(set_live(settings, "s9"), std::unexpected(SourceError::Unknown));
}

TEST(WarmSet, LiveAndViewedFirstThenTheRestUpToFour) {
  Settings settings = with_ids({"s1", "s2", "s3", "s4", "s5", "s6"});
  settings.live = "s3";
  EXPECT_EQ(warm_set(settings, "s5"),
            (std::vector<std::optional<std::string>>{"cam-s3", "cam-s5", "cam-s1", "cam-s2"}));
  Settings shared = with_ids({"s1", "s2"});
  for (auto& source : shared.sources) source.camera = "same";
  EXPECT_EQ(warm_set(shared, std::nullopt).size(), 1u);
  Settings unset = with_ids({"s1", "s2"});
  unset.sources[0].camera.reset();
  unset.sources[1].camera = "";
  EXPECT_EQ(warm_set(unset, std::nullopt), (std::vector<std::optional<std::string>>{std::nullopt}))
      << "empty keys count as one";
}

}  // namespace
}  // namespace player::setup::sources
