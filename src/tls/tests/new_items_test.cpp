// New ids, the new camera item and the new audio input, key for key.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "json/write.hpp"
#include "tls/new_items.hpp"

namespace tls {
namespace {

TEST(NewItems, IdsAreVersion4UuidsInLowerCaseHex) {
  struct Case {
    std::array<std::uint8_t, 16> bytes;
    const char* id;
  };
  std::array<std::uint8_t, 16> counting{};
  for (std::size_t i = 0; i < counting.size(); ++i) counting[i] = static_cast<std::uint8_t>(i * 17);
  std::array<std::uint8_t, 16> ones{};
  ones.fill(0xFF);
  for (const Case& c : {Case{{}, "00000000-0000-4000-8000-000000000000"},
                        Case{ones, "ffffffff-ffff-4fff-bfff-ffffffffffff"},
                        Case{counting, "00112233-4455-4677-8899-aabbccddeeff"}}) {
    EXPECT_EQ(format_id(c.bytes), c.id);
  }
}

TEST(NewItems, FreshIdsAreRandomAndWellFormed) {
  const std::string a = new_id();
  const std::string b = new_id();
  EXPECT_NE(a, b);
  for (const std::string& id : {a, b}) {
    ASSERT_EQ(id.size(), 36u) << id;
    for (std::size_t i = 0; i < id.size(); ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23) EXPECT_EQ(id[i], '-') << id;
      else EXPECT_NE(std::string("0123456789abcdef").find(id[i]), std::string::npos) << id;
    }
    EXPECT_EQ(id[14], '4') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
  }
}

TEST(NewItems, CameraItemHasEveryKeyInOrderWithItsNumberForms) {
  EXPECT_EQ(json::to_text(new_item("ID", {1080, 1920})),
            R"({"id":"ID","name":"Zarnell Zovuzo","type":"camera","track":0,"lock":false,"visualId":"ID",)"
            R"("visible":true,"payload":{"appearanceType":0,"audioDeviceID":"","audioDeviceName":"","colorSpace1":1,)"
            R"("detectedVideoRange":1,"deviceId":"0BC5F37D-2AEA-40AC-A54D-4091417EEF3C","deviceTransportType":"",)"
            R"("disableEffectCategories":[],"effectComposerNodes":[],"format":6,"width":1080,"height":1920,)"
            R"("name":"Zarnell Zovuzo","rate":60,"theme":"Default","videoRange":0},"clip":{"x":0,"y":0,"z":0,"w":0},)"
            R"("alwaysTop":false,"advancedFilters":[],"sourceId":"ID","transform":{"translateX":0.0,)"
            R"("translateY":0.0,"rotateAngle":0,"scaleX":1.0,"scaleY":1.0,"flipH":false,"flipV":false,)"
            R"("size":{"cx":1080.0,"cy":1920.0},"preview_cx":1080.0,"preview_cy":1920.0,"fixed_edge":1},)"
            R"("schemaVersion":0,"deactiveWhenNotShow":false,"stateData":{"isPlaceholder":false,"state":true,)"
            R"("bizState":true,"bizStateErrType":"none"}})");
}

TEST(NewItems, CameraPictureFitsTheCanvasWholeAndCentred) {
  struct Case {
    CanvasSize canvas;
    const char* transform;
  };
  for (const Case& c : {
           Case{{1920, 1080}, R"("translateX":656.25,"translateY":0.0,"rotateAngle":0,"scaleX":0.5625,"scaleY":0.5625,)"
                              R"("flipH":false,"flipV":false,"size":{"cx":1080.0,"cy":1920.0},"preview_cx":1920.0,)"
                              R"("preview_cy":1080.0,"fixed_edge":1)"},
           Case{{540, 1920}, R"("translateX":0.0,"translateY":480.0,"rotateAngle":0,"scaleX":0.5,"scaleY":0.5,)"
                             R"("flipH":false,"flipV":false,"size":{"cx":1080.0,"cy":1920.0},"preview_cx":540.0,)"
                             R"("preview_cy":1920.0,"fixed_edge":1)"},
       }) {
    const std::string text = json::to_text(*new_item("ID", c.canvas).if_object()->find("transform"));
    EXPECT_EQ(text, std::string("{") + c.transform + "}");
  }
}

TEST(NewItems, AudioInputHas24KeysInOrder) {
  EXPECT_EQ(json::to_text(new_audio_input("mic-1", "USB Mic")),
            R"({"is_speaker":false,"id":"mic-1","deviceId":"mic-1","name":"USB Mic","volume":5,"isMute":false,)"
            R"("audioType":1,"inputType":1,"byteAudioANS":5,"monitor_type":1,"isLyrax":true,"disabled":false,)"
            R"("customName":"","enable_aec":"auto","tracks":3,"isMonoDevice":false,"isMono":false,)"
            R"("real_monitor_type":1,"real_tracks":3,"system_mute":false,"system_volume":0.54,"agc_option":0,)"
            R"("schemaVersion":1,"real_enable_aec":"auto"})");
  EXPECT_EQ(new_audio_input("a", "b").if_object()->size(), 24u);
}

}  // namespace
}  // namespace tls
