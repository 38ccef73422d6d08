/*
 * Checks edid_ids on hand-made outputs. The result must run parallel to the input, with an empty
 * slot where the EDID is empty and an uppercase UUID elsewhere. Reordering the outputs must
 * reorder the ids without changing them, so neither list position nor x may feed into an id.
 */
#include <gtest/gtest.h>

#include <regex>

#include "displays/displays.hpp"

namespace displays {
namespace {

Output with_edid(std::string name, std::int32_t x, std::vector<std::uint8_t> edid) {
  return {.name = std::move(name), .x = x, .width = 1920, .height = 1080, .edid = std::move(edid)};
}

TEST(EdidIds, OneUuidPerEdidAndNoneWithout) {
  const std::vector<Output> outputs{with_edid("DP-1", 0, {0, 1, 2}), with_edid("HDMI-1", 1920, {}),
                                    with_edid("DP-2", 3840, {9, 9})};
  const auto ids = edid_ids(outputs);
  ASSERT_EQ(ids.size(), 3u);
  ASSERT_TRUE(ids[0] && ids[2]);
  EXPECT_FALSE(ids[1]);
  const std::regex uuid("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  EXPECT_TRUE(std::regex_match(*ids[0], uuid)) << *ids[0];
  EXPECT_NE(ids[0], ids[2]);
  // The identifier belongs to the monitor: it moves with it and stays the same.
  EXPECT_EQ(edid_ids({outputs[2], outputs[0]}), (std::vector<std::optional<std::string>>{ids[2], ids[0]}));
}

TEST(EdidIds, IdenticalEdidsStillGiveDistinctIds) {
  const std::vector<std::uint8_t> model{7, 7, 7};
  const auto ids = edid_ids({with_edid("DP-1", 0, model), with_edid("DP-2", 1920, model)});
  ASSERT_TRUE(ids[0] && ids[1]);
  EXPECT_NE(*ids[0], *ids[1]);
  // Even the first of two identical monitors must get an id other than the one it has alone.
  EXPECT_NE(*ids[0], *edid_ids({with_edid("DP-1", 0, model)})[0]);
}

}  // namespace
}  // namespace displays
