// Trigger items as the front end sends and reads them.
#include <gtest/gtest.h>

#include "json/json.hpp"
#include "triggers/records.hpp"

namespace triggers {
namespace {

// Read as the command router reads an argument: a parsed tree that keeps repeated keys.
std::expected<Trigger, std::string> read(std::string_view text) {
  // Either stage can fail: the text may not parse, or the parsed tree may not fit a Trigger. Both
  // failures leave here as plain message text, so the refusal cases can compare one string
  // whichever stage spoke.
  auto tree = json::parse(text, json::kBufferedTree);
  if (!tree) return std::unexpected(tree.error().message);
  auto item = json::read<Trigger>(*tree);
  if (!item) return std::unexpected(item.error().message);
  // `*item` is an lvalue inside the reader's own result type, so without the move the whole
  // Trigger would be copied into the returned expected.
  return std::move(*item);
}

// Reads and writes again. A refusal becomes the text "error …" instead of a dereference of an
// empty result, so a failing case shows its reason in the mismatch.
std::string round(std::string_view text) {
  auto item = read(text);
  return item ? json::write(*item) : "error " + item.error();
}

TEST(TriggerRecords, WritesBackWhatItReads) {
  // The expected texts also pin the key order of the writer: id, label, icon, group, aliases, run,
  // with `kind` or `do` leading its object. The sound case sends its keys shuffled, `url` before
  // `kind`, to show that the order sent does not carry through.
  const struct {
    const char* sent;
    const char* written;
  } cases[] = {
      // No aliases: none written; extra keys anywhere are dropped.
      {R"({"id":"a","label":"A","icon":"","group":"g","run":{"kind":"event","x":1},"extra":true})",
       R"({"id":"a","label":"A","icon":"","group":"g","run":{"kind":"event"}})"},
      {R"({"run":{"url":"https://s/x.mp3","kind":"sound"},"group":"g","aliases":["b","c"],"icon":"i","label":"","id":"a"})",
       R"({"id":"a","label":"","icon":"i","group":"g","aliases":["b","c"],"run":{"kind":"sound","url":"https://s/x.mp3"}})"},
      {R"({"id":"a","label":"A","icon":"i","group":"g","aliases":[],"run":{"kind":"video","id":"v1"}})",
       R"({"id":"a","label":"A","icon":"i","group":"g","run":{"kind":"video","id":"v1"}})"},
      {R"({"id":"a","label":"A","icon":"i","group":"g","run":{"kind":"source","id":"cam"}})",
       R"({"id":"a","label":"A","icon":"i","group":"g","run":{"kind":"source","id":"cam"}})"},
      // A follow or green source that is absent or null is written as null.
      {R"({"id":"a","label":"A","icon":"i","group":"g","run":{"kind":"live","action":{"do":"follow"}}})",
       R"({"id":"a","label":"A","icon":"i","group":"g","run":{"kind":"live","action":{"do":"follow","source":null}}})"},
      {R"({"id":"a","label":"A","icon":"i","group":"g","run":{"kind":"live","action":{"do":"green","source":"c","y":2}}})",
       R"({"id":"a","label":"A","icon":"i","group":"g","run":{"kind":"live","action":{"do":"green","source":"c"}}})"},
      {R"({"id":"a","label":"A","icon":"i","group":"g","run":{"kind":"live","action":{"do":"beat_fx"}}})",
       R"({"id":"a","label":"A","icon":"i","group":"g","run":{"kind":"live","action":{"do":"beat_fx"}}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(round(c.sent), c.written) << c.sent;
}

// Compares the items themselves, not their text. The third item, with source "c", guards against
// an equality that ignores the source and would let the first comparison pass for nothing.
TEST(TriggerRecords, AbsentAndNullSourceAreTheSameAction) {
  const auto absent = read(R"({"id":"a","label":"A","icon":"","group":"g","run":{"kind":"live","action":{"do":"follow"}}})");
  const auto null = read(
      R"({"id":"a","label":"A","icon":"","group":"g","run":{"kind":"live","action":{"do":"follow","source":null}}})");
  const auto named = read(
      R"({"id":"a","label":"A","icon":"","group":"g","run":{"kind":"live","action":{"do":"follow","source":"c"}}})");
  // Stops the test before the dereferences below, which need all three reads to have succeeded.
  ASSERT_TRUE(absent && null && named);
  EXPECT_EQ(*absent, *null);
  EXPECT_NE(*absent, *named);
}

// Messages are compared whole, so a change of wording or of the listed variant order fails here.
// The variant names are case sensitive: "Sound" is refused although "sound" is known.
TEST(TriggerRecords, RefusesWithTheReadersMessages) {
  const struct {
    const char* sent;
    const char* message;
  } cases[] = {
      {R"({"id":"a","label":"A","icon":"","group":"g","run":{"url":"u"}})", "missing field `kind`"},
      {R"({"id":"a","label":"A","icon":"","group":"g","run":{"kind":"sound"}})", "missing field `url`"},
      {R"({"id":"a","label":"A","icon":"","group":"g","run":{"kind":"live","action":{}}})", "missing field `do`"},
      {R"({"id":"a","label":"A","group":"g","run":{"kind":"event"}})", "missing field `icon`"},
      {R"({"id":"a","id":"b","label":"A","icon":"","group":"g","run":{"kind":"event"}})", "duplicate field `id`"},
      {R"({"id":"a","label":"A","icon":"","group":"g","run":{"kind":"Sound","url":"u"}})",
       "unknown variant `Sound`, expected one of `sound`, `video`, `source`, `event`, `live`"},
      {R"({"id":"a","label":"A","icon":"","group":"g","run":{"kind":"live","action":{"do":"beat"}}})",
       "unknown variant `beat`, expected one of `cue`, `follow`, `green`, `beat_fx`, `rule`, `show`"},
  };
  for (const auto& c : cases) {
    const auto item = read(c.sent);
    // Must be an ASSERT: asking a successful result for its error is undefined behaviour.
    ASSERT_FALSE(item) << c.sent;
    EXPECT_EQ(item.error(), c.message) << c.sent;
  }
  // For a wrong type only the start of the message is fixed; the rest may vary without failing the
  // test.
  const auto wrong_type = read(R"({"id":7,"label":"A","icon":"","group":"g","run":{"kind":"event"}})");
  ASSERT_FALSE(wrong_type);
  EXPECT_TRUE(wrong_type.error().starts_with("invalid type")) << wrong_type.error();
}

TEST(TriggerRecords, EveryVariantRoundTrips) {
  // Qualified because a TEST body is a member of a class derived from testing::Test, whose own
  // `Run` would be found first. Follow and Green appear both without and with a source, as the two
  // are written differently.
  const triggers::Run runs[] = {run::Sound{"https://x/s.mp3"},
                      run::Video{"v"},
                      run::Source{"cam"},
                      run::Event{},
                      run::Live{live::Cue{"intro"}},
                      run::Live{live::Follow{}},
                      run::Live{live::Follow{"c"}},
                      run::Live{live::Green{}},
                      run::Live{live::Green{"c"}},
                      run::Live{live::BeatFx{}},
                      run::Live{live::Rule{"r"}},
                      run::Live{live::Show{"drop"}}};
  for (const triggers::Run& r : runs) {
    // The fields are filled by position: id, label, icon, group, aliases, run. The label holds a
    // non-ASCII character and the icon is empty, so both pass through writing and reading too.
    const Trigger item{"id", "Label ✓", "", "group", {"x", "y"}, r};
    const auto back = read(json::write(item));
    ASSERT_TRUE(back) << json::write(item);
    // Object against object: a key misnamed alike by writer and reader would pass here, and is
    // caught by the literal texts in WritesBackWhatItReads.
    EXPECT_EQ(*back, item) << json::write(item);
  }
}

// Write direction only. The literals fix the key names, such as `src` for the first value of
// SoundAsk.
TEST(TriggerRecords, EventPayloads) {
  EXPECT_EQ(json::write(SoundAsk{"u", true}), R"({"src":"u","fx":true})");
  EXPECT_EQ(json::write(FireMsg{"a"}), R"({"id":"a"})");
  EXPECT_EQ(json::write(FiredMsg{"b", false}), R"({"id":"b","ok":false})");
}

}  // namespace
}  // namespace triggers
