// The settings edit: reading, the edit of the current scene, leftovers, the
// layer bookkeeping, the microphone, failures, and the file written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/files.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "parsed.hpp"
#include "test_support/temp_dir.hpp"
#include "test_support/test_data.hpp"
#include "tls/backups.hpp"
#include "tls/fingerprint.hpp"
#include "tls/prepare.hpp"
#include "tls/settings_file.hpp"

namespace tls {
namespace {
namespace fs = std::filesystem;

constexpr const char* kVersion = "1.41.2";
const Mic kMic{"mic-1", "USB Mic"};

std::string data_file(const std::string& name) {
  const auto text = base::read_file(test_support::test_data() / name);
  EXPECT_TRUE(text) << name;
  return text.value_or("");
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

using tls_test::parsed;

// A member of an object value by its chain of keys, for looking into results.
const json::Value& at(const json::Value& value, std::initializer_list<const char*> keys) {
  const json::Value* here = &value;
  for (const char* key : keys) {
    const json::Value* next = here->is_object() ? here->if_object()->find(key) : nullptr;
    if (next == nullptr) {
      ADD_FAILURE() << "no member " << key;
      static const json::Value none;
      return none;
    }
    here = next;
  }
  return *here;
}

std::string compact(const json::Value& value) { return json::to_text(value); }

class Prepare : public ::testing::Test {
 protected:
  // Writes `text` as the settings file and edits it.
  std::expected<Prepared, Failure> run(const std::string& text, const std::optional<Mic>& mic = std::nullopt,
                                       std::string_view version = kVersion) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    return prepare(path_, version, mic);
  }
  test_support::TempDir temp_;
  const fs::path path_ = temp_.path() / "services.json";
};

// A document whose current scene "s1" holds the items `data` in the layer
// order `order`.
std::string scene(const std::string& data, const std::string& order, const std::string& layer_map = "{}",
                  const std::string& orientation = "vertical", const std::string& state_tail = "") {
  return R"({"SourceService": {"state": {"currentScene": "s1", "scenes": [{"id": "s1", "orientation": ")" +
         orientation + R"("}], "sceneSource": {"s1": {"data": )" + data + R"(, "order": )" + order +
         R"(}}, "layerMap": )" + layer_map + state_tail + R"(}}, "StreamSetting": {"state": {"audioInputs": []}}})";
}

std::string own_item(const std::string& id, const std::string& rest) {
  return "\"" + id + R"(": {"type": "camera", "name": "Zarnell Zovuzo",
      "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"})" + rest + "}";
}

// The id of the item at the top of the current scene's layer order.
std::string top_item(const json::Value& document) {
  const json::Value& order = at(document, {"SourceService", "state", "sceneSource", "s1", "order"});
  return order.is_array() && !order.if_array()->empty() && order.if_array()->front().is_string()
             ? std::string(*order.if_array()->front().if_string())
             : std::string();
}

TEST_F(Prepare, TheFixtureReadsAndWritesBackByteForByte) {
  const std::string text = data_file("services.json");
  EXPECT_EQ(json::to_text(parsed(text), json::Style::Pretty), text);
}

TEST_F(Prepare, AddsOurCameraDropsLeftoversAndSetsTheMicrophone) {
  const auto result = run(data_file("services.json"), kMic);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->camera, CameraChange::Added);
  EXPECT_FALSE(result->odd_transform);
  EXPECT_EQ(result->mic, MicChange::Set);
  const std::string id = *at(result->doc, {"SourceService", "state", "sceneSource", "scene-a", "order"})
                              .if_array()->front().if_string();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(replaced(json::to_text(result->doc, json::Style::Pretty), id, "NEW-ID"),
            data_file("services.expected.json"));
}

TEST_F(Prepare, ASecondRunOnTheResultChangesNothing) {
  const auto first = run(data_file("services.json"), kMic);
  ASSERT_TRUE(first);
  const std::string written = json::to_text(first->doc, json::Style::Pretty);
  const auto second = run(written, kMic);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->camera, CameraChange::Unchanged);
  EXPECT_EQ(second->mic, MicChange::AlreadySet);
  EXPECT_FALSE(second->odd_transform);
  EXPECT_EQ(json::to_text(second->doc, json::Style::Pretty), written);
}

