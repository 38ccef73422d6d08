#include "windows/display_list.hpp"

#include <gtest/gtest.h>

#include "json/write_record.hpp"

namespace windows {
namespace {

displays::Output output(std::string name, std::int32_t x, std::vector<std::uint8_t> edid = {}, bool primary = false) {
  return {.name = std::move(name), .x = x, .width = 1920, .height = 1080, .primary = primary, .edid = std::move(edid)};
}

TEST(Records, NamesAndIdsFollowTheSharedNaming) {
  const std::vector<displays::Output> outputs{output("LG", 0, {}, true), output("LG", 1920), output("", 3840),
                                              output("DP-3", 5760, {1, 2, 3})};
  const std::vector<shell::Monitor> scaled{{"LG", 1920, 0, 1920, 1080, 2.0}};
  const auto list = records(outputs, scaled);
  ASSERT_EQ(list.size(), 4u);
  struct Want {
    std::string name, id;
    double scale;
    bool primary;
  } want[] = {{"LG", "LG", 1.0, true},
              {"LG#2", "LG#2", 2.0, false},
              {"display-2", "display-2", 1.0, false},
              {"DP-3", *displays::edid_ids({outputs[3]})[0], 1.0, false}};
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].name, want[i].name) << i;
    EXPECT_EQ(list[i].id, want[i].id) << i;
    EXPECT_EQ(list[i].scale, want[i].scale) << i;
    EXPECT_EQ(list[i].primary, want[i].primary) << i;
    EXPECT_EQ(list[i].x, outputs[i].x) << i;
  }
  // The list is the same while the outputs are.
  EXPECT_EQ(records(outputs, scaled), list);
}

TEST(OsId, TheOutputAtTheRecordsOriginGivesItsIdentifier) {
  const std::vector<displays::Output> outputs{output("A", 0, {1}), output("B", 1920), output("C", 3840, {1})};
  std::vector<display_record::Display> shown(4);
  shown[0].x = 0;
  shown[1].x = 1920;  // an output without an EDID
  shown[2].x = 3840;
  shown[3].x = 3841;  // matches no output
  const auto ids = os_id::lookup(shown, outputs);
  const auto edid = displays::edid_ids(outputs);
  EXPECT_EQ(ids, (std::vector<std::optional<std::string>>{edid[0], std::nullopt, edid[2], std::nullopt}));
  EXPECT_NE(ids[0], ids[2]);  // identical EDIDs, distinct ids
}

TEST(Records, NamesRepeatedAfterNamingFallBackToNameAtPosition) {
  // "LG#2" given by the naming and a monitor really called "LG#2".
  const auto list = records({output("LG", 0), output("LG", 1920), output("LG#2", -1920)}, {});
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].id, "LG#2@1920,0");
  EXPECT_EQ(list[2].id, "LG#2@-1920,0");
}

TEST(Display, WrittenInItsMemberOrder) {
  const display_record::Display d{"HDMI-1", "HDMI-1", -1920, 0, 1920, 1080, 1.5, true};
  EXPECT_EQ(json::write(d), R"({"name":"HDMI-1","id":"HDMI-1","x":-1920,"y":0,"width":1920,"height":1080,"scale":1.5,"primary":true})");
}

}  // namespace
}  // namespace windows
