// The shape of a settings document for reports: keys and item types only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/parse.hpp"
#include "parsed.hpp"
#include "tls/fingerprint.hpp"

namespace tls {
namespace {

using Texts = std::vector<std::string>;

using tls_test::parsed;

// A document with these source-state members and these items in one scene.
std::string with_items(const std::string& items) {
  return R"({"SourceService": {"state": {"sceneSource": {"s": {"data": {)" + items + "}}}}}}";
}

constexpr const char* kOwn = R"("type": "camera", "name": "Zarnell Zovuzo",
                                "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"})";

TEST(Fingerprint, ShapelessDocumentsGiveTheirTopLevelKeysAtMost) {
  struct Case {
    const char* document;
    Texts texts;
  };
  for (const Case& c : {Case{"{}", {}}, Case{"[1, 2]", {}}, Case{R"("text")", {}}, Case{"null", {}},
                        Case{R"({"b": 1, "a": {"SourceService": 2}})", {"a", "b"}},
                        Case{R"({"SourceService": {"state": 3}, "Z": 0})", {"SourceService", "Z"}}}) {
    EXPECT_EQ(fingerprint(parsed(c.document)), c.texts) << c.document;
  }
}

TEST(Fingerprint, JoinsStateKeysCameraTransformTypesAndTopLevelKeys) {
  const auto document = parsed(R"({
    "StreamSetting": {},
    "SourceService": {"state": {
      "scenes": [], "currentScene": "s",
      "sceneSource": {
        "s": {"data": {
          "g": {"type": "game", "name": "secret name"},
          "c": {"type": "camera", "payload": {"deviceId": "/dev/video0"}, "transform": {"scaleX": 1, "flipH": false}},
          "t": {"type": "text"},
          "n": {"type": 5},
          "g2": {"type": "game"}}},
        "broken": [],
        "other": {"data": {"x": {"type": "image"}}}}}}})");
  EXPECT_EQ(fingerprint(document),
            (Texts{"SourceService.state.currentScene", "SourceService.state.sceneSource", "SourceService.state.scenes",
                   "camera.transform.flipH", "camera.transform.scaleX", "type:camera", "type:game", "type:image",
                   "type:text", "SourceService", "StreamSetting"}));
}

TEST(Fingerprint, DropsUnfitTextsAndRepeats) {
  const std::string long_type(60, 't');  // "type:" makes it 65 bytes
  const auto document = parsed(R"({"SourceService": {"state": {"has blank": 1, "ok@x/y:z-1_2": 2,
      "sceneSource": {"s": {"data": {"a": {"type": ")" + long_type + R"("}, "b": {"type": "fine"},
                                     "c": {"type": "fine"}, "d": {"type": "caf\u00e9"}}}}}},
      "type:fine": 0, "\u00e9": 0})");
  EXPECT_EQ(fingerprint(document), (Texts{"SourceService.state.ok@x/y:z-1_2", "SourceService.state.sceneSource",
                                          "type:fine", "SourceService"}));
}

TEST(Fingerprint, KeepsTheFirst64Texts) {
  std::string members;
  for (int i = 0; i < 200; ++i) members += (i ? ", \"k" : "\"k") + std::to_string(1000 + i) + "\": 0";
  const auto texts = fingerprint(parsed(R"({"SourceService": {"state": {)" + members + "}}}"));
  ASSERT_EQ(texts.size(), 64u);
  EXPECT_EQ(texts.front(), "SourceService.state.k1000");
  EXPECT_EQ(texts.back(), "SourceService.state.k1063");
}

TEST(Fingerprint, CameraTransformComesFromTheLastOwnItemElseTheFirstCameraWithKeys) {
  struct Case {
    const char* name;
    std::string items;
    Texts camera;
  };
  const std::string own = kOwn;
  for (const Case& c : {
           Case{"later of two own items",
                R"("a": {)" + own + R"(, "transform": {"first": 1}},
                   "w": {"type": "camera", "transform": {"webcam": 1}},
                   "b": {)" + own + R"(, "transform": {"second": 1, "flipH": true}})",
                {"camera.transform.flipH", "camera.transform.second"}},
           Case{"next camera when the first has no transform",
                R"("a": {"type": "camera"}, "b": {"type": "camera", "transform": 4},
                   "c": {"type": "camera", "transform": {"next": 1}}, "d": {"type": "camera", "transform": {"late": 1}})",
                {"camera.transform.next"}},
           Case{"no camera", R"("a": {"type": "game", "transform": {"x": 1}})", {}},
       }) {
    Texts camera;
    for (const std::string& text : fingerprint(parsed(with_items(c.items))))
      if (text.starts_with("camera.")) camera.push_back(text);
    EXPECT_EQ(camera, c.camera) << c.name;
  }
}

TEST(Fingerprint, NamesArePrefixedAndSorted) {
  const auto object = parsed(R"({"b": 1, "a": 2, "B": 3})");
  EXPECT_EQ(fingerprint_names(&object, "p."), (Texts{"p.B", "p.a", "p.b"}));
  const json::Value array = parsed("[1]");
  EXPECT_EQ(fingerprint_names(&array, "p."), Texts{});
  EXPECT_EQ(fingerprint_names(nullptr, "p."), Texts{});
}

}  // namespace
}  // namespace tls