// The road of the set-up: the file under the home folder read, edited, backed
// up and written back.
TEST_F(Prepare, SettingsUnderTheHomeFolderAreEditedBackedUpAndWrittenWhole) {
  const Locations locations{temp_.path() / "home"};
  const fs::path settings = *locations.settings_path();
  EXPECT_EQ(settings, temp_.path() / "home/Library/Application Support/TikTok LIVE Zovuzo/TTStore/services.json");
  EXPECT_FALSE(live_settings(locations));
  EXPECT_TRUE(config_fingerprint(locations).empty());
  fs::create_directories(settings.parent_path());
  const std::string original = data_file("services.json");
  std::ofstream(settings, std::ios::binary) << original;
  ASSERT_TRUE(live_settings(locations));
  EXPECT_EQ(config_fingerprint(locations), fingerprint(parsed(original)));

  ASSERT_TRUE(backup(settings, 1765940000000));
  const auto result = prepare(settings, kVersion, kMic);
  ASSERT_TRUE(result);
  const auto copy = backup(settings, 1765940000123);
  ASSERT_TRUE(copy) << copy.error();
  const std::string text = json::to_text(result->doc, json::Style::Pretty);
  ASSERT_TRUE(write_atomic(settings, text));

  const std::string id = *result->doc.if_object()->find("SourceService")->if_object()->find("state")
                              ->if_object()->find("preActiveCamera")->if_string();
  EXPECT_EQ(replaced(*base::read_file(settings), id, "NEW-ID"), data_file("services.expected.json"));
  EXPECT_EQ(flow::backups(settings).front(), *copy);
  EXPECT_EQ(flow::backups(settings).size(), 2u);
  EXPECT_EQ(base::read_file(*copy), original);
}

TEST(Locations, NoHomeMeansNoSettingsFile) {
  const Locations nowhere;
  EXPECT_FALSE(nowhere.settings_path());
  EXPECT_FALSE(live_settings(nowhere));
  EXPECT_TRUE(config_fingerprint(nowhere).empty());
}

TEST_F(Prepare, UnreadableDocumentsFailWithoutAFingerprint) {
  for (const char* text : {"", "{\"a\": ", "[{\"SourceService\": {}}]", "\"text\"", "{\"a\": \"\xff\"}"}) {
    const auto result = run(text);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().kind, Kind::ParseFailed) << text;
    EXPECT_TRUE(result.error().fingerprint.empty()) << text;
  }
  const auto missing = prepare(temp_.path() / "none.json", kVersion, std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, Kind::ParseFailed);
}

TEST_F(Prepare, AnUntestedVersionFailsWithTheFingerprint) {
  const std::string text = data_file("services.json");
  const auto result = run(text, kMic, "1.39.0");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, Kind::UnknownVersion);
  EXPECT_EQ(result.error().fingerprint, fingerprint(parsed(text)));
  EXPECT_EQ(base::read_file(path_), text) << "the edit writes nothing";
}

TEST_F(Prepare, UnexpectedStructureFailsWithTheFingerprintAsRead) {
  // A leftover, so that an edit begun before the failure would change the fingerprint.
  const std::string data = R"({"c": {"type": "camera", "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"}}})";
  const std::string good = scene(data, R"(["c"])");
  for (const std::string& text : {
           replaced(good, R"(, "layerMap": {})", ""),
           scene(data, R"(["c"])", "[]"),
           replaced(good, R"("sceneSource": {"s1": {"data": )" + data + R"(, "order": ["c"]}}, )", ""),
           replaced(good, R"("currentScene": "s1")", R"("currentScene": "s9")"),
           replaced(good, R"("currentScene": "s1")", R"("currentScene": 1)"),
           replaced(good, R"(, "orientation": "vertical")", ""),
           replaced(good, R"("orientation": "vertical")", R"("orientation": 0)"),
           replaced(good, R"([{"id": "s1", "orientation": "vertical"}])", "[]"),
           replaced(good, R"("sceneSource": {"s1")", R"("sceneSource": {"s2")"),
           scene(data, "{}"),
           scene("[" + data + "]", R"(["c"])"),
           scene(data, R"(["c"])", R"({"vertical": []})"),
           std::string(R"({"SourceService": {"state": []}})"),
           std::string(R"({"Other": 1})"),
       }) {
    const auto result = run(text);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().kind, Kind::MissingField) << text;
    EXPECT_EQ(result.error().fingerprint, fingerprint(parsed(text))) << text;
  }
}

