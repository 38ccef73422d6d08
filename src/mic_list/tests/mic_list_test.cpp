/*
 * Checks how endpoints become the list people pick from, using made-up devices and no sound
 * server. A table of cases runs through classify and compares whole lists, so order, kind and
 * default mark are checked together. Single tests then cover the JSON text, a failed listing and
 * its log line, the lookup of a saved choice and the recognition of the studio's own microphone.
 */
#include "mic_list/mic_list.hpp"

#include <gtest/gtest.h>

#include "json/write.hpp"
#include "test_support/log_lines.hpp"

namespace mic_list {
namespace {

constexpr MicKind kMic = MicKind::Mic;
constexpr MicKind kCapture = MicKind::Capture;

// Builds a listing from pairs of id and name, in the order given. That order matters to the cases,
// because classify keeps the first of two twins and marks the first microphone when no default
// fits.
Endpoints named(std::vector<std::pair<std::string, std::string>> devices, std::optional<std::string> default_id = {}) {
  Endpoints endpoints;
  endpoints.default_id = std::move(default_id);
  for (auto& [id, name] : devices) endpoints.list.push_back({std::move(id), std::move(name)});
  return endpoints;
}

struct ClassifyCase {
  std::string label;
  Endpoints endpoints;
  std::vector<Mic> mics;
  // Rows that leave this out expect that the studio's own microphone is absent.
  bool phone_mic = false;
};

class Classify : public testing::TestWithParam<ClassifyCase> {};

TEST_P(Classify, ListsTheMicrophonesBeforeTheCaptureCards) {
  const auto& c = GetParam();
  const MicList list = classify(c.endpoints);
  EXPECT_EQ(list.mics, c.mics);
  EXPECT_EQ(list.phone_mic, c.phone_mic);
}

// "BlackHole 2ch" is dropped by a skipped text and "NDI Audio" by a skipped word. The default,
// "own", only sets phone_mic and never becomes a row, so the mark falls to the built-in
// microphone.
const Endpoints kSixDevices = named({{"BuiltIn", "MacBook Pro Microphone"},
                                     {"camlink", "Cam Link 4K"},
                                     {"bh", "BlackHole 2ch"},
                                     {"ndi", "NDI Audio"},
                                     {"own", "Zarnell Zovuzo Mic"},
                                     {"usb-dai", "USB Digital Audio Interface"}},
                                    "own");

// In the twin case all three names reduce to the key "usb audio device", so only the first stays.
// The default "B" finds the id "b" because ids are compared without regard to case. A capture card
// named as the default stays behind the microphones and unmarked, and a list with nothing but
// capture cards has no default at all. The labels become part of the test names, so they must be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    MicList, Classify,
    testing::Values(
        ClassifyCase{"six_devices", kSixDevices,
                     {{"BuiltIn", "MacBook Pro Microphone", kMic, true},
                      {"camlink", "Cam Link 4K", kCapture, false},
                      {"usb-dai", "USB Digital Audio Interface", kCapture, false}},
                     true},
        ClassifyCase{"obs_is_a_word_not_a_text",
                     named({{"a", "OBS-Audio"}, {"b", "Jobs Microphone"}}),
                     {{"b", "Jobs Microphone", kMic, true}}},
        ClassifyCase{"numbered_twin_is_the_same_device",
                     named({{"a", "USB Audio Device"}, {"b", "2- USB Audio Device"}, {"c", "  usb audio device "}}),
                     {{"a", "USB Audio Device", kMic, true}}},
        ClassifyCase{"ids_differing_only_in_case",
                     named({{"Mic-A", "First"}, {"mic-a", "Second"}}),
                     {{"Mic-A", "First", kMic, true}}},
        ClassifyCase{"own_microphone_only_in_phone_mic",
                     named({{"own", "zarnell ZOVUZO mic (virtual)"}}),
                     {},
                     true},
        ClassifyCase{"empty_id_is_left_out",
                     named({{"", "Desk Mic"}, {"b", "Headset"}}),
                     {{"b", "Headset", kMic, true}}},
        ClassifyCase{"default_moves_to_the_front",
                     named({{"a", "Desk Mic"}, {"b", "Headset"}}, "B"),
                     {{"b", "Headset", kMic, true}, {"a", "Desk Mic", kMic, false}}},
        ClassifyCase{"no_default_marks_the_first",
                     named({{"a", "Desk Mic"}, {"b", "Headset"}}),
                     {{"a", "Desk Mic", kMic, true}, {"b", "Headset", kMic, false}}},
        ClassifyCase{"default_that_is_a_capture_card",
                     named({{"a", "Elgato HD60"}, {"b", "Headset"}, {"c", "Desk Mic"}}, "a"),
                     {{"b", "Headset", kMic, true},
                      {"c", "Desk Mic", kMic, false},
                      {"a", "Elgato HD60", kCapture, false}}},
        ClassifyCase{"only_capture_cards_have_no_default",
                     named({{"a", "HDMI Capture"}, {"b", "Cam Link 4K"}}, "a"),
                     {{"a", "HDMI Capture", kCapture, false}, {"b", "Cam Link 4K", kCapture, false}}},
        ClassifyCase{"no_endpoints", Endpoints{}, {}}),
    [](const auto& info) { return info.param.label; });

TEST(MicList, AnswersAsTheFrontEndReadsIt) {
  // The whole text is compared, so the order of the keys and the words "mic" and "capture" are
  // fixed here too.
  const std::string text = json::to_text(classify(named({{"a", "Desk Mic"}, {"b", "Cam Link 4K"}})).to_value());
  EXPECT_EQ(text,
            R"({"mics":[{"id":"a","name":"Desk Mic","kind":"mic","is_default":true},)"
            R"({"id":"b","name":"Cam Link 4K","kind":"capture","is_default":false}],"phone_mic":false})");
}

TEST(MicList, AFailedListingAnswersEmptyAndLogsWhy) {
  // Has to exist before the listing runs in order to catch the line it logs.
  test_support::LogLines logged;
  const MicList list = mic_list([] { return Listing(std::unexpected(std::string("no device list"))); });
  EXPECT_EQ(logged.take(), "mic list failed: no device list\n");
  EXPECT_EQ(json::to_text(list.to_value()), R"({"mics":[],"phone_mic":false})");
}

TEST(MicList, ResolvesASavedChoice) {
  // The third id differs from the special word only in case, which lets the rows below tell the
  // two meanings apart: "phone" leads to "own-uid" and "PHONE" to the device with that id.
  const std::vector<Endpoint> endpoints = {
      {"BuiltInMicrophoneDevice", "MacBook Pro Microphone"}, {"own-uid", "Zarnell Zovuzo Mic"}, {"PHONE", "Phone"}};
  struct Case {
    std::string saved;
    std::optional<std::string> id;
  };
  for (const auto& c : {Case{"phone", "own-uid"}, Case{"PHONE", "PHONE"},
                        Case{"builtinmicrophonedevice", "BuiltInMicrophoneDevice"}, Case{"", std::nullopt},
                        Case{"gone", std::nullopt}}) {
    const auto found = resolve(c.saved, endpoints);
    // Compares the id found, not the one saved, so "builtinmicrophonedevice" must come back in the
    // spelling of the present device.
    EXPECT_EQ(found ? std::optional(found->id) : std::nullopt, c.id) << c.saved;
  }
  // Without endpoints even the special word stands for nothing.
  EXPECT_FALSE(resolve("phone", {}));
}

TEST(MicList, OwnMicrophoneIsKnownByItsLowerCasedName) {
  EXPECT_TRUE(is_ours("zarnell zovuzo mic"));
  EXPECT_TRUE(is_ours("input: zarnell zovuzo mic 2"));
  // The mixed-case name is not recognised because is_ours does not lower-case its argument;
  // callers have to do so first.
  EXPECT_FALSE(is_ours("Zarnell Zovuzo Mic"));
  EXPECT_FALSE(is_ours("zarnell studio mic"));
}

}  // namespace
}  // namespace mic_list
