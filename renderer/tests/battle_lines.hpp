#pragma once
// Message lines of a running battle over the fixtures' world, for headless runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "json/parse.hpp"
#include "json/write.hpp"
#include "renderer/overlay/repaint.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_video_checks.hpp"

namespace renderer {

// A running battle with a score, supporters with sample portraits, and five
// minutes left.
inline std::string battle_line() {
  const std::uint64_t ends = overlay::unix_now_ms() + 300000;
  return R"({"battle":{"active":true,"battleId":"b1","endsAtMs":)" + std::to_string(ends) +
         R"(,"teams":[{"side":"left","name":"Ann","avatar":"sample:1","score":1200,)"
         R"("top":[{"name":"Bo","avatar":"sample:2","score":700}]},)"
         R"({"side":"right","name":"Cy","avatar":"sample:3","score":800,)"
         R"("top":[{"name":"Di","avatar":"sample:4","score":500}]}]}})";
}

// The default stage document's monitor over the fixtures' world of cubes.
inline std::string world_monitor_line() {
  auto document = json::parse(stage_overlay::model::default_document());
  EXPECT_TRUE(document);
  json::Value monitor = *document->if_object()->find("monitor");
  json::Object background;
  background.set("kind", "world");
  background.set("id", "cubes");
  monitor.if_object()->set("background", std::move(background));
  return R"({"settings":)" + json::to_text(monitor) + R"(,"assetsDir":")" + fixture_assets() + R"("})";
}

}  // namespace renderer