TEST_F(Prepare, ALayerMapListOfAnotherTypeUnderOurSourceFails) {
  const auto result = run(scene("{" + own_item("own", R"(, "sourceId": "src", "transform": {"flipH": false})") + "}",
                                R"(["own"])", R"({"vertical": {"src": "own"}})"));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, Kind::MissingField);
}

TEST_F(Prepare, OwnItemsAreReusedVisibleAndUnmirrored) {
  const auto result = run(scene("{" +
                                    own_item("own", R"(, "visible": false, "sourceId": "src",
                                                "transform": {"flipH": true, "scaleX": 1.0}, "tail": 1)") +
                                    R"(, "g": {"type": "game"}})",
                                R"(["g"])"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->camera, CameraChange::Repointed);
  EXPECT_FALSE(result->odd_transform);
  const json::Value& source = at(result->doc, {"SourceService", "state", "sceneSource", "s1"});
  EXPECT_EQ(compact(at(source, {"data", "own"})),
            R"({"type":"camera","name":"Zarnell Zovuzo","payload":{"deviceId":"0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"},)"
            R"("visible":true,"sourceId":"src","transform":{"flipH":false,"scaleX":1.0,"flipV":false},"tail":1})");
  EXPECT_EQ(compact(at(source, {"order"})), R"(["own","g"])");
  EXPECT_EQ(compact(at(result->doc, {"SourceService", "state", "layerMap"})), R"({"vertical":{"src":["own"]}})");
}

TEST_F(Prepare, AnOwnItemWithoutFlipHIsLeftAsItIsAndReported) {
  struct Case {
    const char* name;
    std::string rest;
  };
  for (const Case& c : {Case{"no flipH", R"(, "visible": true, "transform": {"flipV": true})"},
                        Case{"no transform", R"(, "visible": true)"},
                        Case{"transform not an object", R"(, "visible": true, "transform": [])"}}) {
    const std::string text = scene("{" + own_item("own", c.rest) + "}", R"(["own"])", R"({"vertical": {"own": ["own"]}})");
    const auto result = run(text);
    ASSERT_TRUE(result) << c.name;
    EXPECT_TRUE(result->odd_transform) << c.name;
    EXPECT_EQ(result->camera, CameraChange::Unchanged) << c.name;
    EXPECT_EQ(compact(result->doc), compact(parsed(text))) << c.name;
  }
}

TEST_F(Prepare, LeftoversGoFromEveryScenesListsAndEffects) {
  const std::string leftover =
      R"({"type": "camera", "name": "Cam", "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"}})";
  const std::string text = R"({"SourceService": {"state": {
      "currentScene": "s1", "scenes": [{"id": "s1", "orientation": "vertical"}],
      "sceneSource": {
        "s1": {"data": {"l1": )" + leftover + R"(, "w": {"type": "camera", "payload": {"deviceId": "USB"}}},
               "order": ["l1", "w", "l1", 3]},
        "s2": {"data": {"l2": )" + leftover + R"(}, "order": ["l2", "x"]},
        "s3": {"data": {"l3": )" + leftover + R"(}},
        "s4": {"data": [)" + leftover + R"(], "order": ["l4"]},
        "s5": "not an object"},
      "layerMap": {
        "vertical": {"a": ["l1"], "b": ["l2", "w"], "c": [], "d": "l3", "e": ["x", 5]},
        "horizontal": {"f": ["l3", "l3"]},
        "square": 7},
      "editedEffectCameras": ["w", "l1", "ghost", 3, "l3", {"id": "w"}],
      "preActiveCamera": "w"}}})";
  const auto result = run(text);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->camera, CameraChange::Added);
  const std::string id = top_item(result->doc);
  const json::Value& state = at(result->doc, {"SourceService", "state"});
  const json::Value& sources = at(state, {"sceneSource"});
  EXPECT_EQ(replaced(compact(at(sources, {"s1", "order"})), id, "NEW"), R"(["NEW","w",3])");
  EXPECT_EQ(compact(at(sources, {"s2"})), R"({"data":{},"order":["x"]})");
  EXPECT_EQ(compact(at(sources, {"s3"})), R"({"data":{}})");
  EXPECT_EQ(compact(at(sources, {"s4"})), compact(at(parsed(text), {"SourceService", "state", "sceneSource", "s4"})));
  EXPECT_EQ(compact(at(sources, {"s5"})), R"("not an object")");
  EXPECT_EQ(replaced(compact(at(state, {"layerMap"})), id, "NEW"),
            R"({"vertical":{"b":["w"],"c":[],"d":"l3","e":["x",5],"NEW":["NEW"]},"horizontal":{},"square":7})");
  EXPECT_EQ(compact(at(state, {"editedEffectCameras"})), R"(["w"])");
  EXPECT_EQ(compact(at(state, {"preActiveCamera"})), R"("w")") << "its item still exists";
}

