// The data helpers: the LIVE Zovuzo view, scrubbing, the size limit, changing
// one key, and the backup folder.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/files.hpp"
#include "help_fix/data.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "json_text.hpp"
#include "test_support/temp_dir.hpp"

namespace help_fix::data {
namespace {

namespace fs = std::filesystem;

using help_fix::testing::doc;
using help_fix::testing::text;

// An array of `count` strings of `width` letters.
json::Value strings(std::size_t count, std::size_t width) {
  // Each entry costs width + 3 bytes of JSON with its quotes and comma, so the array takes count *
  // (width + 3) + 1 bytes: strings(100, 40) is 4,301. The size tests below choose their numbers by
  // this.
  json::Array items;
  for (std::size_t i = 0; i < count; ++i) items.emplace_back(std::string(width, 'x'));
  return items;
}

// Fingerprint, mic and cameras are left out here, not set to null: they appear only once there is
// a settings document.
TEST(TlsView, WithoutLiveZovuzoTheViewHasExactlySixMembers) {
  EXPECT_EQ(text(tls_view({})),
            R"({"installed":false,"version":"","tested":false,"running":false,"backups":[],"settings":false})");
}

// The first audio input has no deviceId, so the id is null and not borrowed from the second input.
// Cameras count as the same only if name and id both match: i3 repeats i1 and is dropped, i4
// shares just the id and stays. The image layer, the number in s3 and the array in s4 must be
// passed over without an error.
TEST(TlsView, ASettingsDocumentAddsItsFingerprintFirstMicrophoneAndCameraLayersOnce) {
  TlsFacts facts{.version = "1.41.2", .backups = {"services.json.zarnell-1.bak"}, .running = true};
  facts.settings = doc(R"({
    "StreamSetting": {"state": {"audioInputs": [{"name": "USB Mic"}, {"deviceId": "other"}]}},
    "SourceService": {"state": {"sceneSource": {
      "s1": {"data": {"i1": {"type": "camera", "name": "Desk", "payload": {"deviceId": "d1"}},
                      "i2": {"type": "image", "name": "Logo"}}},
      "s2": {"data": {"i3": {"type": "camera", "name": "Desk", "payload": {"deviceId": "d1"}},
                      "i4": {"type": "camera", "name": "Desk 2", "payload": {"deviceId": "d1"}},
                      "i5": {"type": "camera"}}},
      "s3": 7, "s4": {"data": []}}}}})");
  const json::Value view = tls_view(facts);
  EXPECT_EQ(text(*json::find(view, {"mic"})), R"({"id":null,"name":"USB Mic"})");
  EXPECT_EQ(text(*json::find(view, {"cameras"})),
            R"([{"name":"Desk","id":"d1"},{"name":"Desk 2","id":"d1"},{"name":null,"id":null}])");
  std::vector<std::string> keys;
  for (const json::Member& m : *view.if_object()) keys.emplace_back(m.key.view());
  EXPECT_EQ(keys, (std::vector<std::string>{"installed", "version", "tested", "running", "backups", "settings",
                                            "fingerprint", "mic", "cameras"}));
  EXPECT_EQ(text(*json::find(view, {"tested"})), "true");
  EXPECT_TRUE(json::find(view, {"fingerprint"})->is_array());