TEST(DropLeftovers, GivesTheRemovedIds) {
  auto state = parsed(R"({"sceneSource": {"a": {"data": {"y": {"type": "camera", "payload": {"name": "Zarnell Zovuzo"}},
      "k": {"type": "camera", "name": "Zarnell Zovuzo"}}}, "b": {"data": {"x": {"type": "camera",
      "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"}}}}}})");
  EXPECT_EQ(drop_leftovers(state), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(compact(state), R"({"sceneSource":{"a":{"data":{"k":{"type":"camera","name":"Zarnell Zovuzo"}}},"b":{"data":{}}}})");
}

TEST_F(Prepare, PreActiveCameraMovesOnlyWhenItsItemIsGone) {
  const std::string data =
      R"({"gone": {"type": "camera", "name": "X", "payload": {"deviceId": "0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"}},
          "here": {"type": "game"}})";
  struct Case {
    const char* pre_active;
    const char* expected;  // NEW for our new item
  };
  for (const Case& c : {Case{R"("gone")", R"("NEW")"}, Case{R"("here")", R"("here")"},
                        Case{R"("elsewhere")", R"("elsewhere")"}, Case{R"("nowhere")", R"("NEW")"},
                        Case{"5", "5"}}) {
    const std::string text = replaced(scene(data, R"(["gone", "here"])", "{}", "vertical",
                                            std::string(R"(, "preActiveCamera": )") + c.pre_active),
                                      R"("order": ["gone", "here"]})",
                                      R"("order": ["gone", "here"]}, "s2": {"data": {"elsewhere": {}}})");
    const auto result = run(text);
    ASSERT_TRUE(result) << c.pre_active;
    EXPECT_EQ(replaced(compact(at(result->doc, {"SourceService", "state", "preActiveCamera"})),
                       top_item(result->doc), "NEW"),
              c.expected)
        << c.pre_active;
  }
}

TEST_F(Prepare, NewItemsFitTheCanvasOfTheScenesOrientation) {
  struct Case {
    const char* name;
    std::string text;
    const char* size;  // scaleX, translateX, translateY, preview_cx, preview_cy
  };
  const auto sized = [](const char* cx, const char* cy) {
    return std::string(R"({"t": {"type": "text", "transform": {"preview_cx": )") + cx + R"(, "preview_cy": )" + cy +
           "}}}";
  };
  const std::string landscape = R"({"SourceService": {"state": {"currentScene": "s1",
      "scenes": [{"id": "p", "orientation": "vertical"}, {"id": 5, "orientation": "horizontal"},
                 {"id": "s1", "orientation": "horizontal"}, {"id": "s2", "orientation": "horizontal"}],
      "sceneSource": {"p": )" + sized("720", "1280") + R"(, "": )" + sized("0", "1080") + R"(, "s1": {"data": {
          "a": {"transform": {"preview_cx": "1920", "preview_cy": 1080}}, "b": {"transform": {"preview_cx": -1,
          "preview_cy": 1080}}}, "order": []}, "s2": )" + sized("1920.0", "1080") + R"(},
      "layerMap": {}}}})";
  for (const Case& c : {
           Case{"landscape sizes from a later scene", landscape, "0.5625 656.25 0.0 1920.0 1080.0"},
           Case{"landscape without sizes", scene("{}", "[]", "{}", "horizontal"), "0.5625 656.25 0.0 1920.0 1080.0"},
           Case{"portrait without sizes", scene("{}", "[]", "{}", "square"), "1.0 0.0 0.0 1080.0 1920.0"},
           Case{"portrait sized", scene(sized("540", "960"), "[]"), "0.5 0.0 0.0 540.0 960.0"},
       }) {
    const auto result = run(c.text);
    ASSERT_TRUE(result) << c.name;
    const std::string id = top_item(result->doc);
    const json::Value& transform = at(result->doc, {"SourceService", "state", "sceneSource", "s1", "data", id.c_str(), "transform"});
    std::string size;
    for (const char* key : {"scaleX", "translateX", "translateY", "preview_cx", "preview_cy"})
      size += (size.empty() ? "" : " ") + compact(at(transform, {key}));
    EXPECT_EQ(size, c.size) << c.name;
  }
}