  // A settings document that lacks these parts still yields both members, as null and as an empty
  // list, so a reader can tell this from having no document.
  facts.settings = doc(R"({"SourceService": {}})");
  EXPECT_EQ(text(*json::find(tls_view(facts), {"mic"})), "null");
  EXPECT_EQ(text(*json::find(tls_view(facts), {"cameras"})), "[]");
}

// A version of four numbers has the shape of an IP address, so scrubbing replaces it as one; the
// device id falls to the rule for secrets, while the plain name passes.
TEST(TlsView, ReadScrubsTheViewsTexts) {
  TlsFacts facts{.version = "1.41.0.3"};
  facts.settings = doc(
      R"({"StreamSetting": {"state": {"audioInputs": [{"deviceId": "3f2504e0-4f89-11d3-9a0c-0305e82c3301", "name": "Mic"}]}}})");
  const json::Value view = read(tls_view(facts));
  EXPECT_EQ(text(*json::find(view, {"version"})), R"("<ip>")");
  EXPECT_EQ(text(*json::find(view, {"mic"})), R"({"id":"<secret>","name":"Mic"})");
}

// An endpoint id has to survive scrubbing so that it can be sent back to name a device. Only the
// exact form is spared: with an upper-case GUID the braces and prefix stay but the GUID is
// replaced, and the prefix 0.0.2 is not accepted at all. Ids of another shape go through ordinary
// scrubbing, which leaves this one alone.
TEST(Clean, EndpointIdsKeepOnlyTheLowerCaseEndpointForm) {
  const std::string lower = "{0.0.1.00000000}.{3f2504e0-4f89-11d3-9a0c-0305e82c3301}";
  EXPECT_EQ(endpoint_id(lower), lower);
  EXPECT_EQ(endpoint_id("{0.0.0.00000000}.{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"), "{0.0.0.00000000}.{<secret>}");
  EXPECT_NE(endpoint_id("{0.0.2.00000000}.{3f2504e0-4f89-11d3-9a0c-0305e82c3301}"),
            "{0.0.2.00000000}.{3f2504e0-4f89-11d3-9a0c-0305e82c3301}");
  EXPECT_EQ(endpoint_id("alsa_input.usb"), "alsa_input.usb");
}

TEST(Clean, TextsAreCutToTwoThousandCharactersAndKeysThatScrubAlikeMerge) {
  std::string words;
  // Five characters in six bytes, so a limit counted in bytes would give a different result from
  // one counted in characters.
  for (int i = 0; i < 600; ++i) words += "w\xC3\xB6rd ";  // 3,000 characters
  const std::string cleaned = clean(words);
  // Counts the bytes that are not UTF-8 continuation bytes, which is one for each character. 2,000
  // characters are exactly 400 words, so the cut text must end in a whole word.
  EXPECT_EQ(std::ranges::count_if(cleaned, [](char c) { return (c & 0xC0) != 0x80; }), 2000);
  EXPECT_TRUE(cleaned.ends_with("w\xC3\xB6rd "));
  // Both addresses become the same key. The merged member keeps the place of the first and takes
  // the value of the last, hence 3 at the front.
  EXPECT_EQ(text(scrub_value(doc(R"({"me@a.com": 1, "x": ["you@b.com", 2.5, null], "them@c.com": 3})"))),
            R"({"<email>":3,"x":["<email>",2.5,null]})");
}

TEST(Fit, SizesAtTheLimitStayAndOneByteMoreIsCutAndMarked) {
  // {"a":"…"} is 8 bytes around the text.
  const json::Value exact = doc(R"({"a":")" + std::string(kAnswerBytes - 8, 'x') + R"("})");
  ASSERT_EQ(size(exact), kAnswerBytes);
  EXPECT_EQ(fit(exact), exact);

  json::Object over;
  over.set("list", strings(100, 40));
  // Adding the tail costs 10 bytes for the comma, key, colon and quotes. With 4,310 bytes already
  // used by the list, the text gets 16385 - 4310 - 10 = 12,065 letters, which brings the whole to
  // one byte past the limit.
  over.set("tail", std::string(16385 - size(json::Value(json::Object(over))) - 10, 'y'));
  ASSERT_EQ(size(json::Value(over)), 16385u);
  const json::Value cut = fit(json::Value(over));
  const json::Object& members = *cut.if_object();
  EXPECT_EQ(members[members.size() - 1].key.view(), "truncated");
  EXPECT_EQ(text(members[members.size() - 1].value), "true");
  // The marker is added after the cut, so its 17 bytes come on top of kCutBytes.
  EXPECT_LE(size(cut), kCutBytes + std::string_view(R"(,"truncated":true)").size());
  EXPECT_LT(json::find(cut, {"list"})->if_array()->size(), 100u);
  // Entries are removed from containers, but strings are never shortened here: the tail stays
  // whole although it is by far the larger part.
  EXPECT_EQ(json::find(cut, {"tail"})->if_string()->size(), json::find(json::Value(over), {"tail"})->if_string()->size());
}

// A string has no entries to remove, so nothing but the marker is left of it. An array has no room
// for a marker among its entries and is therefore moved under "value".
TEST(Fit, ALongStringAloneIsMarkedAloneAndOtherValuesAreWrapped) {
  EXPECT_EQ(text(fit(json::Value(std::string(20000, 'x')))), R"({"truncated":true})");
  const json::Value cut = fit(strings(500, 40));
  ASSERT_TRUE(json::find(cut, {"value"}));
  EXPECT_EQ(text(*json::find(cut, {"truncated"})), "true");
  EXPECT_LE(size(cut), kAnswerBytes);
  // One entry takes 43 bytes, so a cut that stops as soon as the size fits cannot end 50 bytes
  // short.
  EXPECT_GT(size(cut), kCutBytes - 50);  // one entry at a time, no more than needed
}

// Biggest means the most entries, not the most bytes. 300 against 200 entries leaves only "big" to
// shrink, since it is still the longer list when the size fits.
TEST(Fit, TheBiggestContainerShrinksFirstAndOfEqualOnesTheDeeper) {
  json::Object two;
  two.set("big", strings(300, 30));  // 16,500 bytes together: a few entries go
  two.set("small", strings(200, 30));
  const json::Value cut = fit(json::Value(two));
  EXPECT_EQ(json::find(cut, {"small"})->if_array()->size(), 200u);
  EXPECT_LT(json::find(cut, {"big"})->if_array()->size(), 300u);

  json::Object inner;
  inner.set("deep", strings(250, 30));
  json::Object levels;
  levels.set("shallow", strings(250, 30));
  levels.set("nested", std::move(inner));
  const json::Value level_cut = fit(json::Value(levels));
  // The deeper one goes first, then the two take turns.
  const std::size_t shallow = json::find(level_cut, {"shallow"})->if_array()->size();
  const std::size_t deep = json::find(level_cut, {"nested", "deep"})->if_array()->size();
  // With 250 entries each the deeper list loses one first, which makes the shallow one the
  // biggest, and so on in turn. The two therefore end equal, or with the deeper one entry shorter.
  EXPECT_LT(deep, 250u);
  EXPECT_TRUE(deep == shallow || deep + 1 == shallow) << deep << " " << shallow;

  // The result is the entry count and the path to the container. The root, "a" and "c" all hold
  // two entries, so depth decides.
  EXPECT_EQ(biggest(doc(R"({"a": [1, 2], "b": {"c": [3, 4]}})")),
            (Container{2, {std::string("b"), std::string("c")}}));
  // An empty path means the root itself, and a value that is no container has no answer.
  EXPECT_EQ(biggest(doc(R"([[], {}, "x"])")), (Container{3, {}}));
  EXPECT_EQ(biggest(doc(R"("x")")), std::nullopt);
}

TEST(SetKey, KeysAreCreatedSetAndRemovedInTheirPlaces) {
  struct Case {
    const char* document;
    const char* key;
    std::optional<json::Value> value;
    bool done;
    const char* after;
  };
  // Removing a member moves the last one into its place, so removing b from a, b, c, d leaves a,
  // d, c. Removing a key whose parent is missing still makes the parent, as x.y shows. A number or
  // array on the way is refused and the document stays as it was. The empty string is an ordinary
  // key.
  const Case cases[] = {
      {R"({"on": true})", "ducking.voiceMusic", json::Value(false), true,
       R"({"on":true,"ducking":{"voiceMusic":false}})"},
      {R"({"mic": 3})", "mic.level", json::Value(5), false, R"({"mic":3})"},
      {R"({"a": 1, "b": 2, "c": 3, "d": 4})", "b", std::nullopt, true, R"({"a":1,"d":4,"c":3})"},
      {R"({"a": 1, "b": 2})", "b", std::nullopt, true, R"({"a":1})"},
      {R"({"a": 1})", "x.y", std::nullopt, true, R"({"a":1,"x":{}})"},
      {R"({"music": {"level": 5, "muted": false}})", "music.level", json::Value(7), true,
       R"({"music":{"level":7,"muted":false}})"},
      {R"([1])", "a", json::Value(1), false, R"([1])"},
      {R"({"a": 1})", "", json::Value(2), true, R"({"a":1,"":2})"},
  };
  for (const Case& c : cases) {
    json::Value document = doc(c.document);
    EXPECT_EQ(set_key(document, c.key, c.value), c.done) << c.document << " " << c.key;
    EXPECT_EQ(text(document), c.after) << c.document << " " << c.key;
  }
}

// What a change makes on the way to its key, and taking it away again only
// while it holds nothing.
TEST(SetKey, TheObjectMadeOnTheWayIsNamedAndRemovedOnlyWhileHollow) {
  struct Case {
    const char* document;
    const char* key;
    std::optional<std::string> missing;
    const char* after_removing_missing;  // the document after remove_if_hollow of `missing`
  };
  // The path named is the outermost object that would have to be made: for a.x.y.z with "a"
  // present that is a.x, so removing it takes y along. Where a number is in the way nothing can be
  // made, and nothing is named.
  const Case cases[] = {
      {R"({"a": 1})", "music.level", "music", R"({"a":1})"},
      {R"({"music": {}})", "music.level", std::nullopt, R"({"music":{}})"},
      {R"({"a": {"b": 1}})", "a.x.y.z", "a.x", R"({"a":{"b":1}})"},
      {R"({"a": 1})", "level", std::nullopt, R"({"a":1})"},
      {R"({"a": 1})", "a.b", std::nullopt, R"({"a":1})"},
  };
  for (const Case& c : cases) {
    json::Value document = doc(c.document);
    const std::optional<std::string> missing = missing_parent(document, c.key);
    EXPECT_EQ(missing, c.missing) << c.document << " " << c.key;
    if (!missing) continue;
    ASSERT_TRUE(set_key(document, c.key, json::Value(1)));
    ASSERT_TRUE(set_key(document, c.key, std::nullopt));
    remove_if_hollow(document, *missing);
    EXPECT_EQ(text(document), c.after_removing_missing) << c.document << " " << c.key;
  }
  // Hollow reaches through nested objects: "e" holds only an empty object and goes, while the 0 in
  // "x" is a value and keeps all of it. A path that does not exist counts as removed.
  json::Value kept = doc(R"({"x": {"y": {}, "z": 0}, "e": {"f": {}}})");
  EXPECT_FALSE(remove_if_hollow(kept, "x"));
  EXPECT_TRUE(remove_if_hollow(kept, "e"));
  EXPECT_TRUE(remove_if_hollow(kept, "nothing.here"));
  EXPECT_EQ(text(kept), R"({"x":{"y":{},"z":0}})");
}

class Backups : public ::testing::Test {
 protected:
  fs::path settings() const { return dir_.path() / "mixer.json"; }
  fs::path folder() const { return dir_.path() / "help-fix-backups"; }
  // Counts every entry, whoever made it. The folder must exist already, since directory_iterator
  // throws otherwise.
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()));
  }
  test_support::TempDir dir_;
};