TEST_F(Prepare, TheMicrophoneBecomesTheFirstAudioInput) {
  const std::string base = scene("{" + own_item("own", R"(, "visible": true, "transform": {"flipH": false, "flipV": false})") + "}",
                                 R"(["own"])", R"({"vertical": {"own": ["own"]}})");
  const std::string inputs = R"("audioInputs": [])";
  struct Case {
    const char* name;
    std::string text;
    MicChange mic;
    const char* stream_state;  // compact, after the edit
  };
  for (const Case& c : {
           Case{"empty list", base, MicChange::Set, nullptr},
           Case{"no list", replaced(base, inputs, R"("other": 1)"), MicChange::Set, nullptr},
           Case{"changed", replaced(base, inputs, R"("audioInputs": [{"name": "Old", "id": "a", "deviceId": "b",
                    "volume": 3}, {"id": "c"}])"),
                MicChange::Set,
                R"({"audioInputs":[{"name":"USB Mic","id":"mic-1","deviceId":"mic-1","volume":3,"isMute":false},{"id":"c"}]})"},
           Case{"same", replaced(base, inputs, R"("audioInputs": [{"deviceId": "mic-1", "id": "mic-1",
                    "name": "USB Mic", "isMute": false}])"),
                MicChange::AlreadySet,
                R"({"audioInputs":[{"deviceId":"mic-1","id":"mic-1","name":"USB Mic","isMute":false}]})"},
           Case{"no stream state", replaced(base, R"("state": {"audioInputs": []})", R"("other": [])"), MicChange::Failed,
                nullptr},
           Case{"list of another type", replaced(base, inputs, R"("audioInputs": {})"), MicChange::Failed,
                R"({"audioInputs":{}})"},
           Case{"first not an object", replaced(base, inputs, R"("audioInputs": ["mic"])"), MicChange::Failed,
                R"({"audioInputs":["mic"]})"},
           Case{"first without a string id", replaced(base, inputs, R"("audioInputs": [{"deviceId": "x", "id": 1}])"),
                MicChange::Failed, R"({"audioInputs":[{"deviceId":"x","id":1}]})"},
       }) {
    const auto result = run(c.text, kMic);
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->mic, c.mic) << c.name;
    EXPECT_EQ(result->camera, CameraChange::Unchanged) << c.name << ": a microphone change alone";
    if (c.stream_state != nullptr) {
      EXPECT_EQ(compact(at(result->doc, {"StreamSetting", "state"})), c.stream_state) << c.name;
    }
  }
  const auto added = run(base, kMic);
  ASSERT_TRUE(added);
  EXPECT_EQ(compact(at(added->doc, {"StreamSetting", "state", "audioInputs"})),
            "[" + compact(new_audio_input("mic-1", "USB Mic")) + "]");
  const auto not_asked = run(base);
  ASSERT_TRUE(not_asked);
  EXPECT_EQ(not_asked->mic, MicChange::NotAsked);
  EXPECT_EQ(compact(not_asked->doc), compact(parsed(base)));
}

TEST_F(Prepare, AMissingStreamStateStillGivesTheCameraEdit) {
  const auto result = run(R"({"SourceService": {"state": {"currentScene": "s1", "scenes": [{"id": "s1",
      "orientation": "vertical"}], "sceneSource": {"s1": {"data": {}, "order": []}}, "layerMap": {}}}})", kMic);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->camera, CameraChange::Added);
  EXPECT_EQ(result->mic, MicChange::Failed);
}

}  // namespace
}  // namespace tls