// Twenty digits hold the largest 64-bit number, so sorting the names as text also sorts them by
// number, and the oldest can be found by name alone.
TEST_F(Backups, NamesArePaddedAndPrivateAndTheHundredAndFirstDropsTheFirst) {
  const auto first = backup(settings(), 7, "set", "{}");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, folder() / "00000000000000000007-set-mixer.json");
  struct stat info{};
  ASSERT_EQ(::stat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(first->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // The same number, word and file give the same name, so the second backup replaces the first
  // instead of adding one.
  ASSERT_TRUE(backup(settings(), 7, "set", "second"));
  EXPECT_EQ(entries(), 1u);
  EXPECT_EQ(base::read_file(*first), "second");

  std::ofstream(folder() / "0-someone-elses") << "x";  // every entry counts, and sorts first
  // These are a hundred more backups beside number 7 and the foreign file, 102 in all. The foreign
  // name sorts first because '-' comes before '0', so it and number 7 are the two that go.
  for (std::uint64_t n = 8; n < 108; ++n) ASSERT_TRUE(backup(settings(), n, "undo", "b"));
  EXPECT_EQ(entries(), 100u);
  EXPECT_FALSE(fs::exists(folder() / "0-someone-elses"));
  EXPECT_FALSE(fs::exists(*first));
  EXPECT_TRUE(fs::exists(folder() / "00000000000000000008-undo-mixer.json"));
  // A path ending in a slash has no file name, and "settings" takes its place in the backup's
  // name.
  EXPECT_EQ(backup(dir_.path() / "", 101, "set", "x"), folder() / "00000000000000000101-set-settings");
}

// The failure has to come back as an error, because callers must not change a settings file whose
// backup was not made.
TEST_F(Backups, AFileWhereTheFolderBelongsFailsTheBackup) {
  std::ofstream(folder()) << "in the way";
  EXPECT_FALSE(backup(settings(), 1, "set", "{}"));
}

}  // namespace
}  // namespace help_fix::data
